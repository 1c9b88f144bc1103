#pragma once
// CKeySetControlUI: the key-assignment editor of a mouse or keyboard page (tag "KeySetControl",
// found in the page as "KeySetControlItem"). It shows one key's function on one of twelve pages
// (a FunctionKind each), turns every change into a new current half of the key's record and
// hands it to its page, which stores it and names it in the key list. The page decides which
// key is edited and how the keys reach the device; the editor knows no device.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "keys/KeyFunction.h"
#include "macros/HookRecords.h"
#include "ui/Container.h"
#include "ui/Events.h"

namespace dravik {

// Page numbers of "function_switch_tablayout" and user data of the function-list items.
enum FunctionKind : int {
    kFunctionDefault = 0,
    kFunctionMouseButton = 1,
    kFunctionTilt = 2,
    kFunctionWheel = 3,
    kFunctionDpi = 4,
    kFunctionFire = 5,
    kFunctionKeyboard = 6,
    kFunctionMedia = 7,
    kFunctionSystem = 8,
    kFunctionMacro = 9,
    kFunctionRecoil = 10,
    kFunctionShortcut = 11,
    kFunctionCount = 12,
};

inline constexpr int kKeySetKeyboardPage = 1;
inline constexpr int kKeySetMousePage = 2;
inline constexpr int kMacroRepeatByCount = 4;  // repeat item meaning "a number of times"

// Largest value each number edit takes: what its bit field holds.
struct KeySetEditLimit {
    const char* edit;
    int max;
};
const std::vector<KeySetEditLimit>& KeySetEditLimits();
// Edit text to a number: non-digits read as 0, anything above max as max (never wraps).
int ClampedEditNumber(const std::string& text, int max);

class CKeySetControlUI : public ui::CHorizontalLayoutUI {
  public:
    // What the page does for the editor.
    struct Host {
        // The record built from the controls, for the selected key.
        std::function<void(const KeyRecord&)> apply;
        // A row of the key list was clicked.
        std::function<void(int key)> keyChosen;
        // Save to device: queued; the page tells the outcome when it arrives.
        std::function<void()> saveToDevice;
        // The macro list changed (added, removed, renamed).
        std::function<void()> macroListChanged;
    };
    struct KeyListRow {
        std::string key;       // the key's own name
        std::string function;  // the name of its current function
        bool changed = false;  // current function differs from the factory one
    };

    std::string GetClass() const override { return "KeySetControlUI"; }
    void* GetInterface(const std::string& name) override;

    void SetHost(Host host) { host_ = std::move(host); }
    // Binds the controls for a page (kKeySetKeyboardPage or kKeySetMousePage): the keyboard
    // has no DPI and recoil functions. Hides the editing area and fills the macro list.
    void Bind(int deviceKind, const std::vector<std::string>& macroNames);
    int DeviceKind() const { return deviceKind_; }

    // The record of the key being edited, shown (current half).
    void Load(const KeyRecord& record, const std::string& keyName = {});
    void LoadCurrent() { Show(record_.current); }
    void LoadDefault() { Show(record_.factory); }
    void SetCurrent(const KeyRecord& record) { record_ = record; }
    const KeyRecord& Record() const { return record_; }
    // No key is edited: the editing area is hidden and every handler does nothing.
    void Unload();
    bool HasKey() const { return loaded_; }

    // Shows a half on the controls; false (and the editing area hidden) when no page can edit
    // it.
    bool Show(const KeyHalf& half);
    // The record with its current half computed from the controls. Number edits are clamped to
    // their fields and rewritten.
    KeyRecord Build();
    // Build, hand the record to the page, mark changed.
    void Apply();

    // The macro list, by library position.
    void SetMacroNames(const std::vector<std::string>& names);
    const std::vector<std::string>& MacroNames() const { return macroNames_; }
    void AddMacroName(const std::string& name);
    void RemoveMacroAt(int index);
    void RenameMacroAt(int index, const std::string& name);
    // The save-to-device action of the page; false when no page is attached.
    bool SaveToDevice();

    // Modifier options 0-4 (-1 clears all); the first selected, or -1.
    void SelectModifierOption(int n);
    int SelectedModifierOption() const;
    // Save, cancel and save-to-device together.
    void EnableSaveButtons(bool on);
    void MarkChanged() { EnableSaveButtons(true); }
    void MarkSaved() { EnableSaveButtons(false); }
    // While a save runs, "Save to device" says so and cannot be pressed again.
    void ShowSaving(bool on);
    bool Saving() const { return saving_; }

    // The key list beside the editor; selected -1 for none.
    void ShowKeyList(const std::vector<KeyListRow>& rows, int selected);

    // A notification of one of the editor's controls; true when it was the editor's.
    bool OnNotify(ui::TNotifyUI& msg);
    // A key event of the capture while "keyset_keyboard_text_edit" has the focus.
    void Capture(uint32_t message, const HookKeyRecord& event);

    ui::CControlUI* Item(const std::string& name) const;

  private:
    void ShowSaveToDevice();
    int ComboIndex(const char* name) const;
    void SelectCombo(const char* name, int index);
    int SelectedKind() const;
    void SwitchPage(int kind);
    void SetEditNumber(const char* name, int value);
    int ReadEdit(const char* name);
    void ShowMacroRepeat(bool byCount);
    void ShowNoMacroHint();

    Host host_;
    int deviceKind_ = kKeySetMousePage;
    KeyRecord record_{};
    bool loaded_ = false;
    bool changed_ = false;  // something is left to save
    bool saving_ = false;
    std::vector<std::string> macroNames_;
};

// The editor inside a page, or nullptr.
CKeySetControlUI* FindKeySetControl(ui::CControlUI* page);

}  // namespace dravik
