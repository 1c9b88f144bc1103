/*
 * Runs a modal file chooser built from the skin's controls and returns the chosen path through
 * result_, a pointer to a local in Run. Run fills the type combo, shows a start folder and blocks
 * in ShowModal. ShowFolder reads a folder into folders_ and files_ and refills both lists, and
 * FillFiles shows only the files that patterns_ lets through. Notify turns button clicks and list
 * selections into navigation, type changes or Accept, which writes *result_ only when it returns
 * true.
 */
#include "ui/FileDialogWnd.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

#include "platform/Trace.h"
#include "ui/BasicControls.h"
#include "ui/ListControls.h"
#include "ui/ResourceManager.h"

namespace dravik::ui {
namespace {

constexpr int kItemHeight = 26;
constexpr const char* kItemText = "#FFE8EAED";

std::string TextOf(const std::string& key, const std::string& fallback) {
    return CResourceManager::GetInstance().GetText(key).value_or(fallback);
}

// Splits a ';'-separated list and drops empty pieces: "*.png;;*.jpg;" gives {"*.png", "*.jpg"},
// and an empty string gives none, which Matches reads as every file.
std::vector<std::string> SplitPatterns(const std::string& patterns) {
    std::vector<std::string> out;
    std::string rest = patterns;
    while (!rest.empty()) {
        const auto cut = rest.find(';');
        std::string one = rest.substr(0, cut);
        if (!one.empty())
            out.push_back(one);
        rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    }
    return out;
}

// Replaces all entries of a list or combo with one label per text, and ignores a missing control.
// The selection is cleared without a notification before the items go, and ReindexItems gives the
// new items their indexes and owner at once.
template <class Owner>
void Fill(Owner* owner, const std::vector<std::string>& texts) {
    if (!owner)
        return;
    owner->SelectItem(-1, false, false);
    owner->RemoveAll();
    for (const std::string& t : texts) {
        auto* item = new CListLabelElementUI;
        item->SetText(t);
        item->SetToolTip(t);
        item->SetFixedHeight(kItemHeight);
        item->SetAttribute("textcolor", kItemText);
        item->SetAttribute("textpadding", "8,0,8,0");
        item->SetAttribute("valign", "center");
        owner->Add(item);
    }
    owner->ReindexItems();
}

std::filesystem::path HomeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::filesystem::path(home) : std::filesystem::current_path();
}

}  // namespace

