#include "platform/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <set>
#include <system_error>

#include "platform/Trace.h"

namespace dravik::platform {
namespace fs = std::filesystem;
namespace {

std::mutex gProgramFolderMutex;
fs::path gProgramFolder;

std::mutex gProblemMutex;
FolderProblemHandler gProblemHandler;
std::set<fs::path> gProblemsTold;

// A folder of ours in /tmp: a real folder (not a link) owned by us with mode 0700.
bool IsPrivateFolder(const fs::path& folder) {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0777) == 0700;
}

fs::path HomeFolder() {
    if (const char* h = std::getenv("HOME"); h && *h)
        return h;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

fs::path XdgFolder(const char* var, const char* fallbackUnderHome) {
    if (const char* v = std::getenv(var); v && *v && v[0] == '/')
        return v;
    return HomeFolder() / fallbackUnderHome;
}

}  // namespace

bool EnsureFolder(const fs::path& folder, unsigned mode) {
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    fs::path partial;
    for (const auto& part : folder) {
        partial /= part;
        if (!fs::exists(partial, ec))
            ::mkdir(partial.c_str(), mode);
    }
    return fs::is_directory(folder, ec);
}

fs::path ProgramFolder() {
    std::lock_guard lock(gProgramFolderMutex);
    if (gProgramFolder.empty()) {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        const fs::path bin = ec ? fs::current_path() : exe.parent_path();
        // In place (the build) the data folders lie beside the program; installed, they lie in
        // <prefix>/share/dravik beside <prefix>/bin.
        const fs::path installed = bin.parent_path() / "share" / "dravik";
        gProgramFolder =
            !fs::is_directory(bin / "skin", ec) && fs::is_directory(installed / "skin", ec)
                ? installed
                : bin;
    }
    return gProgramFolder;
}

void SetProgramFolder(const fs::path& folder) {
    std::lock_guard lock(gProgramFolderMutex);
    gProgramFolder = folder;
}

void SetFolderProblemHandler(FolderProblemHandler handler) {
    std::lock_guard lock(gProblemMutex);
    gProblemHandler = std::move(handler);
    gProblemsTold.clear();
}

void ReportFolderProblem(const fs::path& folder) {
    // The handler runs under the lock, so that once SetFolderProblemHandler({}) returns no call
    // into the old handler's owner is still under way.
    std::lock_guard lock(gProblemMutex);
    if (!gProblemsTold.insert(folder).second)
        return;  // told once
    Trace("folder cannot be created: %s (nothing is saved there)", folder.string().c_str());
    if (gProblemHandler)
        gProblemHandler(folder);
}

fs::path UserDataFolder(const std::string& kind) {
    fs::path folder = XdgFolder("XDG_DATA_HOME", ".local/share") / kProductIdentity;
    if (!kind.empty())
        folder /= kind;
    if (EnsureFolder(folder))
        return folder;
    // The user is told what is in the way: the first part of the path that is no folder.
    fs::path blocker, partial;
    std::error_code ec;
    for (const auto& part : folder) {
        partial /= part;
        if (!fs::is_directory(partial, ec)) {
            blocker = partial;
            break;
        }
    }
    ReportFolderProblem(blocker.empty() ? folder : blocker);
    return fs::path();
}

fs::path ConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", ".config") / kProductIdentity;
}

fs::path PrivateTempFolder(const fs::path& tmp) {
    const fs::path shared = tmp / ("dravik-" + std::to_string(getuid()));
    ::mkdir(shared.c_str(), 0700);
    if (IsPrivateFolder(shared))
        return shared;
    Trace("runtime folder %s is not ours with mode 0700; using a private one",
          shared.string().c_str());
    std::string pattern = shared.string() + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        Trace("no private runtime folder can be made in %s", tmp.string().c_str());
        return fs::path();
    }
    return pattern;
}

fs::path RuntimeFolder() {
    fs::path base;
    if (const char* v = std::getenv("XDG_RUNTIME_DIR"); v && *v && v[0] == '/') {
        base = v;
    } else {
        // One folder per run (a fresh private one is not made again at every call).
        static std::mutex fallbackMutex;
        static fs::path fallback;
        std::lock_guard lock(fallbackMutex);
        if (fallback.empty() || !IsPrivateFolder(fallback))
            fallback = PrivateTempFolder("/tmp");
        if (fallback.empty())
            return fs::path();
        base = fallback;
    }
    fs::path folder = base / kProductIdentity;
    EnsureFolder(folder);
    return folder;
}

}  // namespace dravik::platform
