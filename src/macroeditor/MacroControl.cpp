/*
 * Runs the macro editor panel: a library list of macro names backed by CMacroLibrary files, an
 * action list drawn from the rows_ model, and recording fed by hook callbacks. Edits follow one
 * path: PullDelays copies typed delays into rows_, rows_ changes, RenderRows rebuilds the list and
 * SaveMacro writes the file; some edits then push to the device through the host. While the
 * recorder runs, the user-facing handlers return early, and LockForRecording takes mouse input
 * away from the lists. Messages, capture hooks and save reports go through services_ callbacks,
 * each checked before use.
 */
#include "macroeditor/MacroControl.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "devices/OrvaneMouseDevice.h"
#include "devices/ProfileBarHookup.h"
#include "macroeditor/MacroEventNames.h"
#include "macroeditor/MacroKeyRewrite.h"
#include "platform/FileDialog.h"
#include "platform/Trace.h"
#include "profiles/DeviceProfileUI.h"
#include "profiles/ProfileList.h"
#include "ui/BasicControls.h"
#include "ui/ListControls.h"
#include "ui/MenuWnd.h"
#include "ui/PaintManager.h"
#include "ui/Painter.h"
#include "ui/ResourceManager.h"
#include "ui/Window.h"

namespace dravik {
namespace {

constexpr const char* kMenuLayout = "XML\\Menus\\macro_action_menu.xml";
// The fixed height of every action row.
constexpr int kRowHeight = 30;

// An action row: a list element that shows its selection.
class CMacroActionRowUI : public ui::CListContainerElementUI {
  public:
    // Fills the background only when the row is selected and inside the clip, then lets the base
    // class paint over it.
    void DoPaint(ui::Painter& painter, const ui::Rect& clip) override {
        if (IsSelected() && !pos_.Intersect(clip).Empty())
            painter.FillRect(pos_, 0xFF2F4A73);
        ui::CListContainerElementUI::DoPaint(painter, clip);
    }
};

// A macro name in the library list, selected in the accent colour.
class CMacroNameItemUI : public ui::CListLabelElementUI {
  public:
    // Nothing is painted outside the clip; after the selection fill it paints as a plain CLabelUI,
    // not through the list element's own DoPaint.
    void DoPaint(ui::Painter& painter, const ui::Rect& clip) override {
        if (pos_.Intersect(clip).Empty())
            return;
        if (IsSelected())
            painter.FillRect(pos_, 0xFF3D7BD9);
        ui::CLabelUI::DoPaint(painter, clip);
    }
};

// The look of the row parts (the skin's row styles).
void ApplyRowStyle(ui::CControlUI* c, const std::string& style) {
    // An unknown style name leaves the control as it is.
    static const std::map<std::string, std::vector<std::pair<const char*, const char*>>> styles = {
        {"macro_label_keyboard_style", {{"textcolor", "#FFE8EAED"}, {"valign", "center"}}},
        {"macro_label_mouse_style", {{"textcolor", "#FF8DB6F0"}, {"valign", "center"}}},
        {"macro_label_text_style",
         {{"textcolor", "#FFE8EAED"}, {"align", "center"}, {"valign", "center"}}},
        {"macro_label_down_style",
         {{"textcolor", "#FFB0B4BA"}, {"align", "center"}, {"valign", "center"}}},
        {"macro_label_up_style",
         {{"textcolor", "#FF8A8F98"}, {"align", "center"}, {"valign", "center"}}},
    };
    auto it = styles.find(style);
    if (it == styles.end())
        return;
    for (const auto& [name, value] : it->second)
        c->SetAttribute(name, value);
}

// Recurses through every container child, so a whole row or list gains or loses mouse input at
// once.
void SetMouseTree(ui::CControlUI* c, bool on) {
    if (!c)
        return;
    c->SetMouseEnabled(on);
    if (auto* box = static_cast<ui::CContainerUI*>(c->GetInterface("Container")))
        for (int i = 0; i < box->GetCount(); ++i)
            SetMouseTree(box->GetItemAt(i), on);
}

// Example: "Over by %d rows" with 3 gives "Over by 3 rows"; text without "%d" comes back
// unchanged.
std::string FillNumber(const std::string& text, long long n) {
    // Only the first "%d" is a number slot; a language text is never used as a format.
    const auto at = text.find("%d");
    if (at == std::string::npos)
        return text;
    return text.substr(0, at) + std::to_string(n) + text.substr(at + 2);
}

struct MouseMenuItem {
    const char* name;
    std::vector<size_t> rows;  // rows of the mouse-event table, inserted in order
};
// The click items insert a down row followed by an up row; for example, left_click inserts rows 0
// and 1.
const std::array<MouseMenuItem, 15>& MouseMenuItems() {
    static const std::array<MouseMenuItem, 15> items = {{
        {"left_down", {0}},
        {"left_up", {1}},
        {"right_down", {2}},
        {"right_up", {3}},
        {"middle_down", {4}},
        {"middle_up", {5}},
        {"forward_down", {6}},
        {"forward_up", {7}},
        {"back_down", {8}},
        {"back_up", {9}},
        {"left_click", {0, 1}},
        {"right_click", {2, 3}},
        {"middle_click", {4, 5}},
        {"forward_click", {6, 7}},
        {"back_click", {8, 9}},
    }};
    return items;
}

}  // namespace

// Empty text or any non-digit gives 0. The cap is checked after each digit, so v never overflows
// however long the text is; "007" gives 7.
uint16_t ParseDelayText(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    unsigned long long v = 0;
    for (char ch : text) {
        v = v * 10 + static_cast<unsigned>(ch - '0');
        if (v > kMacroDelayMax)
            return static_cast<uint16_t>(kMacroDelayMax);
    }
    return static_cast<uint16_t>(v);
}

// Non-digits are skipped, not rejected, and the cap is applied at each step; "1a2" gives 12.
uint8_t ParseMoveDistance(const std::string& text) {
    unsigned long distance = 0;
    for (char ch : text)
        if (ch >= '0' && ch <= '9')
            distance = std::min<unsigned long>(distance * 10 + static_cast<unsigned>(ch - '0'),
                                               kMaxMoveDistance);
    return static_cast<uint8_t>(distance);
}

CMacroControlUI::CMacroControlUI() = default;

// The window ends a capture itself when it goes; the panel never calls back into it here.
CMacroControlUI::~CMacroControlUI() = default;

void* CMacroControlUI::GetInterface(const std::string& name) {
    if (name == "MacroControl")
        return this;
    return ui::CHorizontalLayoutUI::GetInterface(name);
}

void CMacroControlUI::SetClock(MacroRecorder::Clock clock) {
    recorder_.SetClock(std::move(clock));
}

// FindFirst is not const, hence the cast; it returns the first control in the subtree with that
// name.
ui::CControlUI* CMacroControlUI::Item(const std::string& name) const {
    auto* self = const_cast<CMacroControlUI*>(this);
    return self->FindFirst([&](ui::CControlUI* c) { return c->GetName() == name; });
}

// The scroll timer fires once: it is killed, then the selected row is scrolled into view after the
// list has been laid out.
void CMacroControlUI::DoEvent(ui::TEventUI& event) {
    if (event.type == ui::UIEvent::Timer && event.wParam == kMacroScrollTimer) {
        KillTimer(kMacroScrollTimer);
        if (auto* list = dynamic_cast<ui::CListUI*>(Item("macro_action_list")))
            if (rows_.Valid(rows_.Selected()))
                list->EnsureVisible(rows_.Selected());
        return;
    }
    ui::CHorizontalLayoutUI::DoEvent(event);
}

// --- library ------------------------------------------------------------------------------

void CMacroControlUI::Attach(COrvaneUSBDevice& page, const std::filesystem::path& folder) {
    // A host set before Attach is kept; the owned default host is used only when none was set.
    // Loading, filling and selecting the first macro follow in that order.
    page_ = &page;
    ownHost_ = std::make_unique<DefaultMacroEditorHost>(page);
    if (!host_)
        host_ = ownHost_.get();
    library_ = std::make_unique<CMacroLibrary>(folder);
    library_->Load();
    FillNameList();
    SelectMacro(library_->Count() > 0 ? 0 : -1);
}

std::vector<std::string> CMacroControlUI::MacroNames() const {
    return library_ ? library_->Names() : std::vector<std::string>{};
}

// The range check turns a list selection that no longer matches the library into -1.
int CMacroControlUI::SelectedMacro() const {
    auto* list = dynamic_cast<ui::CListUI*>(Item("macro_name_list"));
    if (!list || !library_)
        return -1;
    const int sel = list->GetCurSel();
    return sel >= 0 && sel < static_cast<int>(library_->Count()) ? sel : -1;
}

// Deselects before removing, so no stale selection survives; each item carries its entry's guid as
// user data.
void CMacroControlUI::FillNameList() {
    auto* list = dynamic_cast<ui::CListUI*>(Item("macro_name_list"));
    if (!list || !library_)
        return;
    list->SelectItem(-1, false, false);
    list->RemoveAll();
    for (const CMacroLibrary::Entry& e : library_->Entries()) {
        auto* item = new CMacroNameItemUI;
        item->SetFixedHeight(28);
        item->SetText(e.name);
        item->SetUserData(e.guid);
        item->SetAttribute("textcolor", "#FFE8EAED");
        item->SetAttribute("textpadding", "8,0,8,0");
        item->SetAttribute("valign", "center");
        list->Add(item);
    }
    list->ReindexItems();
}

void CMacroControlUI::EnableMacroControls(bool on) {
    for (const char* n :
         {"macro_action_layout", "mouse_move_layout", "macro_btn_export", "macro_btn_name_sub",
          "macro_btn_name_edit", "macro_btn_save", "macro_btn_cancel"})
        if (ui::CControlUI* c = Item(n))
            c->SetEnabled(on);
}

// Reloads the rows from the library, so unsaved edits to the previous macro are dropped.
void CMacroControlUI::SelectMacro(int index) {
    auto* list = dynamic_cast<ui::CListUI*>(Item("macro_name_list"));
    if (list && list->GetCurSel() != index)
        list->SelectItem(index, false, false);
    recorder_.ForgetPrevious();
    const int macro = SelectedMacro();
    // With no macro there is nothing to edit: the rows are emptied and the edit controls disabled.
    if (macro < 0) {
        rows_.Clear();
        EnableMacroControls(false);
        RenderRows();
        return;
    }
    EnableMacroControls(true);
    // A macro that was never saved has no file yet and starts without rows.
    rows_.Reset(library_->LoadMacro(static_cast<size_t>(macro)).events);
    RenderRows();
}

// While recording, a click in the name list does not switch macros.
void CMacroControlUI::OnMacroSelected() {
    if (recorder_.Recording())
        return;
    SelectMacro(SelectedMacro());
}

// Only acts when the library reports a set-aside file; its path replaces the first "%s" of the
// text.
void CMacroControlUI::ReportSetAside() {
    if (!library_ || library_->SetAsidePath().empty())
        return;
    auto text = ui::CResourceManager::GetInstance().GetText("macro_library_set_aside");
    const std::string t = text.value_or("macro_library_set_aside");
    const auto at = t.find("%s");
    const std::string shown =
        at == std::string::npos
            ? t
            : t.substr(0, at) + library_->SetAsidePath().string() + t.substr(at + 2);
    if (services_.message)
        services_.message(shown, false, false);
}

// When Add fails, the message depends on whether the library is full.
void CMacroControlUI::OnAdd() {
    if (!library_ || recorder_.Recording())
        return;
    const std::optional<size_t> added = library_->Add();
    ReportSetAside();
    if (!added) {
        ShowKey(library_->Count() >= kMaxMacrosPerLibrary ? "message_text_33"
                                                          : "macro_write_failed");
        return;
    }
    FillNameList();
    SelectMacro(static_cast<int>(*added));
    // The host hears of the new name only after the list and selection show it.
    if (host_)
        host_->MacroAdded(library_->Entries()[*added].name);
}

void CMacroControlUI::OnRename() {
    if (!library_ || recorder_.Recording())
        return;
    const int macro = SelectedMacro();
    ui::CControlUI* edit = Item("macro_edit_macroname");
    if (macro < 0 || !edit)
        return;
    // Trims blanks at both ends; "  Macro 1 \n" becomes "Macro 1", and all-blank text becomes the
    // empty string.
    std::string name = edit->GetText();
    const char* blanks = " \t\r\n\v\f";
    const auto first = name.find_first_not_of(blanks);
    name = first == std::string::npos
               ? std::string()
               : name.substr(first, name.find_last_not_of(blanks) - first + 1);
    switch (CheckTypedName(name)) {
        case TypedNameCheck::Empty:
            return;
        case TypedNameCheck::TooLong:
            ShowKey("message_text_34");
            return;
        case TypedNameCheck::Forbidden:
            ShowKey("message_text_35");
            return;
        case TypedNameCheck::Ok:
            break;
    }
    // On any result other than Done the list and the edit box stay as they are.
    switch (library_->Rename(static_cast<size_t>(macro), name)) {
        case CMacroLibrary::RenameResult::Duplicate:
            ShowKey("macro_name_taken");
            return;
        case CMacroLibrary::RenameResult::WriteFailed:
            ShowKey("macro_write_failed");
            return;
        case CMacroLibrary::RenameResult::Done:
            break;
        default:
            return;
    }
    ReportSetAside();
    // Only this item's text changes, so the selection holds.
    if (auto* list = dynamic_cast<ui::CListUI*>(Item("macro_name_list")))
        if (ui::CControlUI* item = list->GetItemAt(macro))
            item->SetText(library_->Entries()[static_cast<size_t>(macro)].name);
    edit->SetText("");
    if (host_)
        host_->MacroRenamed(macro, library_->Entries()[static_cast<size_t>(macro)].name);
    // The key list names macros, so the page is refreshed to show the new name.
    if (page_)
        page_->RefreshPage();  // the key list names macros
}

// A cancelled dialog changes nothing; Import reports through index where the new macro went.
void CMacroControlUI::OnImport() {
    if (!library_ || recorder_.Recording())
        return;
    platform::FileDialogRequest req;
    req.title = ui::CResourceManager::GetInstance().GetText("macro_import_title").value_or("");
    req.filterName = "Macro Files(*.mac)";
    req.filterPattern = "*.mac";
    const auto file = platform::AskFileToOpen(req);
    if (!file)
        return;
    size_t index = 0;
    switch (library_->Import(*file, &index)) {
        case CMacroLibrary::ImportResult::Full:
            ShowKey("message_text_33");
            return;
        case CMacroLibrary::ImportResult::Unreadable:
            ShowKey("macro_import_refused");
            return;
        // A failed copy may still have set a file aside, so that is reported first.
        case CMacroLibrary::ImportResult::CopyFailed:
            ReportSetAside();
            ShowKey("macro_write_failed");
            return;
        case CMacroLibrary::ImportResult::Done:
            break;
    }
    ReportSetAside();
    FillNameList();
    SelectMacro(static_cast<int>(index));
    if (host_)
        host_->MacroAdded(library_->Entries()[index].name);
}

// The dialog suggests the macro's name plus the macro extension; an empty path counts as
// cancelled.
void CMacroControlUI::OnExport() {
    const int macro = SelectedMacro();
    if (!library_ || macro < 0 || recorder_.Recording())
        return;
    platform::FileDialogRequest req;
    req.title = ui::CResourceManager::GetInstance().GetText("macro_export_title").value_or("");
    req.filterName = "Macro Files(*.mac)";
    req.filterPattern = "*.mac";
    req.defaultExtension = kMacroExtension;
    req.suggestedName = library_->Entries()[static_cast<size_t>(macro)].name + kMacroExtension;
    const auto target = platform::AskFileToSave(req);
    if (!target || target->empty())
        return;
    if (!library_->Export(static_cast<size_t>(macro), *target))
        ShowKey("macro_export_failed");
}

// Order: confirm, confirm again if keys use the macro, rewrite the other profiles, renumber and
// save the keys, delete the file, refresh, tell the host, then push to the device when keys
// changed.
void CMacroControlUI::OnDelete() {
    if (!library_ || recorder_.Recording())
        return;
    const int macro = SelectedMacro();
    if (macro < 0)
        return;
    if (!Ask("message_text_4"))
        return;
    // Only a mouse page supplies keys; on other pages the vector stays empty and no key is
    // renumbered.
    auto* mouse = dynamic_cast<COrvaneMouseDevice*>(page_);
    std::vector<KeyRecord> keys = mouse ? mouse->GetKeys() : std::vector<KeyRecord>{};
    // Both questions come before any file changes.
    if (KeysUseMacro(keys, macro) && !Ask("message_text_2"))
        return;
    if (page_) {
        if (CDeviceProfileUI* bar = ProfileBarOf(*page_)) {
            // The other profiles are rewritten before anything else changes; on failure the
            // failing profile's name fills "%s" and the delete stops with the library untouched.
            const ProfileRewrite r = RewriteOtherProfiles(bar->List().Entries(), library_->Folder(),
                                                          page_->GetProfileName(), macro);
            if (!r.ok) {
                auto text =
                    ui::CResourceManager::GetInstance().GetText("macro_delete_profile_failed");
                std::string t = text.value_or("macro_delete_profile_failed");
                const auto at = t.find("%s");
                if (at != std::string::npos)
                    t = t.substr(0, at) + ShownProfileName(r.failedName) + t.substr(at + 2);
                if (services_.message)
                    services_.message(t, false, false);
                return;
            }
        }
    }
    // The keys are renumbered for the removed index and saved to the profile before the macro file
    // is deleted.
    const bool keysChanged = RenumberKeysForDeletedMacro(keys, macro);
    if (keysChanged && mouse) {
        mouse->SetKeys(keys);
        mouse->SaveProfile();
    }
    if (!library_->Delete(static_cast<size_t>(macro))) {
        ShowKey("macro_write_failed");
        return;
    }
    ReportSetAside();
    FillNameList();
    SelectMacro(library_->Count() > 0 ? 0 : -1);
    if (host_)
        host_->MacroRemoved(macro);
    // The device gets new keys only when the key table changed.
    if (keysChanged && page_) {
        page_->RefreshPage();
        SaveToDevice();
    }
}

// --- rows ---------------------------------------------------------------------------------

void CMacroControlUI::RenderRows() {
    // Rebuilds every row from rows_. Each row holds its event as JSON user data, a name label, an
    // action label and the delay edit as its third child, which PullDelays reads by that position.
    auto* list = dynamic_cast<ui::CListUI*>(Item("macro_action_list"));
    if (!list)
        return;
    list->SelectItem(-1, false, false);
    list->RemoveAll();
    for (const MacroEvent& e : rows_.Events()) {
        auto* row = new CMacroActionRowUI;
        row->SetName("macro_action");
        row->SetFixedHeight(kRowHeight);
        row->SetUserData(MacroEventToJson(e).toStyledString());
        row->SetAttribute("inset", "0,0,8,0");
        row->SetAttribute("childpadding", "4");

        auto* name = new ui::CLabelUI;
        name->SetMouseEnabled(false);
        const std::string key = MacroEventNameKey(e);
        ApplyRowStyle(
            name, IsKeyboardEvent(e) ? "macro_label_keyboard_style" : "macro_label_mouse_style");
        name->SetAttribute("textpadding", "3,0,0,0");
        // An event with no name key shows a literal "?" rather than a text key.
        if (key.empty()) {
            name->SetText("?");
        } else {
            name->SetResourceText(true);
            name->SetText(key);
        }
        row->Add(name);

        auto* action = new ui::CLabelUI;
        action->SetMouseEnabled(false);
        action->SetFixedWidth(70);
        // Move events keep the distance in the button field and show it as a number.
        if (IsMoveEvent(e)) {
            ApplyRowStyle(action, "macro_label_text_style");
            action->SetText(std::to_string(e.button));
        } else {
            ApplyRowStyle(action, e.down ? "macro_label_down_style" : "macro_label_up_style");
            action->SetResourceText(true);
            action->SetText(e.down ? "macro_action_down" : "macro_action_up");
        }
        row->Add(action);

        auto* delay = new ui::CEditUI;
        delay->SetName("macro_delay");
        ApplyRowStyle(delay, "macro_label_text_style");
        delay->SetBkColor(0xFF444444);
        delay->SetFixedWidth(80);
        delay->SetFixedHeight(25);
        delay->SetAttribute("padding", "0,2,0,3");
        delay->SetAttribute("borderround", "4,4");
        // Six digits at most; ParseDelayText caps the value when it is read back.
        delay->SetMaxChar(6);
        delay->SetNumberOnly(true);
        delay->SetText(std::to_string(e.delay));
        row->Add(delay);

        // Rows rebuilt during a recording get no mouse input, like the rest of the list.
        if (lockedForRecording_)
            SetMouseTree(row, false);
        list->Add(row);
    }
    list->ReindexItems();
    // The selection is restored; the timer defers EnsureVisible until the new rows have a
    // position.
    if (rows_.Valid(rows_.Selected()))
        list->SelectItem(rows_.Selected(), false, false);
    SetTimer(kMacroScrollTimer, kMacroScrollDelayMs);
}

void CMacroControlUI::PullDelays() {
    auto* list = dynamic_cast<ui::CListUI*>(Item("macro_action_list"));
    if (!list)
        return;
    // Rows and list items are walked together up to the shorter count. The shown text is rewritten
    // to the parsed value, so an empty field turns into "0".
    for (int i = 0; i < list->GetCount() && i < rows_.Count(); ++i) {
        auto* row = dynamic_cast<ui::CContainerUI*>(list->GetItemAt(i));
        ui::CControlUI* edit = row && row->GetCount() > 2 ? row->GetItemAt(2) : nullptr;
        if (!edit)
            continue;
        const uint16_t delay = ParseDelayText(edit->GetText());
        rows_.SetDelay(i, delay);
        if (edit->GetText() != std::to_string(delay))
            edit->SetText(std::to_string(delay));
    }
}

// Returns -1 with no library or no selected macro; the number of rows over the limit when there
// are too many (L + 3 rows gives 3, and nothing is saved); otherwise the library's result, 0 on
// success.
int CMacroControlUI::SaveMacro(bool report) {
    if (!library_)
        return -1;
    PullDelays();
    const int macro = SelectedMacro();
    const std::vector<MacroEvent>& events = rows_.Events();
    if (events.size() > kMaxSavedMacroEvents) {
        // Never more than the rows there are over the limit, never negative.
        if (report)
            ShowCount("macro_rows_over_limit",
                      static_cast<long long>(events.size() - kMaxSavedMacroEvents));
        return static_cast<int>(events.size() - kMaxSavedMacroEvents);
    }
    if (macro < 0)
        return -1;
    const int r = library_->SaveMacro(static_cast<size_t>(macro), events);
    if (r == -2 && report)
        ShowKey("macro_write_failed");
    // The rows' user data is refreshed so it matches the file just written.
    if (r == 0) {
        // The rows now carry what the file holds.
        if (auto* list = dynamic_cast<ui::CListUI*>(Item("macro_action_list")))
            for (int i = 0; i < list->GetCount() && i < rows_.Count(); ++i)
                list->GetItemAt(i)->SetUserData(
                    MacroEventToJson(rows_.Events()[static_cast<size_t>(i)]).toStyledString());
    }
    return r;
}

// With no host the result is 0; it is reported either way.
int CMacroControlUI::SaveToDevice() {
    const int r = host_ ? host_->SaveToDevice() : 0;
    if (services_.reportSaveResult)
        services_.reportSaveResult(r);
    return r;
}

void CMacroControlUI::OnSave() {
    if (recorder_.Recording())
        return;
    SaveMacro(true);
}

// Cancel reloads the selected macro from its file, dropping unsaved edits.
void CMacroControlUI::OnCancel() {
    if (recorder_.Recording())
        return;
    SelectMacro(SelectedMacro());
}

void CMacroControlUI::OnMove(const std::string& button) {
    if (recorder_.Recording())
        return;
    PullDelays();
    auto* list = dynamic_cast<ui::CListUI*>(Item("macro_action_list"));
    // The model takes the list's current selection before moving; only a real move re-renders.
    rows_.Select(list ? list->GetCurSel() : -1);
    bool moved = false;
    if (button == "macro_btn_up")
        moved = rows_.MoveUp();
    else if (button == "macro_btn_down")
        moved = rows_.MoveDown();
    else if (button == "macro_btn_uptop")
        moved = rows_.MoveTop();
    else if (button == "macro_btn_downbottom")
        moved = rows_.MoveBottom();
    if (moved) {
        recorder_.ForgetPrevious();
        RenderRows();
    }
}

void CMacroControlUI::OnDeleteRow() {
    if (recorder_.Recording())
        return;
    PullDelays();
    auto* list = dynamic_cast<ui::CListUI*>(Item("macro_action_list"));
    rows_.Select(list ? list->GetCurSel() : -1);
    if (!rows_.DeleteSelected())
        return;
    recorder_.ForgetPrevious();
    RenderRows();
    // The device gets the macro as it now stands, not the file as it was last saved.
    if (SaveMacro(true) == 0)
        SaveToDevice();
}

// PullDelays is not needed here, since every row is cleared.
void CMacroControlUI::OnDeleteAll() {
    if (recorder_.Recording() || SelectedMacro() < 0)
        return;
    rows_.Clear();
    recorder_.ForgetPrevious();
    RenderRows();
    if (SaveMacro(true) == 0)
        SaveToDevice();
}

// Each inserted row takes fixedDelay_, the last fixed delay read; the file is saved but the device
// is not written.
void CMacroControlUI::InsertMouseRows(const std::vector<size_t>& tableRows) {
    if (SelectedMacro() < 0 || recorder_.Recording())
        return;
    PullDelays();
    auto* list = dynamic_cast<ui::CListUI*>(Item("macro_action_list"));
    rows_.Select(list ? list->GetCurSel() : -1);
    std::vector<MacroEvent> events;
    for (size_t r : tableRows) {
        MacroEvent e = EventOfMouseRow(r);
        e.delay = fixedDelay_;
        events.push_back(e);
    }
    rows_.InsertManual(events);
    recorder_.ForgetPrevious();
    RenderRows();
    SaveMacro(true);
}

void CMacroControlUI::OnInsertMove(const std::string& button) {
    // Each button maps to its mouse-event row and the edit that holds its distance.
    static const std::map<std::string, std::pair<size_t, const char*>> moves = {
        {"macro_inset_moveleftkey_btn", {kMoveLeftRow, "mouse_x_left_edit"}},
        {"macro_inset_moverightkey_btn", {kMoveRightRow, "mouse_x_right_edit"}},
        {"macro_inset_moveupkey_btn", {kMoveUpRow, "mouse_y_up_edit"}},
        {"macro_inset_movedownkey_btn", {kMoveDownRow, "mouse_y_down_edit"}},
    };
    auto it = moves.find(button);
    if (it == moves.end() || SelectedMacro() < 0 || recorder_.Recording())
        return;
    ui::CControlUI* edit = Item(it->second.second);
    // A distance is one byte on the device: a larger number is clamped to 255 (never wrapped),
    // as every other numeric field is, and the field shows what is stored.
    const std::string text = edit ? edit->GetText() : std::string();
    const uint8_t distance = ParseMoveDistance(text);
    // The field is rewritten only when clamping changed the value; typing "255" leaves it alone,
    // while "300" becomes "255".
    if (edit && distance == kMaxMoveDistance && text != std::to_string(kMaxMoveDistance))
        edit->SetText(std::to_string(kMaxMoveDistance));
    PullDelays();
    auto* list = dynamic_cast<ui::CListUI*>(Item("macro_action_list"));
    rows_.Select(list ? list->GetCurSel() : -1);
    MacroEvent e = EventOfMouseRow(it->second.first);
    e.button = static_cast<uint8_t>(distance & 0xFF);
    e.delay = fixedDelay_;
    rows_.InsertManual({e});
    recorder_.ForgetPrevious();
    RenderRows();
    SaveMacro(true);
}

void CMacroControlUI::OnDelayEdited(ui::CControlUI* edit) {
    if (!edit || recorder_.Recording())
        return;
    // A delay edit saves the file only; the device is not written.
    SaveMacro(true);
}

// --- row menu -----------------------------------------------------------------------------

void CMacroControlUI::OnRowMenu(ui::CControlUI* sender, int x, int y) {
    // Walks up from the clicked part to its row and selects that row before the menu opens, so the
    // chosen command acts on it.
    if (recorder_.Recording() || SelectedMacro() < 0)
        return;
    ui::CControlUI* row = sender;
    while (row && row->GetName() != "macro_action")
        row = row->GetParent();
    auto* list = dynamic_cast<ui::CListUI*>(Item("macro_action_list"));
    if (!row || !list)
        return;
    const int index = list->GetItemIndex(row);
    if (index < 0)
        return;
    list->SelectItem(index, false, false);
    rows_.Select(index);
    // Any menu already open is closed first, so only one stays tracked.
    if (menuWindow_ && ui::IsWindow(menuWindow_))
        if (auto* open = ui::WindowFromHandle(menuWindow_))
            open->Close(ui::IDCANCEL);
    menuWindow_ = 0;
    ui::CPaintManagerUI* pm = GetManager();
    if (!pm)
        return;
    const ui::CWindowWnd* w = ui::WindowFromHandle(pm->GetPaintWindow());
    // x and y are added to the window's origin to place the menu.
    const ui::Rect wr = w ? w->GetWindowRect() : ui::Rect{};
    auto* menu = new ui::CMenuWnd;
    // menuWindow_ is set only when Init succeeds.
    if (menu->Init(kMenuLayout, {wr.left + x, wr.top + y}, pm))
        menuWindow_ = menu->GetHWND();
}

// Returns false for names it does not know. The "record_time" entries use the fixed delay when the
// checkbox is ticked.
bool CMacroControlUI::OnMenuCommand(const std::string& name) {
    menuWindow_ = 0;
    const bool fixedChecked = FixedDelayChecked();
    struct Rec {
        const char* name;
        int mode;
        DelayMode delay;
    };
    const Rec records[] = {
        {"redio_previous_record_time", kCaptureMacroPrevious,
         fixedChecked ? DelayMode::Fixed : DelayMode::Measured},
        {"redio_previous_constant_time", kCaptureMacroPrevious, DelayMode::Fixed},
        {"redio_previous_ignore_time", kCaptureMacroPrevious, DelayMode::None},
        {"redio_later_record_time", kCaptureMacroLater,
         fixedChecked ? DelayMode::Fixed : DelayMode::Measured},
        {"redio_later_constant_time", kCaptureMacroLater, DelayMode::Fixed},
        {"redio_later_ignore_time", kCaptureMacroLater, DelayMode::None},
        {"macro_action_edit", kCaptureMacroSingle, DelayMode::None},
    };
    for (const Rec& r : records)
        if (name == r.name) {
            StartRecording(r.mode, r.delay);
            return true;
        }
    for (const MouseMenuItem& item : MouseMenuItems())
        if (name == item.name) {
            InsertMouseRows(item.rows);
            return true;
        }
    return false;
}

// --- recording ----------------------------------------------------------------------------

bool CMacroControlUI::FixedDelayChecked() const {
    auto* check = dynamic_cast<ui::COptionUI*>(Item("macro_check_time"));
    return check && check->IsSelected();
}

// Without the edit the last value is kept; with it, the edit is rewritten to the parsed value.
uint16_t CMacroControlUI::ReadFixedDelay() {
    ui::CControlUI* edit = Item("macro_fixed_time_edit");
    if (!edit)
        return fixedDelay_;
    const uint16_t v = ParseDelayText(edit->GetText());
    edit->SetText(std::to_string(v));
    return v;
}

void CMacroControlUI::LockForRecording(bool lock) {
    lockedForRecording_ = lock;
    SetMouseTree(Item("macro_name_tab"), !lock);
    SetMouseTree(Item("macro_action_list"), !lock);
    for (const char* n :
         {"macro_tab_macroaction_edit", "macro_tab_state", "macro_tab_macrodelay_edit"})
        if (ui::CControlUI* c = Item(n))
            c->SetEnabled(!lock);
    if (ui::CControlUI* c = Item("macro_btn_starredio"))
        c->SetVisible(!lock);
    if (ui::CControlUI* c = Item("macro_btn_stopredio"))
        c->SetVisible(lock);
    // While recording, the row operations give way to what the recording listens to.
    if (ui::CControlUI* c = Item("macro_row_ops"))
        c->SetVisible(!lock);
    if (ui::CControlUI* hint = Item("macro_record_hint")) {
        // The hint key depends on the ownWindowsOnly service; a missing service counts as false.
        const bool ownOnly = services_.ownWindowsOnly && services_.ownWindowsOnly();
        hint->SetText(ownOnly ? "macro_record_hint_own" : "macro_record_hint");
        hint->SetVisible(lock);
    }
}

// Typed delays and the selection are taken first, then the recorder is started and the panel
// locked. If the capture cannot be installed, both are undone.
void CMacroControlUI::StartRecording(int captureMode, DelayMode delayMode) {
    if (recorder_.Recording() || !library_)
        return;
    PullDelays();
    auto* list = dynamic_cast<ui::CListUI*>(Item("macro_action_list"));
    rows_.Select(list ? list->GetCurSel() : -1);
    // Recording relative to a row needs a row.
    if (captureMode != kCaptureMacro && !rows_.Valid(rows_.Selected()))
        return;
    if (delayMode == DelayMode::Fixed)
        fixedDelay_ = ReadFixedDelay();
    recorder_.Start(captureMode, delayMode, fixedDelay_);
    LockForRecording(true);
    if (!services_.installCapture || !services_.installCapture(captureMode)) {
        recorder_.Stop();
        LockForRecording(false);
    }
}

void CMacroControlUI::StartRecordingFromButton() {
    StartRecording(kCaptureMacro, FixedDelayChecked() ? DelayMode::Fixed : DelayMode::Measured);
}

// After stopping and unhooking, the rows are rendered and saved; the device is written only when
// asked.
void CMacroControlUI::StopRecording(bool toDevice) {
    if (!recorder_.Recording())
        return;
    recorder_.Stop();
    LockForRecording(false);
    if (services_.uninstallCapture)
        services_.uninstallCapture();
    RenderRows();
    SaveMacro(true);
    if (toDevice)
        SaveToDevice();
}

void CMacroControlUI::OnHookKey(uint32_t message, const HookKeyRecord& record) {
    // Typed delays are pulled first, so a re-render does not lose them.
    PullDelays();
    if (recorder_.RecordKey(message, record))
        RenderRows();
}

void CMacroControlUI::OnHookButton(uint32_t message, const HookMouseRecord& record) {
    bool onStop = false;
    // The stop button's client rectangle is shifted by the window origin to screen coordinates, so
    // a click on it reaches the recorder as onStop.
    if (ui::CControlUI* stop = Item("macro_btn_stopredio"); stop && GetManager()) {
        const ui::CWindowWnd* w = ui::WindowFromHandle(GetManager()->GetPaintWindow());
        const ui::Rect wr = w ? w->GetWindowRect() : ui::Rect{};
        ui::Rect r = stop->GetPos();
        r.left += wr.left;
        r.right += wr.left;
        r.top += wr.top;
        r.bottom += wr.top;
        onStop = stop->IsVisible() && r.Contains({record.x, record.y});
    }
    PullDelays();
    if (recorder_.RecordButton(message, record, onStop))
        RenderRows();
}

// --- messages -----------------------------------------------------------------------------

void CMacroControlUI::ShowKey(const std::string& key) {
    // The key itself is passed with the second flag set; ShowCount and ReportSetAside pass text
    // already looked up, with that flag clear.
    if (services_.message)
        services_.message(key, true, false);
}

// A negative count is shown as 0.
void CMacroControlUI::ShowCount(const std::string& key, long long n) {
    const std::string text = ui::CResourceManager::GetInstance().GetText(key).value_or(key);
    if (services_.message)
        services_.message(FillNumber(text, std::max(0LL, n)), false, false);
}

bool CMacroControlUI::Ask(const std::string& key) {
    // With no message service the answer is no, so confirmed actions such as delete do not go
    // ahead.
    return services_.message && services_.message(key, true, true);
}

// --- lookup -------------------------------------------------------------------------------

CMacroControlUI* FindMacroControl(ui::CControlUI* page) {
    // Searches down from the page; MacroControlOf below searches up from a control.
    if (!page)
        return nullptr;
    ui::CControlUI* found = page->FindFirst(
        [](ui::CControlUI* c) { return c->GetInterface("MacroControl") != nullptr; });
    return found ? static_cast<CMacroControlUI*>(found->GetInterface("MacroControl")) : nullptr;
}

CMacroControlUI* MacroControlOf(ui::CControlUI* control) {
    for (ui::CControlUI* c = control; c; c = c->GetParent())
        if (void* p = c->GetInterface("MacroControl"))
            return static_cast<CMacroControlUI*>(p);
    return nullptr;
}

}  // namespace dravik