// '?' matches any one character, and other characters compare case-insensitively. On a mismatch
// the last '*' swallows one more character of the name and the pattern resumes after it: for
// "*.txt" on "a.txt" the star first covers nothing, '.' fails on 'a', then the star takes 'a' and
// ".txt" matches.
bool MatchFilePattern(const std::string& pattern, const std::string& name) {
    // Iterative wildcard match with one back-tracking point.
    size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // Leftover stars match nothing, so "ab*" matches "ab".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// *result_ points at the local result, which is read only after ShowModal returns. If creation
// fails or the skin has no root, a window that got a handle is handed to DestroyWindow, and one
// without a handle is deleted here.
std::optional<std::filesystem::path> CFileDialogWnd::Run(HWND owner, platform::FileDialogMode mode,
                                                         const platform::FileDialogRequest& req) {
    std::optional<std::filesystem::path> result;
    auto* wnd = new CFileDialogWnd;
    wnd->mode_ = mode;
    wnd->request_ = req;
    wnd->result_ = &result;
    const std::string caption =
        !req.title.empty() ? req.title
        : mode == platform::FileDialogMode::Save
            ? CResourceManager::GetInstance().GetTextOr("window_title_file_save", "Save a file")
            : CResourceManager::GetInstance().GetTextOr("window_title_file_open", "Open a file");
    if (!wnd->Create(owner, caption, WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW, 0, 0, 640,
                     460) ||
        !wnd->GetPaintManager().GetRoot()) {
        if (wnd->GetHWND())
            wnd->DestroyWindow();
        else
            delete wnd;
        return std::nullopt;
    }
    CPaintManagerUI& pm = wnd->GetPaintManager();
    if (CControlUI* t = pm.FindControl("filedlg_title"))
        t->SetText(req.title);
    // The request's filter comes first, e.g. "Images (*.png;*.jpg)", then all files. Notify reads
    // index 0 as that filter only when a pattern was given.
    std::vector<std::string> types;
    if (!req.filterPattern.empty())
        types.push_back((req.filterName.empty() ? std::string() : req.filterName + " ") + "(" +
                        req.filterPattern + ")");
    types.push_back(TextOf("filedlg_all_files", "All files") + " (*)");
    auto* filter = dynamic_cast<CComboUI*>(pm.FindControl("filedlg_filter"));
    Fill(filter, types);
    wnd->patterns_ = SplitPatterns(req.filterPattern);
    // No notification is sent, so Notify's filter branch does not run; patterns_ already matches
    // entry 0.
    if (filter)
        filter->SelectItem(0, false, false);
    if (mode == platform::FileDialogMode::Save)
        if (CControlUI* name = pm.FindControl("filedlg_name"))
            name->SetText(req.suggestedName);
    std::error_code ec;
    wnd->ShowFolder(!req.folder.empty() && std::filesystem::is_directory(req.folder, ec)
                        ? req.folder
                        : HomeFolder());
    wnd->CenterWindow();
    wnd->ShowModal();  // the window deletes itself; result was filled before it closed
    return result;
}

bool CFileDialogWnd::Matches(const std::string& name) const {
    if (patterns_.empty())
        return true;
    return std::any_of(patterns_.begin(), patterns_.end(),
                       [&](const std::string& p) { return MatchFilePattern(p, name); });
}

// The path is made canonical when possible and kept as given otherwise. A folder that cannot be
// read sets ec and yields no entries, so the lists show at most "..".
void CFileDialogWnd::ShowFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::path f = std::filesystem::weakly_canonical(folder, ec);
    if (ec || f.empty())
        f = folder;
    folder_ = f;
    folders_.clear();
    files_.clear();
    // Only a root has no relative part, so every other folder lists ".." first.
    if (folder_.has_relative_path())
        folders_.push_back("..");
    std::vector<std::string> subfolders;
    for (const auto& entry : std::filesystem::directory_iterator(
             folder_, std::filesystem::directory_options::skip_permission_denied, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;  // hidden, as file choosers do
        std::error_code e2;
        if (entry.is_directory(e2))
            subfolders.push_back(name);
        else if (entry.is_regular_file(e2))
            files_.push_back(name);
    }
    std::sort(subfolders.begin(), subfolders.end());
    folders_.insert(folders_.end(), subfolders.begin(), subfolders.end());
    Fill(dynamic_cast<CListUI*>(pm_.FindControl("filedlg_folders")), folders_);
    if (CControlUI* label = pm_.FindControl("filedlg_folder"))
        label->SetText(folder_.string());
    FillFiles();
}

void CFileDialogWnd::FillFiles() {
    std::vector<std::string> shown;
    for (const std::string& f : files_)
        if (Matches(f))
            shown.push_back(f);
    std::sort(shown.begin(), shown.end());
    Fill(dynamic_cast<CListUI*>(pm_.FindControl("filedlg_files")), shown);
}

// Returning false keeps the dialog open. A relative name is taken inside the shown folder: "a.txt"
// in /home/u becomes /home/u/a.txt.
bool CFileDialogWnd::Accept() {
    CControlUI* edit = pm_.FindControl("filedlg_name");
    const std::string typed = edit ? edit->GetText() : std::string();
    if (typed.empty())
        return false;
    std::filesystem::path chosen = std::filesystem::path(typed);
    if (chosen.is_relative())
        chosen = folder_ / chosen;
    std::error_code ec;
    if (std::filesystem::is_directory(chosen, ec)) {  // a typed folder is entered
        ShowFolder(chosen);
        if (edit)
            edit->SetText(mode_ == platform::FileDialogMode::Save ? request_.suggestedName : "");
        return false;
    }
    // The message replaces the folder path in the label until the next ShowFolder writes the path
    // back.
    if (mode_ == platform::FileDialogMode::Open && !std::filesystem::is_regular_file(chosen, ec)) {
        if (CControlUI* label = pm_.FindControl("filedlg_folder"))
            label->SetText(TextOf("filedlg_not_found", "File not found"));
        return false;
    }
    // Save accepts a new file or an existing one alike, as long as its folder exists.
    if (mode_ == platform::FileDialogMode::Save &&
        !std::filesystem::is_directory(chosen.parent_path(), ec))
        return false;
    *result_ = chosen;
    return true;
}

// Cancel closes without writing *result_, so Run returns nullopt. At a root, parent_path is the
// root itself, so the up button reloads it.
void CFileDialogWnd::Notify(TNotifyUI& msg) {
    const std::string name = msg.pSender ? msg.pSender->GetName() : std::string();
    if (msg.sType == "click") {
        if (name == "closebtn" || name == "filedlg_cancel") {
            Close(IDCANCEL);
        } else if (name == "filedlg_ok") {
            if (Accept())
                Close(IDOK);
        } else if (name == "filedlg_up") {
            ShowFolder(folder_.parent_path());
        }
        return;
    }
    if (msg.sType == "itemselect" || msg.sType == "itemactivate") {
        auto* owner = dynamic_cast<IListOwnerUI*>(msg.pSender);
        const int index = owner ? owner->GetCurSel() : -1;
        if (name == "filedlg_folders" && msg.sType == "itemselect" && index >= 0 &&
            index < static_cast<int>(folders_.size())) {
            // The name is copied because ShowFolder clears folders_. A single click on a folder
            // enters it.
            const std::string entry = folders_[index];
            ShowFolder(entry == ".." ? folder_.parent_path() : folder_ / entry);
        } else if (name == "filedlg_files" && index >= 0) {
            auto* list = dynamic_cast<CListUI*>(msg.pSender);
            CControlUI* item = list ? list->GetItemAt(index) : nullptr;
            // A single click copies the file name into the edit; a double click also tries to
            // accept it.
            if (CControlUI* edit = pm_.FindControl("filedlg_name"); edit && item)
                edit->SetText(item->GetText());
            if (msg.sType == "itemactivate" && Accept())
                Close(IDOK);
        } else if (name == "filedlg_filter" && msg.sType == "itemselect") {
            // The all-files entry, or no selection (-1), shows every file; the folder is then read
            // again.
            patterns_ = index == 0 && !request_.filterPattern.empty()
                            ? SplitPatterns(request_.filterPattern)
                            : std::vector<std::string>();
            ShowFolder(folder_);
        }
    }
}

}  // namespace dravik::ui
