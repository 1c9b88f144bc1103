/*
 * Answers file dialogs from the first source that responds: a queued answer first, then, when
 * desktop dialogs are allowed and a display variable is set, the desktop portal, zenity and
 * kdialog in turn, and last the dialog registered with SetOwnFileDialog. Each answer records its
 * source for LastFileDialogSource. One mutex guards the queue and another the remaining settings;
 * AskFileToSave adds the default extension after the answer.
 */
#include "platform/FileDialog.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/PortalFileChooser.h"
#include "platform/Trace.h"

namespace dravik::platform {
namespace {

std::mutex gAnswersMutex;
// Each entry answers one dialog in arrival order; an entry without a value is a cancel.
std::deque<std::optional<std::string>> gAnswers;
std::mutex gStateMutex;
OwnFileDialog gOwnDialog;
bool gDesktopAllowed = true;
std::string gLastSource = "none";

void SetSource(const char* source) {
    std::lock_guard lock(gStateMutex);
    gLastSource = source;
    Trace("file dialog: answered by %s\n", source);
}

// The outer value is empty when nothing is queued; an empty inner value is a queued cancel.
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
    // O_CLOEXEC keeps both pipe ends out of the chooser; dup2 gives the child a stdout without the
    // flag, so it survives exec.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;
    std::vector<char*> args;
    // The pointers point into argv, which lives until the function returns.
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
        // Exit code 127 means exec failed, which ran reads as "not installed".
        _exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    // Reads until EOF and retries on EINTR; output past 64 KiB is still read but dropped, so the
    // child never blocks on a full pipe.
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0 && text.size() < 65536)
            text.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A program that itself exits with 127 also counts as not there.
    ran = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    // A non-zero exit, as on a cancel, a kill, or empty output gives nothing.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty())
        return std::nullopt;
    return text;
}

using Answer = std::optional<std::filesystem::path>;

// zenity, then kdialog; ran is false when neither is installed.
Answer AskChooserProgram(FileDialogMode mode, const FileDialogRequest& r, bool& ran) {
    const bool save = mode == FileDialogMode::Save;
    std::string pattern = r.filterPattern;
    // Semicolons become spaces: "*.json;*.cfg" becomes "*.json *.cfg".
    for (char& c : pattern)
        if (c == ';')
            c = ' ';
    std::vector<std::string> zenity = {"zenity", "--file-selection", "--title=" + r.title};
    if (save) {
        zenity.push_back("--save");
        const std::filesystem::path start =
            (r.folder.empty() ? std::filesystem::path() : r.folder) / r.suggestedName;
        if (!start.empty())
            zenity.push_back("--filename=" + start.string());
    } else if (!r.folder.empty()) {
        // Appending "" adds a trailing separator, so zenity starts inside the folder.
        zenity.push_back("--filename=" + (r.folder / "").string());
    }
    if (!pattern.empty())
        zenity.push_back("--file-filter=" + r.filterName + " | " + pattern);
    zenity.push_back("--file-filter=* | *");
    auto p = RunChooser(zenity, ran);
    // Once zenity has run, its answer or cancel is final; kdialog is tried only when zenity is
    // missing.
    if (ran) {
        SetSource("zenity");
        return p ? Answer(*p) : std::nullopt;
    }
    const std::string start =
        (r.folder.empty() ? std::filesystem::path(".") : r.folder) / (save ? r.suggestedName : "");
    p = RunChooser({"kdialog", save ? "--getsavefilename" : "--getopenfilename", start, pattern,
                    "--title", r.title},
                   ran);
    if (ran) {
        SetSource("kdialog");
        return p ? Answer(*p) : std::nullopt;
    }
    return std::nullopt;
}

Answer AskOwn(FileDialogMode mode, const FileDialogRequest& r) {
    // The callback is copied under the lock and called without it, so the dialog can call these
    // setters.
    OwnFileDialog own;
    {
        std::lock_guard lock(gStateMutex);
        own = gOwnDialog;
    }
    if (!own) {
        SetSource("none");
        Trace("file dialog: no dialog available; cancelled\n");
        return std::nullopt;
    }
    SetSource("own");
    return own(mode, r);
}

Answer Ask(FileDialogMode mode, const FileDialogRequest& request) {
    if (auto queued = TakeQueuedAnswer()) {
        SetSource("queued");
        if (!*queued)
            return std::nullopt;
        return std::filesystem::path(**queued);
    }
    bool desktop;
    {
        std::lock_guard lock(gStateMutex);
        desktop = gDesktopAllowed;
    }
    if (!desktop || !HaveDisplay())
        return AskOwn(mode, request);
    const PortalAnswer portal = AskPortalFileChooser(mode, request);
    // Only an unavailable portal falls through to the chooser programs.
    if (portal.outcome != PortalOutcome::Unavailable) {
        SetSource("portal");
        if (portal.outcome == PortalOutcome::Cancelled)
            return std::nullopt;
        return std::filesystem::path(portal.path);
    }
    bool ran = false;
    Answer chosen = AskChooserProgram(mode, request, ran);
    if (ran)
        return chosen;
    return AskOwn(mode, request);
}

}  // namespace

void QueueFileDialogAnswer(std::optional<std::string> answer) {
    std::lock_guard lock(gAnswersMutex);
    gAnswers.push_back(std::move(answer));
}

void SetOwnFileDialog(OwnFileDialog dialog) {
    std::lock_guard lock(gStateMutex);
    gOwnDialog = std::move(dialog);
}

void SetDesktopFileDialogsAllowed(bool allowed) {
    std::lock_guard lock(gStateMutex);
    gDesktopAllowed = allowed;
}

std::string LastFileDialogSource() {
    std::lock_guard lock(gStateMutex);
    return gLastSource;
}

std::optional<std::filesystem::path> AskFileToOpen(const FileDialogRequest& request) {
    return Ask(FileDialogMode::Open, request);
}

std::optional<std::filesystem::path> AskFileToSave(const FileDialogRequest& request) {
    Answer chosen = Ask(FileDialogMode::Save, request);
    // Example: "notes" with defaultExtension ".txt" gives "notes.txt"; += adds no separator, and a
    // name that already has an extension is kept.
    if (chosen && !chosen->empty() && !chosen->has_extension() && !request.defaultExtension.empty())
        *chosen += request.defaultExtension;
    return chosen;
}

}  // namespace dravik::platform
