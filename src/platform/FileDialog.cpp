#include "platform/FileDialog.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/Trace.h"

namespace dravik::platform {
namespace {

std::mutex gAnswersMutex;
std::deque<std::optional<std::string>> gAnswers;

std::optional<std::optional<std::string>> TakeQueuedAnswer() {
    std::lock_guard lock(gAnswersMutex);
    if (gAnswers.empty())
        return std::nullopt;
    auto a = gAnswers.front();
    gAnswers.pop_front();
    return a;
}

bool HaveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// Runs a chooser program and reads the path it prints; nullopt when the user cancelled. ran is
// false when the program is not there.
std::optional<std::string> RunChooser(std::vector<std::string> argv, bool& ran) {
    ran = false;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::dup2(out[1], 1);
        ::execvp(args[0], args.data());
        _exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0 && text.size() < 65536)
            text.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ran = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty())
        return std::nullopt;
    return text;
}

}  // namespace

void QueueFileDialogAnswer(std::optional<std::string> answer) {
    std::lock_guard lock(gAnswersMutex);
    gAnswers.push_back(std::move(answer));
}

std::optional<std::filesystem::path> AskFileToOpen(const FileDialogRequest& request) {
    if (auto queued = TakeQueuedAnswer()) {
        if (!*queued)
            return std::nullopt;
        return std::filesystem::path(**queued);
    }
    if (!HaveDisplay()) {
        Trace("file dialog: no display and no queued answer; cancelled");
        return std::nullopt;
    }
    bool ran = false;
    auto p = RunChooser({"zenity", "--file-selection", "--title=" + request.title,
                         "--file-filter=" + request.filterName + " | " + request.filterPattern,
                         "--file-filter=* | *"},
                        ran);
    if (!ran)
        p = RunChooser(
            {"kdialog", "--getopenfilename", ".", request.filterPattern, "--title", request.title},
            ran);
    if (!ran)
        Trace("file dialog: neither zenity nor kdialog is installed; cancelled");
    if (!p)
        return std::nullopt;
    return std::filesystem::path(*p);
}

}  // namespace dravik::platform
