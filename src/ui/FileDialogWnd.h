#pragma once
// CFileDialogWnd: the program's own file dialog, for desktops without a portal or a chooser
// program and for headless runs (where scripts drive it like any other window). It shows the
// current folder, its sub-folders and the files that match the chosen type, a name edit, the
// type combo, OK and cancel.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileDialog.h"
#include "ui/WindowImplBase.h"

namespace dravik::ui {

class CFileDialogWnd : public WindowImplBase {
  public:
    // Shows the dialog modally over owner; the chosen path, nullopt when cancelled.
    static std::optional<std::filesystem::path> Run(HWND owner, platform::FileDialogMode mode,
                                                    const platform::FileDialogRequest& request);

    std::string GetWindowClassName() const override { return "FileDialogWnd"; }
    std::string GetSkinFile() override { return "XML_FILEDLG"; }
    void Notify(TNotifyUI& msg) override;
    void OnFinalMessage(HWND) override { delete this; }

    // The folder shown and the names listed (for tests).
    const std::filesystem::path& Folder() const { return folder_; }

  private:
    void ShowFolder(const std::filesystem::path& folder);
    void FillFiles();
    bool Accept();
    bool Matches(const std::string& name) const;

    platform::FileDialogMode mode_ = platform::FileDialogMode::Open;
    platform::FileDialogRequest request_;
    std::filesystem::path folder_;
    std::vector<std::string> folders_;  // entries of the folder list (".." first when not root)
    std::vector<std::string> files_;
    std::vector<std::string> patterns_;  // of the chosen type; empty: every file
    std::optional<std::filesystem::path>* result_ = nullptr;
};

// Matches a file name against a pattern of '*' and '?' (case-insensitive, as file types are).
bool MatchFilePattern(const std::string& pattern, const std::string& name);

}  // namespace dravik::ui
