// The mouse page's side of the key-assignment editor: which key is edited, the key list, the
// records the editor builds, and saving the keys (and the macros they play) to the mouse.
#include <algorithm>

#include "controls/DeviceKeyButton.h"
#include "devices/OrvaneMouseDevice.h"
#include "keys/KeyNaming.h"
#include "keys/KeyTables.h"
#include "keyset/KeySetControl.h"
#include "platform/Trace.h"
#include "ui/ResourceManager.h"

namespace dravik {
namespace {

// SelectKey refuses to open the only key that still holds this function.
constexpr KeyFunction kLeftButton{KF_MOUSE_BUTTON, 0x01, 0x00};

// Looks up resource text for ITextLookup; an unknown key returns itself.
class ResourceText : public ITextLookup {
  public:
    std::string LookupText(const std::string& key) const override {
        return ui::CResourceManager::GetInstance().GetText(key).value_or(key);
    }
};
}  // namespace

CKeySetControlUI* COrvaneMouseDevice::KeyPanel() const {
    return FindKeySetControl(const_cast<COrvaneMouseDevice*>(this));
}

// Every message is traced, and it is passed on only when tell_ is set.
void COrvaneMouseDevice::Tell(const std::string& key, int number) {
    platform::Trace("key editor: %s %d\n", key.c_str(), number);
    if (tell_)
        tell_(key, number);
}

// Does nothing without a panel. The callbacks send edits to SetKey, selections to SelectKey, save
// requests to SaveKeysToDevice and macro library changes to macroNames_, and then the selected
// key, if valid, is loaded.
void COrvaneMouseDevice::BindKeyPanel() {
    CKeySetControlUI* panel = KeyPanel();
    if (!panel)
        return;
    panel->SetHost({[this](const KeyRecord& record) { SetKey(record); },
                    [this](int key) {
                        // When the left-button rule refuses a key, the list is redrawn with the
                        // key that stays selected.
                        if (SelectKey(key) == KeySelect::LeftButtonKept)
                            ShowKeyList();  // the list shows the selection that stays
                    },
                    [this] { SaveKeysToDevice(); },
                    [this] {
                        // The macro editor changed the library: names and labels follow it.
                        macroNames_ = KeyPanel() ? KeyPanel()->MacroNames() : macroNames_;
                        ShowKeyList();
                    }});
    panel->Bind(kKeySetMousePage, macroNames_);
    if (selectedKey_ >= 0 && static_cast<size_t>(selectedKey_) < keys_.size())
        panel->Load(keys_[static_cast<size_t>(selectedKey_)],
                    ResourceText().LookupText(
                        std::string(MouseKeyNames()[static_cast<size_t>(selectedKey_)])));
    ShowKeyList();
}

void COrvaneMouseDevice::SyncKeyPanel() {
    CKeySetControlUI* panel = KeyPanel();
    if (!panel)
        return;
    // Macro names are passed on only when they differ.
    if (panel->MacroNames() != macroNames_)
        panel->SetMacroNames(macroNames_);
    // A reload replaced the records: the edited key shows what the profile now holds.
    if (selectedKey_ >= 0 && static_cast<size_t>(selectedKey_) < keys_.size()) {
        // Only a panel that already holds a key is refreshed. A selection no longer inside keys_
        // is reset to -1 and the panel is emptied.
        if (panel->HasKey()) {
            panel->SetCurrent(keys_[static_cast<size_t>(selectedKey_)]);
            panel->LoadCurrent();
        }
    } else {
        selectedKey_ = -1;
        panel->Unload();
    }
}

// The index must fall inside both keys_ and kMouseKeyCount. Example: if two keys hold the left
// button, either can be edited; if only one does, message_text_6 is shown and selectedKey_ stays
// unchanged.
COrvaneMouseDevice::KeySelect COrvaneMouseDevice::SelectKey(int n) {
    if (n < 0 || static_cast<size_t>(n) >= keys_.size() || static_cast<size_t>(n) >= kMouseKeyCount)
        return KeySelect::Ignored;
    const KeyFunction f = keys_[static_cast<size_t>(n)].current.Function();
    if (f == kLeftButton) {
        const auto lefts = std::count_if(keys_.begin(), keys_.end(), [](const KeyRecord& k) {
            return k.current.Function() == kLeftButton;
        });
        if (lefts == 1) {
            Tell("message_text_6");
            return KeySelect::LeftButtonKept;
        }
    }
    selectedKey_ = n;
    if (CKeySetControlUI* panel = KeyPanel())
        panel->Load(
            keys_[static_cast<size_t>(n)],
            ResourceText().LookupText(std::string(MouseKeyNames()[static_cast<size_t>(n)])));
    ShowKeyList();
    return KeySelect::Selected;
}

// keyEdits_ lets a running save find out that keys changed while it ran; FinishKeySave then does
// not mark them saved.
void COrvaneMouseDevice::SetKey(const KeyRecord& record) {
    if (selectedKey_ < 0 || static_cast<size_t>(selectedKey_) >= keys_.size())
        return;  // no key selected: nothing is written anywhere
    keys_[static_cast<size_t>(selectedKey_)] = record;
    ++keyEdits_;
    profile_.WriteKeyList(keys_);
    ShowKeyList();
}

// keyLabels_ follows the row count, and a key whose function has no name keeps its earlier label.
// A key differs from factory when its current function is not its factory function.
void COrvaneMouseDevice::ShowKeyList() {
    const ResourceText text;
    const size_t count = std::min(keys_.size(), kMouseKeyCount);
    keyLabels_.resize(count);
    std::vector<CKeySetControlUI::KeyListRow> rows;
    for (size_t i = 0; i < count; ++i) {
        const KeyRecord& k = keys_[i];
        // A function without a name keeps the label the key had.
        if (auto name = KeyFunctionName(k.current.Function(), KeyPage::Mouse, macroNames_, text))
            keyLabels_[i] = *name;
        const bool changed = k.current.Function() != k.factory.Function();
        rows.push_back({text.LookupText(std::string(MouseKeyNames()[i])), keyLabels_[i], changed});
        if (auto* button = dynamic_cast<CDeviceKeyButtonUI*>(GetKeyButton(static_cast<int>(i)))) {
            // The key-set image is shown only on buttons whose key differs from factory.
            button->SetKeySetImageHidden(changed ? 0 : 1);
            button->SetToolTip(rows.back().key + ": " + keyLabels_[i]);
        }
    }
    if (CKeySetControlUI* panel = KeyPanel())
        panel->ShowKeyList(rows, selectedKey_);
}

}  // namespace dravik
