#pragma once
// Where things live: the program folder (beside the executable, holding skin/, DefaultData/ …),
// the per-user data folder ($XDG_DATA_HOME/Dravik/<kind>/), the settings folder
// ($XDG_CONFIG_HOME/Dravik/) and the runtime folder for instance sockets
// ($XDG_RUNTIME_DIR/Dravik/, else a per-user folder in /tmp).
#include <filesystem>
#include <functional>
#include <string>

namespace dravik::platform {

inline constexpr const char* kProductIdentity = "Dravik";

// The folder that holds the program's data folders (skin, DefaultData, Font, SDK, Update): the
// running executable's directory, or <prefix>/share/dravik for an installed program. Overridable
// for tests with SetProgramFolder.
std::filesystem::path ProgramFolder();
void SetProgramFolder(const std::filesystem::path& folder);

// $XDG_DATA_HOME/Dravik/<kind> (default ~/.local/share), created on demand; empty kind gives the
// product folder itself. Returns an empty path when the folder cannot be created (a file or a
// dangling link in the way), and reports what is in the way once (ReportFolderProblem). Callers
// never write under an empty path: the atomic writer refuses relative paths.
std::filesystem::path UserDataFolder(const std::string& kind = "");
std::filesystem::path ConfigFolder();
// $XDG_RUNTIME_DIR/Dravik; without XDG_RUNTIME_DIR /tmp/dravik-<uid>/Dravik when that folder is
// ours with mode 0700, else a fresh private /tmp/dravik-<uid>-XXXXXX/Dravik (empty when none can
// be made).
std::filesystem::path RuntimeFolder();
// The fallback's base in tmp: tmp/dravik-<uid> when, after trying to make it, lstat shows a real
// folder of ours with mode 0700; else a fresh tmp/dravik-<uid>-XXXXXX (mkdtemp); empty when
// neither can be had.
std::filesystem::path PrivateTempFolder(const std::filesystem::path& tmp);

// Who is told, once per folder, that a folder of ours cannot be created (the main window: a
// message naming the path and what to do). Called on whichever thread found the problem, under
// a lock: the handler must not report a folder problem itself.
using FolderProblemHandler = std::function<void(const std::filesystem::path& folder)>;
void SetFolderProblemHandler(FolderProblemHandler handler);
void ReportFolderProblem(const std::filesystem::path& folder);

// Creates the folder (and parents) with the given mode; true when it exists afterwards.
bool EnsureFolder(const std::filesystem::path& folder, unsigned mode = 0700);

}  // namespace dravik::platform
