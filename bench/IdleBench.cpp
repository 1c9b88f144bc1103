// What the program costs while a user leaves it alone: `dravik --demo` with the four emulated
// devices runs for a while, and the bench reads the process's CPU time and the context switches
// of all its threads (its wake-ups) from /proc, headless and, when Xvfb is there, on a display
// (with the X server's CPU in the same line). Cases: nothing animating (every device in its
// steady mode) and every device running an animated lighting mode (the colour cycle).
//   dravik-bench-idle [SECONDS]      (default 20)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProcessStats.h"
#include "ui/XvfbServer.h"

namespace fs = std::filesystem;
using dravik::test::XvfbServer;
using namespace dravik::bench;

namespace {

// The script that puts every device into one lighting mode, then waits: the colour cycle
// ("light_mode_spectrum") for the animating case, the steady colour ("light_mode_steady") for the
// still one, each at its place in the kind's mode list.
std::string ModeScript(const fs::path& dir, const std::string& name, bool animate) {
    const fs::path file = dir / (name + ".script");
    std::ofstream out(file);
    out << "waitfor device_option_HD visible true 10000\n";
    struct Page {
        const char* tab;
        const char* page;
        int spectrum;
        int steady;
    };
    const Page pages[] = {{"keyboard", "OrvaneKeyboardDevice_page", 4, 6},
                          {"MousePad", "OrvaneMousePadDevice_page", 1, 3},
                          {"HD", "OrvaneHS6533Device_page", 1, 3},
                          {"mouse", "OrvaneMouseDevice_page", 3, 0}};
    out << "message 0xD05 1 0\n";
    for (const Page& p : pages)
        out << "click device_option_" << p.tab << "/device_select\n"
            << "click " << p.page
            << "/deng_Op_tab\n"
            // The other mode first: choosing the entry the list already shows changes nothing.
            << "choose " << p.page << "/light_combo_modeSelect "
            << (animate ? p.steady : p.spectrum) << "\n"
            << "choose " << p.page << "/light_combo_modeSelect "
            << (animate ? p.spectrum : p.steady) << "\n";
    out << "wait 600000\n";
    return file.string();
}

pid_t StartProgram(const std::string& program, const fs::path& home, const std::string& display,
                   const std::string& script) {
    fs::remove_all(home);
    fs::create_directories(home / "run");
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("WAYLAND_DISPLAY");
        if (display.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", display.c_str(), 1);
        std::vector<std::string> args = {program, "--demo"};
        if (display.empty())
            args.push_back("--headless");
        if (!script.empty()) {
            args.push_back("--script");
            args.push_back(script);
        }
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        freopen((home / "stderr.txt").c_str(), "w", stderr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool Measure(const std::string& name, const std::string& program, const fs::path& home,
             const std::string& display, pid_t xserver, const std::string& script, int seconds) {
    const pid_t pid = StartProgram(program, home, display, script);
    // Start-up, first reads, layout and the script's mode choices are not part of the figure.
    std::this_thread::sleep_for(std::chrono::seconds(8));
    const Sample a = Take(pid);
    const double xa = xserver > 0 ? CpuSeconds(xserver) : 0;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const Sample b = Take(pid);
    const double xb = xserver > 0 ? CpuSeconds(xserver) : 0;
    // A program that ended early would read as costing nothing: say so instead of a figure.
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
        std::printf("%s failed: the program ended during the run (%s %d); its last output:\n",
                    name.c_str(), WIFSIGNALED(status) ? "signal" : "exit code",
                    WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        std::ifstream err(home / "stderr.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(err, line);)
            lines.push_back(line);
        for (size_t i = lines.size() > 20 ? lines.size() - 20 : 0; i < lines.size(); ++i)
            std::printf("  %s\n", lines[i].c_str());
        std::fflush(stdout);
        return false;
    }
    Stop(pid);
    std::printf("%s cpu_percent=%.2f wakeups_per_s=%.1f", name.c_str(),
                100.0 * (b.cpuSeconds - a.cpuSeconds) / seconds,
                double(b.switches - a.switches) / seconds);
    if (xserver > 0)
        std::printf(" xserver_cpu_percent=%.2f", 100.0 * (xb - xa) / seconds);
    std::printf("\n");
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::string program = (self.parent_path() / "dravik").string();
    const fs::path home =
        fs::temp_directory_path() / ("dravik-bench-idle-" + std::to_string(getpid()));
    fs::create_directories(home);
    const std::string still = ModeScript(home, "still", false);
    const std::string animate = ModeScript(home, "animate", true);

    bool ok = true;
    ok &= Measure("headless_still", program, home / "a", "", 0, still, seconds);
    ok &= Measure("headless_animating", program, home / "b", "", 0, animate, seconds);
    XvfbServer server;
    std::string why;
    if (server.Start(1920, 1080, why)) {
        const pid_t x = server.Pid();
        ok &= Measure("display_still", program, home / "c", server.Display(), x, still, seconds);
        ok &= Measure("display_animating", program, home / "d", server.Display(), x, animate,
                      seconds);
    } else {
        std::printf("display: skipped (%s)\n", why.c_str());
    }
    fs::remove_all(home);
    return ok ? 0 : 1;
}
