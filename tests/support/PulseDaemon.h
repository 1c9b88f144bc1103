#pragma once
// A real PulseAudio daemon of the test's own: its runtime, state and home in a temporary
// folder, no configuration read (-n), the modules given on the command line and the native
// protocol's socket loaded last, so that everything exists once the socket answers. As root
// (CI containers) the daemon only warns that it is not meant to run as root; --system is not
// needed. pactl speaks to it for the checks.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/Subprocess.h"

namespace dravik::test {

// The headset as the test daemon shows it: a null sink and a source carrying its USB ids. (A
// null source takes no properties, so the headset's source is a remap of one.)
inline const std::vector<std::string> kHeadsetSinkModules = {
    "module-null-sink sink_name=headset_out sink_properties='device.vendor.id=0c76 "
    "device.product.id=1630 device.description=Headset'",
};
inline const std::vector<std::string> kHeadsetSourceModules = {
    "module-null-source source_name=headset_raw",
    "module-remap-source master=headset_raw source_name=headset_mic "
    "source_properties='device.vendor.id=0c76 device.product.id=1630'",
};

inline constexpr const char* kPulseaudio = "/usr/bin/pulseaudio";

class PulseDaemon {
  public:
    explicit PulseDaemon(std::filesystem::path dir) : dir_(std::move(dir)) {
        std::filesystem::create_directories(dir_ / "run");
        std::filesystem::create_directories(dir_ / "home");
    }
    ~PulseDaemon() { Stop(); }
    PulseDaemon(const PulseDaemon&) = delete;
    PulseDaemon& operator=(const PulseDaemon&) = delete;

    std::string Socket() const { return (dir_ / "native").string(); }
    std::string Server() const { return "unix:" + Socket(); }
    std::string Log() const { return Slurp(dir_ / "pulse.log"); }

    // Starts the daemon and waits (bounded) until its socket answers; false with the log kept.
    bool Start() {
        std::vector<std::string> args = {"pulseaudio",        "-n",
                                         "--daemonize=no",    "--exit-idle-time=-1",
                                         "--disallow-exit",   "--use-pid-file=no",
                                         "--disable-shm=yes", "--log-target=stderr"};
        std::vector<std::string> modules = kHeadsetSinkModules;
        modules.insert(modules.end(), kHeadsetSourceModules.begin(), kHeadsetSourceModules.end());
        modules.push_back(
            "module-null-sink sink_name=other_out "
            "sink_properties='device.vendor.id=1234 device.product.id=5678'");
        modules.push_back("module-native-protocol-unix socket=" + Socket() + " auth-anonymous=1");
        for (const auto& m : modules) {
            args.push_back("-L");
            args.push_back(m);
        }
        std::filesystem::remove(Socket());
        // Everything the child needs is made before fork: the library's threads may hold the
        // allocator's lock at that moment.
        const std::string log = (dir_ / "pulse.log").string();
        const std::string run = (dir_ / "run").string(), home = (dir_ / "home").string();
        std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + run, "PULSE_RUNTIME_PATH=" + run,
                                        "PULSE_STATE_PATH=" + home + "/state", "HOME=" + home,
                                        "PATH=/usr/bin:/bin"};
        if (const char* ladspa = std::getenv("LADSPA_PATH"))
            env.push_back(std::string("LADSPA_PATH=") + ladspa);
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        static const char kMissing[] = "pulseaudio cannot be started: is it installed?\n";
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::execve(kPulseaudio, argv.data(), envp.data());
            [[maybe_unused]] auto n = ::write(2, kMissing, sizeof kMissing - 1);
            ::_exit(127);
        }
        return pid_ > 0 && WaitFor([this] { return Answers(); }, 5000);
    }

    void Stop() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        const bool ended =
            WaitFor([this] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; }, 3000);
        if (!ended) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    // pactl's output for the arguments (stderr too).
    std::string Pactl(const std::string& args) const {
        const std::string cmd = "pactl --server=" + Server() + " " + args + " 2>&1";
        std::string out;
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
                out.append(buf, n);
            ::pclose(p);
        }
        return out;
    }

  private:
    bool Answers() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", Socket().c_str());
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return ok;
    }

    std::filesystem::path dir_;
    pid_t pid_ = -1;
};

}  // namespace dravik::test
