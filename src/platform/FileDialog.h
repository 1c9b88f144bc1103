#pragma once
// Asking the user for a file. Answers queued by scripts and tests come first; otherwise the
// desktop's zenity or kdialog is asked when a display exists; with neither, the dialog counts as
// cancelled.
#include <filesystem>
#include <optional>
#include <string>

namespace dravik::platform {

struct FileDialogRequest {
    std::string title;
    std::string filterName;     // "PNG images"
    std::string filterPattern;  // "*.png"
};

// Queues the answer of the next dialog: a path, or nullopt for cancel.
void QueueFileDialogAnswer(std::optional<std::string> answer);

// An existing file to open; nullopt when cancelled.
std::optional<std::filesystem::path> AskFileToOpen(const FileDialogRequest& request);

}  // namespace dravik::platform
