#pragma once
// The program on a private Xvfb server, as a desktop user runs it: its own XDG folders, a trace
// file, a script of its own that checks what the test does through the X server, and optional
// desktop programs beside it (a window manager, a D-Bus daemon, a tray).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "ui/XvfbServer.h"

namespace dravik::test {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Without a display the test cannot run; on a developer's machine that is a skip, in CI (CI set)
// a failure, unless DRAVIK_ALLOW_NO_DISPLAY says the machine has none on purpose.
#define DRAVIK_SKIP_OR_FAIL(why)                                                           \
    do {                                                                                   \
        if (std::getenv("CI") && !std::getenv("DRAVIK_ALLOW_NO_DISPLAY"))                  \
            GTEST_FAIL() << (why) << " (CI: set DRAVIK_ALLOW_NO_DISPLAY to allow a skip)"; \
        GTEST_SKIP() << (why);                                                             \
    } while (0)

// A program of the desktop run beside the test (a D-Bus daemon, a tray); it ends with the test.
class Background {
  public:
    // Starts argv with extra environment; with readFd, the first line the program writes on fd 3
    // is kept (dbus-daemon's address).
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               std::string* firstLine = nullptr) {
        int fds[2] = {-1, -1};
        if (firstLine && pipe(fds) != 0)
            return false;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (firstLine)
                dup2(fds[1], 3);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            for (const auto& e : env)
                putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> args;
            for (const auto& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        if (!firstLine)
            return pid_ > 0;
        close(fds[1]);
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            *firstLine += c;
        close(fds[0]);
        return !firstLine->empty();
    }
    ~Background() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

  private:
    pid_t pid_ = 0;
};

inline bool OnPath(const std::string& program) {
    return RunProgram({"sh", "-c", "command -v " + program + " >/dev/null"}) == 0;
}

class ProgramOnDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!server.Start(screenWidth, screenHeight, why))
            DRAVIK_SKIP_OR_FAIL(why);
        setenv("DISPLAY", server.Display().c_str(), 1);  // for xdotool
        unsetenv("DBUS_SESSION_BUS_ADDRESS");            // no desktop bus unless a test starts one
        // Short: the instance sockets under home/run must fit a socket address (108 bytes).
        static int testNumber = 0;
        home = fs::path(::testing::TempDir()) /
               ("dravik-display-" + std::to_string(getpid()) + "-" + std::to_string(++testNumber));
        fs::remove_all(home);
        fs::create_directories(home / "run");
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (programOutput)
            fclose(programOutput);
    }

    // Starts openbox on the test's display and waits until it manages the screen (it names itself
    // on the root window). False with a failure or skip recorded when it cannot.
    bool StartWindowManager() {
        if (!OnPath("openbox")) {
            [&] { DRAVIK_SKIP_OR_FAIL("openbox is not installed"); }();
            return false;
        }
        if (!windowManager.Start({"openbox", "--sm-disable"}, {})) {
            ADD_FAILURE() << "openbox did not start";
            return false;
        }
        for (int i = 0; i < 100; ++i) {
            std::string out;
            RunProgram({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, &out);
            if (out.find("window id") != std::string::npos)
                return true;
            usleep(50000);
        }
        ADD_FAILURE() << "openbox did not come up";
        return false;
    }

    // The environment the program (and a second start of it) runs with.
    std::vector<std::string> ProgramEnvironment() const {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            for (const char* drop : {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_", "DRAVIK_"})
                if (v.rfind(drop, 0) == 0)
                    v.clear();
            // A variable the test sets itself replaces the inherited one (the first one wins).
            for (const auto& own : extraEnvironment)
                if (v.rfind(own.substr(0, own.find('=') + 1), 0) == 0)
                    v.clear();
            if (!v.empty())
                env.push_back(v);
        }
        env.push_back("DISPLAY=" + server.Display());
        env.push_back("XDG_RUNTIME_DIR=" + (home / "run").string());
        env.push_back("XDG_DATA_HOME=" + (home / "data").string());
        env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
        env.push_back("DRAVIK_TRACE=" + (home / "trace.txt").string());
        env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
        return env;
    }

    // Starts the program with a script on the test's display. With captureOutput, its standard
    // output can be read from programOutput and its error output lands in home/stderr.txt.
    void Start(const std::string& script, std::vector<std::string> extra = {},
               bool captureOutput = false) {
        fs::path file = home / "test.script";
        std::ofstream(file) << script;
        std::vector<std::string> env = ProgramEnvironment();
        std::vector<std::string> argv = {DRAVIK_PROGRAM};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.push_back("--script");
        argv.push_back(file.string());
        std::vector<char*> args, envp;
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int fds[2] = {-1, -1};
        if (captureOutput) {
            ASSERT_EQ(pipe(fds), 0);
            posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
            posix_spawn_file_actions_addclose(&actions, fds[0]);
            posix_spawn_file_actions_addopen(&actions, 2, (home / "stderr.txt").c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (captureOutput) {
            close(fds[1]);
            programOutput = fdopen(fds[0], "r");
        }
        ASSERT_EQ(rc, 0);
    }

    // Waits for the program's end; its exit status, or -1 when it did not end in time.
    int Finish(int seconds) {
        for (int i = 0; i < seconds * 20; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(50000);
        }
        return -1;
    }

    int screenWidth = 1920, screenHeight = 1080;
    std::vector<std::string> extraEnvironment;
    XvfbServer server;
    Background windowManager;
    fs::path home;
    pid_t pid = 0;
    FILE* programOutput = nullptr;
};

// The desktop's own tray programs from Debian on a private session bus: the watcher
// (status-notifier-watcher), a standalone tray host at the bottom of the screen
// (gtk-sni-tray-standalone) and the watcher's command-line client (sni-cl-tool).
class ProgramWithTray : public ProgramOnDisplay {
  protected:
    void SetUp() override {
        ProgramOnDisplay::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* program : {"dbus-daemon", "gdbus", "status-notifier-watcher",
                                    "gtk-sni-tray-standalone", "sni-cl-tool"})
            if (!OnPath(program))
                DRAVIK_SKIP_OR_FAIL(std::string(program) + " is not installed");
        std::string address;
        std::vector<std::string> daemon = {"dbus-daemon", "--session", "--nofork",
                                           "--print-address=3"};
        if (!busActivates) {
            // A session bus that starts nothing on demand: no desktop portal answers, so the
            // program's file dialogs are its own, as on a desktop without one.
            const fs::path config = home / "bus.conf";
            std::ofstream(config) << "<busconfig><type>session</type>"
                                     "<listen>unix:tmpdir=/tmp</listen>"
                                     "<policy context=\"default\">"
                                     "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                                     "</policy></busconfig>\n";
            daemon[1] = "--config-file=" + config.string();
        }
        ASSERT_TRUE(bus.Start(daemon, {}, &address));
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    void TearDown() override {
        ProgramOnDisplay::TearDown();
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    // What the watcher lists, or "" while no watcher answers.
    static std::string RegisteredItems() {
        std::string out;
        RunProgram({"sni-cl-tool"}, &out);
        return out.rfind("Right", 0) == 0 ? out : std::string();
    }

    void StartTray() {
        ASSERT_TRUE(watcher.Start({"status-notifier-watcher"}, {}));
        for (int i = 0; i < 100 && RegisteredItems().empty(); ++i)
            usleep(50000);
        ASSERT_FALSE(RegisteredItems().empty()) << "the watcher did not come up";
        ASSERT_TRUE(host.Start({"gtk-sni-tray-standalone", "--bottom"}, {}));
        // The program decides at a close whether a tray shows its icon: the host must be known
        // to the watcher first.
        auto hostKnown = [] {
            std::string out;
            RunProgram({"gdbus", "call", "--session", "--dest", "org.kde.StatusNotifierWatcher",
                        "--object-path", "/StatusNotifierWatcher", "--method",
                        "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher",
                        "IsStatusNotifierHostRegistered"},
                       &out);
            return out.find("true") != std::string::npos;
        };
        for (int i = 0; i < 200 && !hostKnown(); ++i)
            usleep(50000);
        ASSERT_TRUE(hostKnown()) << "the tray host did not register with the watcher";
    }

    // Visible windows with this title, with their place and size.
    using Geometry = std::pair<std::pair<int, int>, std::pair<int, int>>;
    std::vector<Geometry> VisibleWindows(XClient& x, const std::string& title) {
        std::string out;
        RunProgram({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, &out);
        std::vector<Geometry> found;
        std::istringstream ids(out);
        for (unsigned long id; ids >> id;)
            if (auto g = x.Geometry(static_cast<Window>(id)); g && g->second.first > 16)
                found.push_back(*g);
        return found;
    }

    // The tray host's bar along the bottom edge.
    std::optional<Geometry> Bar(XClient& x) {
        for (int i = 0; i < 100; ++i) {
            for (const Geometry& g : VisibleWindows(x, "gtk-sni-tray-standalone"))
                if (g.second.first == 1920)
                    return g;
            usleep(50000);
        }
        return std::nullopt;
    }

    static void ClickAt(int x, int y, int button) {
        RunProgram({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
        usleep(200000);
        RunProgram({"xdotool", "click", std::to_string(button)});
    }

    bool busActivates = true;  // the bus starts the desktop's services (the portal) on demand
    Background bus, watcher, host;
};

}  // namespace dravik::test
