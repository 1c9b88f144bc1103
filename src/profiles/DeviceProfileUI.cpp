/*
 * Implements the profile bar by looking up its child controls by name through the paint manager
 * and mirroring ProfileList into the combo and the name edit. Load, add, copy, import, delete and
 * rename first change list_, which writes to disk. They then rebuild the combo with FillCombo and
 * refresh the name edit from the list's selection. SelectProfile stores the choice through the
 * list and falls back to the stored selection when that write fails. SetKind must come before
 * SetFolders, because SetFolders hands kind_ to the list at that moment, and SetFolders must come
 * before LoadList.
 */
#include "profiles/DeviceProfileUI.h"

#include "ui/BasicControls.h"
#include "ui/ListControls.h"
#include "ui/PaintManager.h"

namespace dravik {
namespace {

// Fixed height of each row that FillCombo builds.
constexpr int kComboItemHeight = 30;

}  // namespace

// Both interface names answer with this object; any other name goes to the layout base class.
void* CDeviceProfileUI::GetInterface(const std::string& name) {
    if (name == "DeviceProfile" || name == "DeviceProfileUI")
        return this;
    return CVerticalLayoutUI::GetInterface(name);
}

// Searches only this bar's subtree. Without a paint manager the result is null, and every caller
// below treats that as an absent control.
ui::CControlUI* CDeviceProfileUI::Find(const std::string& name) const {
    if (!GetManager())
        return nullptr;
    return GetManager()->FindSubControlByName(const_cast<CDeviceProfileUI*>(this), name);
}

ui::CComboUI* CDeviceProfileUI::Combo() const {
    return dynamic_cast<ui::CComboUI*>(Find("device_profile_combo"));
}

ui::CEditUI* CDeviceProfileUI::NameEdit() const {
    return dynamic_cast<ui::CEditUI*>(Find("device_profile_name_edit"));
}

// kind_ is read here rather than stored by the list later, so a SetKind after this call does not
// reach the list.
void CDeviceProfileUI::SetFolders(const std::filesystem::path& userFolder,
                                  const std::filesystem::path& defaultDocument) {
    list_.SetFolders(userFolder, defaultDocument, kind_);
}

// Rebuilds the combo from the list entries in list order, so combo item i is list entry i. The
// selection is cleared before the items go and set again from list_.Selected() afterwards; with
// selection -1 the combo stays unselected.
void CDeviceProfileUI::FillCombo() {
    ui::CComboUI* combo = Combo();
    if (!combo)
        return;
    combo->SelectItem(-1, false, false);
    combo->RemoveAll();
    for (const ProfileEntry& e : list_.Entries()) {
        auto* item = new ui::CListLabelElementUI;
        // Invalid UTF-8 in a stored name is replaced before display; the same text serves as
        // label, tooltip and user data.
        const std::string shown = ShownProfileName(e.name);
        item->SetText(shown);
        item->SetToolTip(shown);
        item->SetUserData(shown);
        item->SetFixedHeight(kComboItemHeight);
        combo->Add(item);
    }
    combo->ReindexItems();
    if (list_.Selected() >= 0)
        combo->SelectItem(list_.Selected(), false, false);
}

// The result is kept so that LastLoad and TakeRepairNotice can report it later. SelectProfile with
// the list's own selection does not write, because ProfileList::Select returns early for an
// unchanged index.
ProfileList::LoadResult CDeviceProfileUI::LoadList() {
    const ProfileList::LoadResult result = list_.Load();
    loaded_ = true;
    lastLoad_ = result;
    FillCombo();
    SelectProfile(list_.Selected(), 0);
    ShowTabsForKind();
    return result;
}

// Hands out the set-aside path at most once per bar object, since nothing in this class clears
// repairReported_.
std::optional<std::filesystem::path> CDeviceProfileUI::TakeRepairNotice() {
    if (repairReported_ || lastLoad_.setAside.empty())
        return std::nullopt;
    repairReported_ = true;
    return lastLoad_.setAside;
}

// An out-of-range index changes nothing and reports success. Example: the list holds selection 2
// and selecting 4 cannot be written, so shown becomes 2, the combo and edit go back to entry 2,
// and false is returned. The combo is asked to notify only for a stored user choice.
bool CDeviceProfileUI::SelectProfile(int index, int notify) {
    if (index < 0 || index >= list_.Count())
        return true;
    const bool stored = list_.Select(index);
    // The list could not be written: the bar shows the selection the disk still has.
    const int shown = stored ? index : list_.Selected();
    // A negative shown index means the list has no selection, so nothing is displayed.
    if (shown < 0)
        return stored;
    if (ui::CComboUI* combo = Combo())
        combo->SelectItem(shown, true, stored && notify == 1);
    SetNameEditText(ShownProfileName(list_.Entries()[shown].name));
    return stored;
}

// The combo's current selection wins; the list's selection is used only when the combo is absent.
int CDeviceProfileUI::GetSelectedIndex() const {
    if (ui::CComboUI* combo = Combo())
        return combo->GetCurSel();
    return list_.Selected();
}

std::string CDeviceProfileUI::GetNameEditText() const {
    if (ui::CEditUI* edit = NameEdit())
        return edit->GetText();
    return {};
}

void CDeviceProfileUI::SetNameEditText(const std::string& text) {
    if (ui::CEditUI* edit = NameEdit())
        edit->SetText(text);
}

void CDeviceProfileUI::ShowMenu(bool flag) {
    if (ui::CControlUI* menu = Find("profile_menu_layout"))
        menu->SetVisible(flag);
}

bool CDeviceProfileUI::IsMenuShown() const {
    ui::CControlUI* menu = Find("profile_menu_layout");
    return menu && menu->IsVisible();
}

// Add, copy and import pass the list's code through unchanged. The combo is rebuilt only on 0,
// since the other codes leave the list as it was.
int CDeviceProfileUI::AddProfile() {
    const int r = list_.Add();
    if (r == 0)
        FillCombo();
    return r;
}

int CDeviceProfileUI::CopyProfile() {
    const int r = list_.Copy();
    if (r == 0)
        FillCombo();
    return r;
}

int CDeviceProfileUI::ImportProfile(Json::Value document, const std::string& baseName) {
    const int r = list_.Import(std::move(document), baseName);
    if (r == 0)
        FillCombo();
    return r;
}

// Nothing happens without a selection. The combo is rebuilt whether or not the delete succeeded,
// because a failed delete restores the list's entries. The name edit then follows the list's
// selection, which is the previous entry or the first.
bool CDeviceProfileUI::DeleteProfile() {
    if (GetSelectedIndex() < 0)
        return true;
    const bool done = list_.Delete();
    FillCombo();
    if (list_.Selected() >= 0)
        SetNameEditText(ShownProfileName(list_.Entries()[list_.Selected()].name));
    return done;
}

bool CDeviceProfileUI::ResetProfile() {
    return list_.Reset();
}

// ProfileList::Rename gives 1 on success and also when nothing is selected, 0 when another entry
// has the name, and 2 for a blank name. On kProfileWriteFailed the edit goes back to the stored
// name; on 0 and 2 the typed text stays in the edit.
int CDeviceProfileUI::RenameProfile(const std::string& name) {
    const int r = list_.Rename(name);
    if (r == 1) {
        FillCombo();
        SetNameEditText(ShownProfileName(name));
    } else if (r == kProfileWriteFailed && list_.Selected() >= 0) {
        SetNameEditText(ShownProfileName(list_.Entries()[list_.Selected()].name));
    }
    return r;
}

// Tab n is kProfileMenuTabs[n-1]. Each of the nine tabs is set on or off, so at most one is
// selected, and any n outside 1..9 clears them all.
void CDeviceProfileUI::SelectMenuTab(int n) {
    for (int i = 0; i < 9; ++i)
        if (auto* tab = dynamic_cast<ui::COptionUI*>(Find(kProfileMenuTabs[i])))
            tab->Selected(i + 1 == n, false);
}

// Only the kinds listed in the switch change visibility; other kinds keep what the layout set.
// Missing tab names are skipped. Kind 7 (headset) also makes its three tabs visible.
void CDeviceProfileUI::ShowTabsForKind() {
    auto hide = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (ui::CControlUI* c = Find(n))
                c->SetVisible(false);
    };
    auto show = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (ui::CControlUI* c = Find(n))
                c->SetVisible(true);
    };
    switch (kind_) {
        case 1:
        case 9:
            hide({"cursor_Op_tab"});
            break;
        case 3:
        case 5:
            // The pad has lighting only: no other page would answer its "other" tab.
            hide({"cursor_Op_tab", "macro_Op_tab", "system_Op_tab", "key_Op_tab",
                  "otherset_Op_tab"});
            break;
        case 4:
            hide({"cursor_Op_tab", "macro_Op_tab", "key_Op_tab"});
            break;
        case 7:
            hide({"cursor_Op_tab", "macro_Op_tab", "system_Op_tab", "key_Op_tab"});
            show({"6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"});
            break;
        default:
            break;
    }
}

}  // namespace dravik
