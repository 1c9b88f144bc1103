// The keyboard's settings page: polling rate, the Windows-key lock, the "W" flag, 6-key
// roll-over and key repeat. Repeat rate and delay are host-side values kept in the profile only;
// the desktop's own key repeat is never changed. Every change is stored, saved and written to
// the keyboard as its settings block.
#include <strings.h>

#include <algorithm>

#include "devices/OrvaneKeyboardDevice.h"
#include "ui/BasicControls.h"
#include "ui/Container.h"
#include "ui/ResourceManager.h"

namespace dravik {
namespace {

// When SelectFunctionPage receives this type it also switches both tab layouts to the settings
// tab.
constexpr int kKeyboardSettingsPage = 4;  // the function page of "system_Op_tab"
// The polling options are the controls polling_rate_option_0 to polling_rate_option_3. A stored
// rate of 4 or more shows as option 0.
constexpr int kPollingOptions = 4;
// The delay options are the controls repeat_delay_check_0 to repeat_delay_check_3. Each index n
// stands for (n + 1) * kRepeatDelayStepMs, so the indices give 250, 500, 750 and 1000 ms.
constexpr int kRepeatDelays = 4;
constexpr int kRepeatDelayStepMs = 250;

// Builds control names from a prefix and an index, for example ("polling_rate_option_", 2) gives
// "polling_rate_option_2".
std::string Numbered(const char* prefix, int i) {
    return prefix + std::to_string(i);
}

// Falls back to the key itself when the resource manager has no text for it, so a missing entry
// shows its key instead of an empty string.
std::string Translated(const std::string& key) {
    return ui::CResourceManager::GetInstance().GetText(key).value_or(key);
}

// Skips null options, which come from a missing control or a failed cast, and options already in
// the wanted state, so only options that differ are changed.
void ShowOption(ui::COptionUI* option, bool selected) {
    if (option && option->IsSelected() != selected)
        option->Selected(selected, false);
}

}  // namespace

// An index outside 0..3 falls back to 0. Example: label "Delay" with index 2 gives 2 * 250 + 250 =
// 750, so "Delay 750 ms"; index 9 gives "Delay 250 ms".
std::string RepeatDelayText(const std::string& label, int delayIndex) {
    if (delayIndex < 0 || delayIndex >= kRepeatDelays)
        delayIndex = 0;
    return label + " " + std::to_string(delayIndex * kRepeatDelayStepMs + kRepeatDelayStepMs) +
           " ms";
}

// The profile id changes only when the bar returns a non-empty id. ShowSettings runs last, after
// the profile and light resources are loaded, so the controls show the loaded values.
void COrvaneKeyboardDevice::BuildPage() {
    MapPageButtons();
    if (const std::string id = AttachProfileBar(*this); !id.empty())
        profileId_ = id;
    LoadLightResources();
    // The page shows the profile's values until the keyboard's own arrive.
    LoadCurrentProfile();
    InitLightEditor();
    ShowSettings();
}

// The base class handles every type first. Only for the settings page are item 0 of
// device_function_switch and item 2 of device_key_function_switch selected, and a control that is
// missing or of another type is skipped.
void COrvaneKeyboardDevice::SelectFunctionPage(int type) {
    COrvaneUSBDevice::SelectFunctionPage(type);
    if (type != kKeyboardSettingsPage)
        return;
    if (auto* functions = dynamic_cast<ui::CTabLayoutUI*>(FindControl("device_function_switch")))
        functions->SelectItem(0);
    if (auto* pages = dynamic_cast<ui::CTabLayoutUI*>(FindControl("device_key_function_switch")))
        pages->SelectItem(2);
}

// Matches names without regard to case through strcasecmp and returns the first control FindFirst
// yields. The const_cast lets this const lookup call FindFirst.
ui::CControlUI* COrvaneKeyboardDevice::FindControl(const std::string& name) const {
    auto* self = const_cast<COrvaneKeyboardDevice*>(this);
    return self->FindFirst(
        [&](ui::CControlUI* c) { return strcasecmp(c->GetName().c_str(), name.c_str()) == 0; });
}

// Draws the page from settings_. A polling rate or delay out of range shows option 0, and any
// nonzero flag shows as selected.
void COrvaneKeyboardDevice::ShowSettings() {
    const KeyboardSystemSettings& s = settings_;
    const int polling = s.pollingRate < kPollingOptions ? s.pollingRate : 0;
    for (int n = 0; n < kPollingOptions; ++n)
        ShowOption(dynamic_cast<ui::COptionUI*>(FindControl(Numbered("polling_rate_option_", n))),
                   n == polling);
    ShowOption(dynamic_cast<ui::COptionUI*>(FindControl("winlockflag_option")), s.winFlag != 0);
    ShowOption(dynamic_cast<ui::COptionUI*>(FindControl("wflag_option")), s.wFlag != 0);
    ShowOption(dynamic_cast<ui::COptionUI*>(FindControl("6flag_option")), s.key6Flag != 0);
    if (auto* slider = dynamic_cast<ui::CSliderUI*>(FindControl("repeat_rate_slider")))
        slider->SetValue(s.repeat);
    const int delay = s.repeatDelay < kRepeatDelays ? s.repeatDelay : 0;
    for (int n = 0; n < kRepeatDelays; ++n)
        ShowOption(dynamic_cast<ui::COptionUI*>(FindControl(Numbered("repeat_delay_check_", n))),
                   n == delay);
    if (ui::CControlUI* label = FindControl("repeat_delay_time_label1"))
        label->SetText(RepeatDelayText(Translated("Repeat_Delay_Time"), delay));
    if (auto* field = dynamic_cast<ui::CEditUI*>(FindControl("repeat_input_richedit")))
        field->SetPlaceholder(Translated("Repeat_input_text"));
}

// Changes a copy of settings_, so the stored block changes only through SetKeyboardSettings.
// Returns false for a message that matches no setting.
bool COrvaneKeyboardDevice::OnSettingsNotify(ui::TNotifyUI& msg, const std::string& prefix, int n) {
    KeyboardSystemSettings s = settings_;
    auto* option = dynamic_cast<ui::COptionUI*>(msg.pSender);
    const bool selected = option && option->IsSelected();
    // Deselecting a polling or delay option, or an index outside 0..3, reaches the final else and
    // returns false. Only the option becoming selected sets the value.
    if (msg.sType == "selectchanged") {
        if (prefix == "polling_rate_option_" && n >= 0 && n < kPollingOptions && selected)
            s.pollingRate = static_cast<uint16_t>(n);
        else if (prefix == "repeat_delay_check_" && n >= 0 && n < kRepeatDelays && selected)
            s.repeatDelay = static_cast<uint16_t>(n);
        else if (prefix == "winlockflag_option")
            s.winFlag = selected ? 1 : 0;
        else if (prefix == "wflag_option")
            s.wFlag = selected ? 1 : 0;
        else if (prefix == "6flag_option")
            s.key6Flag = selected ? 1 : 0;
        else
            return false;
    } else if (msg.sType == "valuechanged" && prefix == "repeat_rate_slider") {
        auto* slider = dynamic_cast<ui::CSliderUI*>(msg.pSender);
        if (!slider)
            return false;
        // A negative slider value is stored as 0.
        s.repeat = static_cast<uint16_t>(std::max(slider->GetValue(), 0));
    } else if (msg.sType == "click" && prefix == "reset_repeat_btn") {
        // Reset takes only repeat and repeatDelay from the default profile file; the other
        // settings in the copy stay as they are.
        CKeyboardProfiledata defaults;
        defaults.LoadProfile(DefaultDataFile());
        const KeyboardSystemSettings d = defaults.ReadKeyboardSettings();
        s.repeat = d.repeat;
        s.repeatDelay = d.repeatDelay;
    } else {
        return false;
    }
    // When nothing changed, nothing is sent to the keyboard, but the controls are still redrawn
    // from settings_.
    if (s == settings_) {
        ShowSettings();
        return true;
    }
    SetKeyboardSettings(s);
    ShowSettings();
    return true;
}

}  // namespace dravik
