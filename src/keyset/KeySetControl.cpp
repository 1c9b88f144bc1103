/*
 * Implements the key-assignment editor: it shows one key record's function on tabbed pages, reads
 * those pages back into the record, and reports through the host callbacks. Bind runs once with
 * the device kind and macro names. Load then takes a chosen key, and Show picks the function kind
 * and fills in the controls. OnNotify and Capture respond to the user by calling Apply, which runs
 * Build and hands the record to host_.apply. loaded_ gates every edit. record_ holds the key's
 * factory and current halves, and Build changes current in place, so fields a page does not set
 * keep their earlier values.
 */
#include "keyset/KeySetControl.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "keys/KeyTables.h"
#include "ui/BasicControls.h"
#include "ui/ListControls.h"
#include "ui/NumberedName.h"
#include "ui/PaintManager.h"
#include "ui/ResourceManager.h"

namespace dravik {
namespace {

constexpr const char* kLayout = "keyset_layout";
constexpr const char* kNoKeyHint = "keyset_no_key_hint";
constexpr const char* kKeyName = "keyset_key_name";
constexpr const char* kFunctionCombo = "keyset_function_combo";
constexpr const char* kTabs = "function_switch_tablayout";
constexpr const char* kKeyEdit = "keyset_keyboard_text_edit";
// Prefix of the modifier options, with the index 0 to 4 appended. Build reads option 0 as no
// modifier and option n ≥ 1 as bit 1 << (n - 1); for example, option 3 gives 0x04.
constexpr const char* kModifierOption = "key_ComBox_check_";
constexpr const char* kMacroCombo = "keyset_macro_combo";
constexpr const char* kRepeatCombo = "keyset_macro_over_combo";
constexpr const char* kCycleLayout = "keyset_macro_cycle_layout";
constexpr const char* kCycleEdit = "keyset_macro_cycle_edit";
constexpr const char* kKeyList = "keyset_key_list";
constexpr int kModifierOptions = 5;

// Combos whose choice is applied at once.
constexpr const char* kApplyCombos[] = {"keyset_mousekey_combo",
                                        "keyset_mouseswing_combo",
                                        "keyset_mousewheel_combo",
                                        "keyset_mousedpi_combo",
                                        "keyset_media_combo",
                                        "keyset_system_combo",
                                        kMacroCombo,
                                        "keyset_gunkey_combo",
                                        "keyset_combokey_combo"};

// Returns the resource text for the key, or the key itself when the resource manager has none.
std::string Text(std::string_view key) {
    const std::string k(key);
    return ui::CResourceManager::GetInstance().GetText(k).value_or(k);
}

// Control names are compared without regard to case throughout, using POSIX strcasecmp.
bool Is(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// The first row of a table carrying exactly this function.
int RowOf(const KeyCodeTable& table, uint8_t type, uint8_t a, uint8_t b) {
    // Unlike the lookups in key naming, a row must match the type as well as both parameters; -1
    // means no row.
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].type == type && table[i].param1 == a && table[i].param2 == b)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

// The static list is built on the first call. ReadEdit uses these maxima, and edits not listed
// here fall back to 255.
const std::vector<KeySetEditLimit>& KeySetEditLimits() {
    // Tilt and wheel: count 7 bits, delay and speed one nibble each; fire and the macro repeat
    // count one byte each.
    static const std::vector<KeySetEditLimit> limits = {{"keyset_mouseswing_num_edit", 127},
                                                        {"keyset_mouseswing_delay_edit", 15},
                                                        {"keyset_mouseswing_speed_edit", 15},
                                                        {"keyset_mousewheel_num_edit", 127},
                                                        {"keyset_mousewheel_delay_edit", 15},
                                                        {"keyset_mousewheel_speed_edit", 15},
                                                        {"keyset_mousefire_interval_edit", 255},
                                                        {"keyset_mousefire_num_edit", 255},
                                                        {kCycleEdit, 255}};
    return limits;
}

// Any character that is not a digit, including a sign or a space, makes the result 0, and empty
// text gives 0 as well. Examples: "300" with a max of 255 gives 255, "007" gives 7 and "12a" gives
// 0. Capping at 100000 keeps value * 10 well inside int.
int ClampedEditNumber(const std::string& text, int max) {
    int value = 0;
    for (char ch : text) {
        if (!std::isdigit(static_cast<unsigned char>(ch)))
            return 0;
        value = std::min(value * 10 + (ch - '0'), 100000);  // saturates, never overflows
    }
    return std::clamp(value, 0, max);
}

// When the page has a manager, the editor is looked up under the name "KeySetControlItem";
// otherwise the page's tree is searched for the first control of this class. Either way the result
// is nullptr when nothing is found.
CKeySetControlUI* FindKeySetControl(ui::CControlUI* page) {
    if (!page)
        return nullptr;
    if (page->GetManager())
        return dynamic_cast<CKeySetControlUI*>(
            page->GetManager()->FindSubControlByName(page, "KeySetControlItem"));
    return dynamic_cast<CKeySetControlUI*>(page->FindFirst(
        [](ui::CControlUI* c) { return dynamic_cast<CKeySetControlUI*>(c) != nullptr; }));
}

void* CKeySetControlUI::GetInterface(const std::string& name) {
    if (name == "KeySetControl")
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

// Returns the first descendant whose name matches without regard to case, never the editor itself.
// Each call walks the tree again, because nothing is cached. The const_cast lets const members use
// FindFirst.
ui::CControlUI* CKeySetControlUI::Item(const std::string& name) const {
    auto* self = const_cast<CKeySetControlUI*>(this);
    return self->FindFirst(
        [&](ui::CControlUI* c) { return c != self && Is(c->GetName(), name.c_str()); });
}

// Gives -1 both for a missing combo and for a combo with nothing selected.
int CKeySetControlUI::ComboIndex(const char* name) const {
    auto* combo = dynamic_cast<ui::CComboUI*>(Item(name));
    return combo ? combo->GetCurSel() : -1;
}

void CKeySetControlUI::SelectCombo(const char* name, int index) {
    // An index past the last item becomes -1, which clears the selection; a negative index passes
    // through as it is.
    if (auto* combo = dynamic_cast<ui::CComboUI*>(Item(name)))
        combo->SelectItem(index < combo->GetCount() ? index : -1, false, false);
}

// The kind is the selected item's user data read as a number, capped at 1000. It is -1 when
// nothing is selected, and 0 when the user data is not all digits.
int CKeySetControlUI::SelectedKind() const {
    auto* combo = dynamic_cast<ui::CComboUI*>(Item(kFunctionCombo));
    if (!combo || combo->GetCurSel() < 0)
        return -1;
    const ui::CControlUI* item = combo->GetItemAt(combo->GetCurSel());
    return item ? ClampedEditNumber(item->GetUserData(), 1000) : -1;
}

// The tab index is the kind number itself, so the tabs must sit in the same order as the kind
// values.
void CKeySetControlUI::SwitchPage(int kind) {
    if (auto* tabs = dynamic_cast<ui::CTabLayoutUI*>(Item(kTabs)))
        tabs->SelectItem(kind);
}

void CKeySetControlUI::SetEditNumber(const char* name, int value) {
    if (ui::CControlUI* edit = Item(name)) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        edit->SetText(text);
    }
}

// Returns 0 when the edit is missing. Examples: "20" in a speed edit (max 15) gives 15 and the
// edit is rewritten to "15"; "abc" gives 0 and the edit shows "0"; "007" gives 7 and the edit
// shows "7".
int CKeySetControlUI::ReadEdit(const char* name) {
    ui::CControlUI* edit = Item(name);
    if (!edit)
        return 0;
    int max = 255;
    for (const KeySetEditLimit& l : KeySetEditLimits())
        if (Is(name, l.edit))
            max = l.max;
    const int value = ClampedEditNumber(edit->GetText(), max);
    // The edit shows what is stored: a value cut to its field is rewritten, never masked.
    if (edit->GetText() != std::to_string(value))
        SetEditNumber(name, value);
    return value;
}

// --- binding and loading ------------------------------------------------------------------

void CKeySetControlUI::Bind(int deviceKind, const std::vector<std::string>& macroNames) {
    deviceKind_ = deviceKind;
    // Option groups are window-wide and every page holds an editor of this layout: the modifier
    // group becomes this editor's own.
    const std::string group =
        "keyset_modifier_" + std::to_string(reinterpret_cast<uintptr_t>(this));
    for (int i = 0; i < kModifierOptions; ++i)
        if (auto* option = dynamic_cast<ui::COptionUI*>(
                Item(std::string(kModifierOption) + std::to_string(i))))
            option->SetGroup(group);
    // DPI and recoil items are hidden for the keyboard device. Show looks only at visible items,
    // so a keyboard key holding one of these functions finds no item there and hides the layout.
    if (auto* combo = dynamic_cast<ui::CComboUI*>(Item(kFunctionCombo))) {
        for (int i = 0; i < combo->GetCount(); ++i) {
            ui::CControlUI* item = combo->GetItemAt(i);
            const int kind = ClampedEditNumber(item->GetUserData(), 1000);
            const bool mouseOnly = kind == kFunctionDpi || kind == kFunctionRecoil;
            item->SetVisible(!(mouseOnly && deviceKind == kKeySetKeyboardPage));
        }
    }
    // A page chosen for the first time builds its first entry rather than nothing.
    for (const char* name : kApplyCombos)
        if (name != std::string(kMacroCombo) && ComboIndex(name) < 0)
            SelectCombo(name, 0);
    if (ComboIndex(kRepeatCombo) < 0)
        SelectCombo(kRepeatCombo, 0);
    // The macro names are set before Unload, so the editor ends with no key loaded, in the saved
    // state.
    SetMacroNames(macroNames);
    Unload();
    MarkSaved();
}

void CKeySetControlUI::Unload() {
    // With loaded_ false, OnNotify, Apply and Capture make no changes to the record.
    loaded_ = false;
    if (ui::CControlUI* layout = Item(kLayout))
        layout->SetVisible(false);
    if (ui::CControlUI* hint = Item(kNoKeyHint))
        hint->SetVisible(true);
    if (ui::CControlUI* title = Item(kKeyName)) {
        // The title goes back to being a resource key rather than literal text.
        title->SetResourceText(true);
        title->SetText("keyset_title");
    }
}

void CKeySetControlUI::Load(const KeyRecord& record, const std::string& keyName) {
    record_ = record;
    loaded_ = true;
    if (ui::CControlUI* hint = Item(kNoKeyHint))
        hint->SetVisible(false);
    // An empty key name leaves the title as it was.
    if (ui::CControlUI* title = Item(kKeyName); title && !keyName.empty()) {
        title->SetResourceText(false);
        title->SetText(keyName);
    }
    Show(record_.current);
}

bool CKeySetControlUI::Show(const KeyHalf& half) {
    const uint8_t t = half.type, a = half.param1, b = half.param2;
    int kind = -1;
    // The repeat count is hidden first; only a count-repeated macro turns it on again.
    ShowMacroRepeat(false);  // only a macro repeated a number of times shows its count
    // A function equal to the factory's is shown as the default kind, even if it is, say, a mouse
    // button.
    if (t == KF_NONE || half.Function() == record_.factory.Function()) {
        kind = kFunctionDefault;
    } else {
        switch (t) {
            case KF_MOUSE_BUTTON:
                kind = kFunctionMouseButton;
                // When no row matches, the combo keeps its previous choice.
                if (const int row = RowOf(MouseButtonTable(), t, a, b); row >= 0)
                    SelectCombo("keyset_mousekey_combo", row);
                break;
            case KF_HSCROLL:
                kind = kFunctionTilt;
                // The first parameter packs the delay in its high nibble and the speed in its low
                // nibble; the second holds the count in its low 7 bits and the direction in its
                // top bit. Example: a = 0x35 and b = 0x8A show delay 3, speed 5, count 10 and
                // combo entry 1.
                SetEditNumber("keyset_mouseswing_delay_edit", a >> 4);
                SetEditNumber("keyset_mouseswing_speed_edit", a & 0x0F);
                SetEditNumber("keyset_mouseswing_num_edit", b & 0x7F);
                SelectCombo("keyset_mouseswing_combo", (b & 0x80) ? 1 : 0);
                break;
            case KF_WHEEL:
                kind = kFunctionWheel;
                SetEditNumber("keyset_mousewheel_delay_edit", a >> 4);
                SetEditNumber("keyset_mousewheel_speed_edit", a & 0x0F);
                // Unlike tilt, the wheel count comes from WheelOrTiltCount rather than from b &
                // 0x7F.
                SetEditNumber("keyset_mousewheel_num_edit",
                              static_cast<int>(WheelOrTiltCount(half.Function())));
                SelectCombo("keyset_mousewheel_combo", (b & 0x80) ? 1 : 0);
                break;
            case KF_DPI:
                kind = kFunctionDpi;
                if (const int row = RowOf(DpiFunctionTable(), t, a, b); row >= 0)
                    SelectCombo("keyset_mousedpi_combo", row);
                break;
            case KF_FIRE:
                kind = kFunctionFire;
                SetEditNumber("keyset_mousefire_interval_edit", a);
                SetEditNumber("keyset_mousefire_num_edit", b);
                break;
            case KF_KEYBOARD: {
                const KeyCodeTable& keys = KeyboardKeyTable();
                ui::CControlUI* edit = Item(kKeyEdit);
                // A plain key looks for the first row, of any type, with first parameter 0 and
                // this key code. If there is none, the edit and options are cleared and both
                // parameters of record_.current are zeroed. The host learns of this only on the
                // next Apply.
                if (a == 0) {
                    kind = kFunctionKeyboard;
                    int found = -1;
                    for (size_t i = 0; i < keys.size() && found < 0; ++i)
                        if (keys[i].param1 == 0 && keys[i].param2 == b)
                            found = static_cast<int>(i);
                    if (found >= 0) {
                        SelectModifierOption(0);
                        if (edit)
                            edit->SetText(Text(keys.NameAt(static_cast<size_t>(found))));
                    } else {
                        SelectModifierOption(-1);
                        if (edit)
                            edit->SetText("");
                        record_.current.param1 = record_.current.param2 = 0;
                    }
                } else if (a <= 8) {
                    kind = kFunctionKeyboard;
                    int option = 0;
                    for (int r = 0; r < 4; ++r)
                        if (keys[r].type == KF_KEYBOARD && keys[r].param1 == a &&
                            keys[r].param2 == 0)
                            option = r + 1;
                    SelectModifierOption(option);
                    for (size_t i = 8; i < keys.size(); ++i) {
                        if (keys[i].type == KF_KEYBOARD && keys[i].param1 == 0 &&
                            keys[i].param2 == b) {
                            if (edit)
                                edit->SetText(Text(keys.NameAt(i)));
                            break;
                        }
                    }
                } else {
                    // A first parameter above 8 is shown as a shortcut combination.
                    kind = kFunctionShortcut;
                    if (const int row = RowOf(ShortcutComboTable(), t, a, b); row >= 0)
                        SelectCombo("keyset_combokey_combo", row);
                }
                break;
            }
            case KF_CONSUMER:
                kind = kFunctionMedia;
                if (const int row = RowOf(MediaKeyTable(), t, a, b); row >= 0)
                    SelectCombo("keyset_media_combo", row);
                break;
            case KF_SYSTEM:
                kind = kFunctionSystem;
                if (const int row = RowOf(SystemKeyTable(), t, a, b); row >= 0)
                    SelectCombo("keyset_system_combo", row);
                break;
            case KF_MACRO_MODE:
                kind = kFunctionMacro;
                // A macro number at or beyond the library names no macro.
                if (a >= macroNames_.size()) {
                    SelectCombo(kMacroCombo, -1);
                    SelectCombo(kRepeatCombo, -1);
                } else {
                    SelectCombo(kMacroCombo, a);
                    // Repeat values at or beyond the by-count entry are not valid for this type,
                    // so the repeat combo is cleared.
                    SelectCombo(kRepeatCombo, b < kMacroRepeatByCount ? b : -1);
                }
                ShowMacroRepeat(false);
                break;
            case KF_MACRO_COUNT:
                kind = kFunctionMacro;
                // The repeat combo is forced to its by-count entry, and the count row is shown
                // only when the macro exists.
                SelectCombo(kMacroCombo, a < macroNames_.size() ? a : -1);
                SetEditNumber(kCycleEdit, b);
                SelectCombo(kRepeatCombo, kMacroRepeatByCount);
                ShowMacroRepeat(a < macroNames_.size());
                break;
            case KF_RECOIL:
                kind = kFunctionRecoil;
                // Only recoil slots 0 to 3 are selected; any other slot clears the combo.
                SelectCombo("keyset_gunkey_combo", a < 4 ? a : -1);
                break;
            case 0xB0:
                kind = kFunctionShortcut;
                break;
            default:
                break;
        }
    }
    auto* combo = dynamic_cast<ui::CComboUI*>(Item(kFunctionCombo));
    int item = -1;
    // Takes the first visible item whose user data equals the kind, so hidden items are never
    // chosen.
    for (int i = 0; combo && kind >= 0 && i < combo->GetCount() && item < 0; ++i) {
        ui::CControlUI* c = combo->GetItemAt(i);
        if (c->IsVisible() && ClampedEditNumber(c->GetUserData(), 1000) == kind)
            item = i;
    }
    ui::CControlUI* layout = Item(kLayout);
    if (item < 0) {
        if (layout)
            layout->SetVisible(false);
        return false;
    }
    if (layout)
        layout->SetVisible(true);
    // Here combo cannot be null, because item is non-negative only when the loop found one.
    combo->SelectItem(item, false, false);
    SwitchPage(kind);
    ShowNoMacroHint();
    return true;
}

// --- building -----------------------------------------------------------------------------

KeyRecord CKeySetControlUI::Build() {
    // Build changes record_.current in place and returns a copy of the whole record. A page whose
    // choice is missing or out of range leaves current as it was.
    KeyHalf& c = record_.current;
    auto fromTable = [&](const KeyCodeTable& table, const char* combo) {
        const int row = ComboIndex(combo);
        if (row >= 0 && static_cast<size_t>(row) < table.size())
            c.SetFunction(table[static_cast<size_t>(row)].Function());
    };
    switch (SelectedKind()) {
        case kFunctionDefault:
            // The default kind copies the whole factory half, not only its function.
            c = record_.factory;
            break;
        case kFunctionMouseButton:
            fromTable(MouseButtonTable(), "keyset_mousekey_combo");
            break;
        case kFunctionTilt:
            // The direction comes from combo entry 1. ReadEdit clamps each edit and rewrites any
            // edit whose text differs.
            c.SetFunction(MakeTiltFunction(ComboIndex("keyset_mouseswing_combo") == 1,
                                           ReadEdit("keyset_mouseswing_delay_edit"),
                                           ReadEdit("keyset_mouseswing_speed_edit"),
                                           ReadEdit("keyset_mouseswing_num_edit")));
            break;
        case kFunctionWheel:
            c.SetFunction(MakeWheelFunction(ComboIndex("keyset_mousewheel_combo") == 1,
                                            ReadEdit("keyset_mousewheel_delay_edit"),
                                            ReadEdit("keyset_mousewheel_speed_edit"),
                                            ReadEdit("keyset_mousewheel_num_edit")));
            break;
        case kFunctionDpi:
            fromTable(DpiFunctionTable(), "keyset_mousedpi_combo");
            break;
        case kFunctionFire:
            c.SetFunction({KF_FIRE,
                           static_cast<uint8_t>(ReadEdit("keyset_mousefire_interval_edit")),
                           static_cast<uint8_t>(ReadEdit("keyset_mousefire_num_edit"))});
            break;
        case kFunctionKeyboard: {
            const int option = SelectedModifierOption();
            // The key code is kept from current, where Capture or Show put it, and an empty edit
            // clears it. Example: option 2 with a key gives first parameter 0x02.
            const uint8_t modifier = option <= 0 ? 0 : static_cast<uint8_t>(1u << (option - 1));
            const ui::CControlUI* edit = Item(kKeyEdit);
            const bool empty = !edit || edit->GetText().empty();
            c.SetFunction({KF_KEYBOARD, modifier, empty ? uint8_t{0} : c.param2});
            break;
        }
        case kFunctionMedia:
            fromTable(MediaKeyTable(), "keyset_media_combo");
            break;
        case kFunctionSystem:
            fromTable(SystemKeyTable(), "keyset_system_combo");
            break;
        case kFunctionMacro: {
            const int macro = ComboIndex(kMacroCombo);
            if (macro < 0 || macroNames_.empty() ||
                static_cast<size_t>(macro) >= macroNames_.size())
                break;  // no macro chosen: the key keeps what it had
            const int repeat = ComboIndex(kRepeatCombo);
            if (repeat == kMacroRepeatByCount)
                c.SetFunction({KF_MACRO_COUNT, static_cast<uint8_t>(macro),
                               static_cast<uint8_t>(ReadEdit(kCycleEdit))});
            else
                c.SetFunction({KF_MACRO_MODE, static_cast<uint8_t>(macro),
                               static_cast<uint8_t>(std::max(repeat, 0))});
            break;
        }
        case kFunctionRecoil:
            c.SetFunction({KF_RECOIL,
                           static_cast<uint8_t>(std::max(ComboIndex("keyset_gunkey_combo"), 0)),
                           0});
            break;
        case kFunctionShortcut:
            fromTable(ShortcutComboTable(), "keyset_combokey_combo");
            break;
        default:
            // Unknown kinds, including -1 when nothing is selected, reset the key to its factory
            // half.
            c = record_.factory;
            break;
    }
    return record_;
}

void CKeySetControlUI::Apply() {
    // Without a loaded key nothing happens. The host callback is optional, but MarkChanged runs
    // whether or not the callback is set.
    if (!loaded_)
        return;
    const KeyRecord record = Build();
    if (host_.apply)
        host_.apply(record);
    MarkChanged();
}

// --- macro list ---------------------------------------------------------------------------

void CKeySetControlUI::SetMacroNames(const std::vector<std::string>& names) {
    macroNames_ = names;
    if (auto* combo = dynamic_cast<ui::CComboUI*>(Item(kMacroCombo))) {
        // The combo is rebuilt from scratch and left with no macro selected, so callers that want
        // a selection must set it again.
        combo->SelectItem(-1, false, false);
        combo->RemoveAll();
        for (const std::string& name : names) {
            auto* item = new ui::CListLabelElementUI;
            item->SetAttribute("height", "30");
            item->SetAttribute("textcolor", "#FFE8EAED");
            item->SetAttribute("textpadding", "10,0,10,0");
            item->SetAttribute("valign", "center");
            item->SetText(name);
            combo->Add(item);
        }
        combo->ReindexItems();
    }
    ShowNoMacroHint();
}

void CKeySetControlUI::AddMacroName(const std::string& name) {
    std::vector<std::string> names = macroNames_;
    // Read before the rebuild, because SetMacroNames clears the selection.
    const int selected = ComboIndex(kMacroCombo);
    names.push_back(name);
    SetMacroNames(names);
    SelectCombo(kMacroCombo, selected);
    if (host_.macroListChanged)
        host_.macroListChanged();
}

void CKeySetControlUI::RemoveMacroAt(int index) {
    if (index < 0 || static_cast<size_t>(index) >= macroNames_.size())
        return;
    std::vector<std::string> names = macroNames_;
    int selected = ComboIndex(kMacroCombo);
    names.erase(names.begin() + index);
    // The chosen macro keeps its name: later ones move up, the removed one is no longer chosen.
    selected = selected == index ? -1 : selected > index ? selected - 1 : selected;
    SetMacroNames(names);
    SelectCombo(kMacroCombo, selected);
    if (host_.macroListChanged)
        host_.macroListChanged();
}

void CKeySetControlUI::RenameMacroAt(int index, const std::string& name) {
    if (index < 0 || static_cast<size_t>(index) >= macroNames_.size())
        return;
    // Renaming changes the item text in place without a rebuild, so the selection stays. This
    // relies on combo items sitting in the same order as macroNames_.
    macroNames_[static_cast<size_t>(index)] = name;
    if (auto* combo = dynamic_cast<ui::CComboUI*>(Item(kMacroCombo)))
        if (ui::CControlUI* item = combo->GetItemAt(index))
            item->SetText(name);
    if (host_.macroListChanged)
        host_.macroListChanged();
}

void CKeySetControlUI::ShowNoMacroHint() {
    if (ui::CControlUI* hint = Item("keyset_macro_none_hint"))
        hint->SetVisible(macroNames_.empty());
}

void CKeySetControlUI::ShowMacroRepeat(bool byCount) {
    if (ui::CControlUI* layout = Item(kCycleLayout))
        layout->SetVisible(byCount);
}

bool CKeySetControlUI::SaveToDevice() {
    // Returns false when the host gave no save callback.
    if (!host_.saveToDevice)
        return false;
    host_.saveToDevice();
    return true;
}

// --- modifier options and buttons ---------------------------------------------------------

void CKeySetControlUI::SelectModifierOption(int n) {
    for (int i = 0; i < kModifierOptions; ++i) {
        auto* option =
            dynamic_cast<ui::COptionUI*>(Item(std::string(kModifierOption) + std::to_string(i)));
        // Only options whose state differs are touched. An n outside 0 to 4, such as -1, deselects
        // them all.
        if (option && option->IsSelected() != (i == n))
            option->Selected(i == n, false);
    }
}

int CKeySetControlUI::SelectedModifierOption() const {
    for (int i = 0; i < kModifierOptions; ++i) {
        auto* option =
            dynamic_cast<ui::COptionUI*>(Item(std::string(kModifierOption) + std::to_string(i)));
        if (option && option->IsSelected())
            return i;
    }
    // No option selected.
    return -1;
}

void CKeySetControlUI::EnableSaveButtons(bool on) {
    // changed_ also feeds ShowSaveToDevice.
    changed_ = on;
    for (const char* name : {"key_butt_keysave", "key_butt_keycancel"})
        if (ui::CControlUI* b = Item(name))
            b->SetEnabled(on);
    ShowSaveToDevice();
}

void CKeySetControlUI::ShowSaving(bool on) {
    saving_ = on;
    ShowSaveToDevice();
}

void CKeySetControlUI::ShowSaveToDevice() {
    ui::CControlUI* save = Item("key_butt_prosave");
    if (!save)
        return;
    // Save to device is enabled only when there are changes and no save is running.
    const bool enabled = changed_ && !saving_;
    save->SetEnabled(enabled);
    save->SetText(saving_ ? "keyset_saving" : "keyset_prosave_btn");
    // The accent marks save to device only while there is something to save.
    save->SetAttribute("bkcolor", enabled ? "#FF3D7BD9" : "#FF2A2E36");
}

// --- key list -----------------------------------------------------------------------------

void CKeySetControlUI::ShowKeyList(const std::vector<KeyListRow>& rows, int selected) {
    auto* list = dynamic_cast<ui::CListUI*>(Item(kKeyList));
    if (!list)
        return;
    // Rows are rebuilt only when the count differs; otherwise the existing rows are reused and
    // only their texts and colours change. Each row is a container holding a vertical column with
    // the key label above the function label.
    if (list->GetCount() != static_cast<int>(rows.size())) {
        list->SelectItem(-1, false, false);
        list->RemoveAll();
        for (size_t i = 0; i < rows.size(); ++i) {
            auto* row = new ui::CListContainerElementUI;
            row->SetAttribute("height", "44");
            row->SetAttribute("inset", "8,3,8,3");
            row->SetAttribute("borderround", "4,4");
            auto* column = new ui::CVerticalLayoutUI;
            auto* key = new ui::CLabelUI;
            key->SetAttribute("height", "16");
            key->SetAttribute("font", "8");
            key->SetAttribute("textcolor", "#FFB0B4BA");
            auto* function = new ui::CLabelUI;
            function->SetAttribute("height", "22");
            column->Add(key);
            column->Add(function);
            row->Add(column);
            list->Add(row);
        }
        list->ReindexItems();
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* row = dynamic_cast<ui::CContainerUI*>(list->GetItemAt(static_cast<int>(i)));
        auto* column = row ? dynamic_cast<ui::CContainerUI*>(row->GetItemAt(0)) : nullptr;
        // Rows not in the expected shape are skipped.
        if (!column || column->GetCount() < 2)
            continue;
        column->GetItemAt(0)->SetText(rows[i].key);
        ui::CControlUI* function = column->GetItemAt(1);
        function->SetText(rows[i].function);
        // Keys that do something else than out of the factory stand out in the accent colour.
        function->SetAttribute("textcolor", rows[i].changed ? "#FF5A90E0" : "#FFE8EAED");
        // The selected row is marked by its background; -1 marks none.
        row->SetAttribute("bkcolor", static_cast<int>(i) == selected ? "#FF2F3F58" : "#00000000");
    }
    list->SelectItem(selected, false, false);
}

// --- notifications ------------------------------------------------------------------------

bool CKeySetControlUI::OnNotify(ui::TNotifyUI& msg) {
    if (!msg.pSender)
        return false;
    const std::string& name = msg.pSender->GetName();
    const std::string& type = msg.sType;
    // The key list and the save-to-device button are handled before the ownership and loaded
    // checks, so they work with no key loaded.
    if (type == "itemselect" && Is(name, kKeyList)) {
        const int row = static_cast<int>(msg.wParam);
        if (host_.keyChosen && row >= 0)
            host_.keyChosen(row);
        return true;
    }
    if (type == "click" && Is(name, "key_butt_prosave")) {
        SaveToDevice();
        return true;
    }
    // Only a control that is the same object as this editor's control of that name counts. This is
    // needed because every page holds an editor with the same control names.
    const bool ours = Item(name) == msg.pSender;
    if (!ours)
        return false;
    // The message is still consumed, so no other handler acts on it.
    if (!loaded_)
        return true;  // no key selected: nothing to change
    if (type == "itemselect") {
        if (Is(name, kFunctionCombo)) {
            const int kind = SelectedKind();
            SwitchPage(kind);
            // Switching to the keyboard kind clears the edit and the options, so the Apply below
            // stores a keyboard function with both parameters 0.
            if (kind == kFunctionKeyboard) {
                if (ui::CControlUI* edit = Item(kKeyEdit))
                    edit->SetText("");
                SelectModifierOption(-1);
            }
            Apply();
            return true;
        }
        if (Is(name, kRepeatCombo)) {
            ShowMacroRepeat(ComboIndex(kRepeatCombo) == kMacroRepeatByCount);
            Apply();
            return true;
        }
        for (const char* combo : kApplyCombos) {
            if (Is(name, combo)) {
                Apply();
                return true;
            }
        }
        return false;
    }
    if (type == "selectchanged") {
        // The name is split into a prefix and a trailing number, and only the five modifier
        // options pass.
        const auto [prefix, n] = ui::SplitNumberedName(name);
        if (Is(prefix, kModifierOption) && n >= 0 && n < kModifierOptions) {
            SelectModifierOption(n);
            Apply();
            return true;
        }
        return false;
    }
    if (type == "killfocus") {
        if (Is(name, kKeyEdit))
            return true;  // the capture ends; nothing to apply
        // Number edits listed in the limits apply their value when they lose focus.
        for (const KeySetEditLimit& l : KeySetEditLimits()) {
            if (Is(name, l.edit)) {
                Apply();
                return true;
            }
        }
        return false;
    }
    if (type == "click") {
        if (Is(name, "key_butt_keysave")) {
            Apply();
        } else if (Is(name, "key_butt_keydefalut")) {
            // The factory function is applied at once, as every other choice in the editor is.
            LoadDefault();
            Apply();
        } else if (Is(name, "key_butt_keycancel")) {
            // Cancel reloads the current function and marks the editor changed without calling
            // Apply.
            LoadCurrent();
            MarkChanged();
        } else {
            return false;
        }
        return true;
    }
    return false;
}

void CKeySetControlUI::Capture(uint32_t message, const HookKeyRecord& event) {
    // A key arrives as a press and a release; the press decides.
    if (message != kMsgKeyDown && message != kMsgSysKeyDown)
        return;
    if (!loaded_ || SelectedKind() != kFunctionKeyboard)
        return;
    // CaptureKeyboardRow maps the scan code and flags to a keyboard table row; an unknown key
    // changes nothing.
    const auto found = CaptureKeyboardRow(event.scanCode, event.flags);
    if (!found)
        return;
    const size_t r = *found;
    const KeyCodeRow& row = KeyboardKeyTable()[r];
    if (row.type != KF_KEYBOARD)
        return;
    ui::CControlUI* edit = Item(kKeyEdit);
    // Rows 0 to 7 are modifiers. The formula maps rows 0–3 to options 1–4, and rows 4–7 (row 4
    // gives 0 + 1, row 7 gives 3 + 1) to the same options 1–4. Build, run by the Apply below,
    // recomputes the first parameter from the option, so the stored bit is the option's.
    if (r < 8) {
        // Right-hand modifiers map onto the left-hand options.
        SelectModifierOption(static_cast<int>((r + 1) % 5 + (r + 1) / 5));
        if (edit)
            edit->SetText("");
        record_.current.SetFunction({KF_KEYBOARD, row.param1, 0});
    } else {
        // A plain key pressed with no option chosen gets option 0, no modifier.
        if (SelectedModifierOption() < 0)
            SelectModifierOption(0);
        if (edit)
            edit->SetText(Text(KeyboardKeyTable().NameAt(r)));
        const int option = SelectedModifierOption();
        const uint8_t modifier = option <= 0 ? 0 : static_cast<uint8_t>(1u << (option - 1));
        // The key code set here survives Build, because the edit is no longer empty.
        record_.current.SetFunction({KF_KEYBOARD, modifier, row.param2});
    }
    Apply();
}

}  // namespace dravik
