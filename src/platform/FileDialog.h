#pragma once
// Asking the user for a file to open or a file to save. Tried in order: an answer queued by a
// script or test; the desktop portal's FileChooser over D-Bus; zenity, then kdialog; the
// program's own dialog (built in the UI library and registered by the program), which is also
// the only one asked when the program runs headless or without a display. With none of them the
// dialog counts as cancelled.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace dravik::platform {

struct FileDialogRequest {
    std::string title;
    std::string filterName;        // "PNG images"
    std::string filterPattern;     // "*.png" (several: "*.png;*.PNG")
    std::string defaultExtension;  // save: ".json", added to a chosen name without extension
    std::string suggestedName;     // save: the file name offered
    std::filesystem::path folder;  // where the dialog starts; empty: the home folder
};

enum class FileDialogMode { Open, Save };

// Queues the answer of the next dialog: a path, or nullopt for cancel.
void QueueFileDialogAnswer(std::optional<std::string> answer);

// An existing file to open; nullopt when cancelled.
std::optional<std::filesystem::path> AskFileToOpen(const FileDialogRequest& request);
// A file to write (it may exist; the caller asks before replacing it); the default extension is
// added when the chosen name has none; nullopt when cancelled.
std::optional<std::filesystem::path> AskFileToSave(const FileDialogRequest& request);

// The program's own dialog; nullopt when cancelled.
using OwnFileDialog =
    std::function<std::optional<std::filesystem::path>(FileDialogMode, const FileDialogRequest&)>;
void SetOwnFileDialog(OwnFileDialog dialog);
// False while the program runs headless: the desktop's dialogs are not asked then.
void SetDesktopFileDialogsAllowed(bool allowed);

// Which implementation answered the last dialog: "queued", "portal", "zenity", "kdialog", "own"
// or "none" (traced as well; tests read it).
std::string LastFileDialogSource();

}  // namespace dravik::platform
