/*
 * Runs another program by fork and execv, with a close-on-exec pipe that reports failure back. If
 * exec (or chdir) fails, the child writes its errno into the pipe; a successful exec closes the
 * write end with nothing written, so a read of 0 bytes in the parent means the program started.
 * LaunchProcess forks twice, so the program is orphaned and the middle child is reaped at once.
 * StartChildProcess keeps the program as a direct child, which the caller polls with
 * ChildProcessEnded.
 */
#include "platform/Process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace dravik::platform {

bool LaunchProcess(const std::filesystem::path& program, const std::vector<std::string>& args) {
    // argv is built before fork, so the child only has to call execv; execv takes argv[0] as a
    // path and does not search PATH.
    std::vector<std::string> argvStore;
    argvStore.push_back(program.string());
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // A close-on-exec pipe tells the parent whether exec succeeded in the grandchild.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        // The middle child exits at once, with 0 only if the grandchild exists; the orphaned
        // grandchild is no longer this process's child, so it leaves no zombie here.
        pid_t grandchild = ::fork();
        if (grandchild != 0)
            _exit(grandchild < 0 ? 1 : 0);
        ::execv(argv[0], argv.data());
        int err = errno;
        [[maybe_unused]] ssize_t w = ::write(report[1], &err, sizeof err);
        _exit(127);
    }
    ::close(report[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    int err = 0;
    ssize_t n;
    // Returns 0 only once every write end is closed: the parent's copy above, the grandchild's by
    // exec or exit. EINTR is retried.
    do {
        n = ::read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    // Example: execv fails with ENOENT, so the grandchild writes 4 bytes and n is 4: false
    // although the middle child exited with 0.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

int StartChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& workingDir) {
    std::vector<std::string> argvStore;
    argvStore.push_back(program.string());
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string dir = workingDir.string();

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return -1;
    pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return -1;
    }
    if (child == 0) {
        ::close(report[0]);
        int err = 0;
        // An empty workingDir keeps the current folder; a failing chdir is reported like a failing
        // exec, so the call returns -1.
        if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
            err = errno;
        } else {
            ::execv(argv[0], argv.data());
            err = errno;
        }
        [[maybe_unused]] ssize_t w = ::write(report[1], &err, sizeof err);
        _exit(127);
    }
    ::close(report[1]);
    int err = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    // The child has exited or is about to with 127; waiting here reaps it so no zombie is left.
    if (n != 0) {
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

bool ChildProcessEnded(int pid) {
    // Also keeps waitpid from being called with 0 or -1, which would reap any child of this
    // process.
    if (pid <= 0)
        return true;
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    // waitpid returns 0 while the child runs, its pid once reaped, and -1 when it cannot be waited
    // for.
    return r != 0;  // ended (reaped), or not our child any more
}

}  // namespace dravik::platform
