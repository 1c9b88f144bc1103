#pragma once
// CDeviceProfileUI ("DeviceProfileItem"): the profile bar of a device page. It shows the kind's
// profile list in the combo "device_profile_combo", the selected profile's name in the edit
// "device_profile_name_edit", and holds the function tabs ("profile_menu_layout"). The list and
// the profile documents are kept by ProfileList; the bar keeps the combo in step with it.
#include <filesystem>
#include <optional>
#include <string>

#include "profiles/ProfileList.h"
#include "ui/Container.h"

namespace dravik {

namespace ui {
class CComboUI;
class CEditUI;
}  // namespace ui

class CDeviceProfileUI : public ui::CVerticalLayoutUI {
  public:
    std::string GetClass() const override { return "DeviceProfileUI"; }
    void* GetInterface(const std::string& name) override;

    void SetKind(int kind) { kind_ = kind; }
    void SetFolders(const std::filesystem::path& userFolder,
                    const std::filesystem::path& defaultDocument);
    ProfileList::LoadResult LoadList();
    bool IsLoaded() const { return loaded_; }
    // What the last LoadList found (to tell the user about a rebuilt list).
    const ProfileList::LoadResult& LastLoad() const { return lastLoad_; }
    // Once after a load that kept an unreadable list aside: where it was kept.
    std::optional<std::filesystem::path> TakeRepairNotice();
    // Whether the user was told that the last load could not write the list.
    bool IsWriteFailureTold() const { return writeFailureTold_; }
    void SetWriteFailureTold() { writeFailureTold_ = true; }
    // Selects item index (notify 1: the combo's itemselect as a user's choice) and stores it;
    // false when the list could not be written (the bar then shows the stored selection).
    bool SelectProfile(int index, int notify);
    int GetSelectedIndex() const;
    std::string GetNameEditText() const;
    void SetNameEditText(const std::string& text);
    void ShowMenu(bool flag);
    bool IsMenuShown() const;
    int GetProfileCount() const { return list_.Count(); }
    std::filesystem::path GetProfilePathAt(int i) const { return list_.DocumentPath(i); }
    // Add, copy and import: 1 at the limit, kProfileWriteFailed when it could not be saved
    // (nothing changed), 0 done. Delete and reset: false when it could not be saved.
    int AddProfile();
    bool DeleteProfile();
    int CopyProfile();
    int ImportProfile(Json::Value document, const std::string& baseName);
    bool ResetProfile();
    int RenameProfile(const std::string& name);
    // 1..9 selects that function tab without notification; other values deselect all.
    void SelectMenuTab(int n);
    std::string GetCurrentProfileId() const { return list_.SelectedId(); }
    const ProfileList& List() const { return list_; }

  private:
    ui::CComboUI* Combo() const;
    ui::CEditUI* NameEdit() const;
    ui::CControlUI* Find(const std::string& name) const;
    void FillCombo();
    void ShowTabsForKind();

    int kind_ = 0;
    bool loaded_ = false;
    ProfileList::LoadResult lastLoad_;
    bool repairReported_ = false;
    bool writeFailureTold_ = false;
    ProfileList list_;
};

// The function tabs in menu-number order (1 = "deng_Op_tab" … 9 = "otherset_Op_tab").
inline constexpr const char* kProfileMenuTabs[9] = {
    "deng_Op_tab",       "key_Op_tab",   "macro_Op_tab",      "system_Op_tab",  "cursor_Op_tab",
    "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab", "otherset_Op_tab"};

}  // namespace dravik
