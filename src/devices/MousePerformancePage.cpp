// The mouse page: binding of the picture's buttons, the performance settings shown from the
// profile, and the handlers that turn every change into the profile and the device.
#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "controls/DeviceKeyButton.h"
#include "devices/OrvaneMouseDevice.h"
#include "devices/ProfileBarHookup.h"
#include "platform/Trace.h"
#include "ui/BasicControls.h"
#include "ui/Container.h"
#include "ui/DisplayBackend.h"
#include "ui/ListControls.h"
#include "ui/NumberedName.h"

namespace dravik {
namespace {

// The tab layout whose page n is chosen together with the option named kSettingsOption followed by
// n.
constexpr const char* kSettingsTabs = "mouse_device_seting_layout";
constexpr const char* kSettingsOptions = "mouse_option_layout";
constexpr const char* kSettingsOption = "mouse_device_seting_option_";
// Bounds to which a kelvo DPI edit is clamped when it loses focus.
constexpr int kKelvoDpiMin = 200;
constexpr int kKelvoDpiMax = 6500;

std::string Numbered(const char* prefix, int i) {
    return prefix + std::to_string(i);
}

std::string DecimalText(int v) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    return text;
}

// Visits every descendant of root depth first, each child before its own children, but not root
// itself; a root that is not a container visits nothing.
void ForEachDescendant(ui::CControlUI* root, const std::function<void(ui::CControlUI*)>& f) {
    auto* c = dynamic_cast<ui::CContainerUI*>(root);
    if (!c)
        return;
    for (int i = 0; i < c->GetCount(); ++i) {
        ui::CControlUI* child = c->GetItemAt(i);
        f(child);
        ForEachDescendant(child, f);
    }
}

// Null options are ignored, and an option already in the wanted state is left untouched.
void ShowOption(ui::COptionUI* option, bool selected) {
    if (option && option->IsSelected() != selected)
        option->Selected(selected, false);
}

}  // namespace

// First control whose name matches, ignoring case; the const_cast is there because FindFirst is
// called on a non-const object.
ui::CControlUI* COrvaneMouseDevice::Find(const std::string& name) const {
    auto* self = const_cast<COrvaneMouseDevice*>(this);
    return self->FindFirst(
        [&](ui::CControlUI* c) { return strcasecmp(c->GetName().c_str(), name.c_str()) == 0; });
}

// --- binding ------------------------------------------------------------------------------

void COrvaneMouseDevice::BuildPage() {
    BindMousePage();
    // The profile id is replaced only when the profile bar yields a non-empty one.
    if (const std::string id = AttachProfileBar(*this); !id.empty())
        profileId_ = id;
    LoadLightResources();
    InitLightEditor();
    BindKeyPanel();
    InitRecoilEditor();
}

// Rebinds the picture's buttons from the layout. Each tab page's SelectPanel containers are
// collected, and the first one becomes selectPanel_. Inside them, key_N fills keyButtons_ within
// its size, light_0_N fills the preview buttons (growing the list past its end), and light_N fills
// lightButtons_, falling back to the name in the button's user data. A button whose tooltip is
// "logo" becomes the logo button in addition to any other role.
void COrvaneMouseDevice::BindMousePage() {
    previewButtons_.clear();
    previewPanel_ = nullptr;
    logoButton_ = nullptr;
    // Without a page layout there is nothing to bind, so the key and light counts are set to zero.
    if (pageLayout_.empty()) {
        SetKeyCount(0);
        SetLightCount(0);
        return;
    }
    auto* tabs = FindAs<ui::CTabLayoutUI>(kSettingsTabs);
    if (!tabs)
        return;
    selectPanel_ = nullptr;
    auto bindLight = [&](CDeviceKeyButtonUI* button, const std::string& prefix, int n) {
        if (prefix == "light_" && n >= 0 && static_cast<size_t>(n) < lightButtons_.size()) {
            lightButtons_[n] = button;
            button->SetLightColor(0xFFFFFF, 255, true);
            return true;
        }
        return false;
    };
    for (int page = 0; page < tabs->GetCount(); ++page) {
        std::vector<ui::CContainerUI*> panels;
        ForEachDescendant(tabs->GetItemAt(page), [&](ui::CControlUI* c) {
            if (c->GetClass() == "SelectPanel")
                if (auto* p = dynamic_cast<ui::CContainerUI*>(c))
                    panels.push_back(p);
        });
        for (ui::CContainerUI* panel : panels) {
            if (!selectPanel_)
                selectPanel_ = panel;
            for (int i = 0; i < panel->GetCount(); ++i) {
                auto* button = dynamic_cast<CDeviceKeyButtonUI*>(panel->GetItemAt(i));
                if (!button || button->GetClass() != "DeviceKeyButton")
                    continue;
                auto [prefix, n] = ui::SplitNumberedName(button->GetName());
                if (prefix == "key_" && n >= 0 && static_cast<size_t>(n) < keyButtons_.size()) {
                    keyButtons_[n] = button;
                } else if (prefix == "light_0_" && n >= 0) {
                    if (static_cast<size_t>(n) < previewButtons_.size())
                        previewButtons_[n] = button;
                    else
                        previewButtons_.push_back(button);
                    button->SetLightColor(0xFFFFFF, 255, true);
                    if (!previewPanel_)
                        previewPanel_ = panel;
                } else if (!bindLight(button, prefix, n)) {
                    auto [dataPrefix, dn] = ui::SplitNumberedName(button->GetUserData());
                    bindLight(button, dataPrefix, dn);
                }
                if (button->GetToolTip() == "logo")
                    logoButton_ = button;
            }
        }
    }
}

void COrvaneMouseDevice::SelectFunctionPage(int type) {
    COrvaneUSBDevice::SelectFunctionPage(type);
    // The function tabs choose the page: lighting and keys show the picture page; performance
    // (4) shows the DPI and power pages, whose own tabs appear only there; pointer (5) has a
    // page of its own, so that no two tabs lead to the same page.
    const bool settings = type == 4;
    if (ui::CControlUI* row = Find(kSettingsOptions))
        row->SetVisible(settings);
    if (ui::CControlUI* pictureTab = Find(Numbered(kSettingsOption, 0)))
        pictureTab->SetVisible(!settings);
    if (type == 4) {
        SelectSettingsTab(kMousePerformancePage);
    } else if (type == 5) {
        SelectSettingsTab(kMousePointerPage);
    } else {
        // Every other type shows settings tab 0, the picture page.
        SelectSettingsTab(0);
        // Macros (3) and recoil (9) are pages of the function switch beside the picture; the
        // other kinds were placed on the key-function switch by the shared step above.
        const int page = type == 3 ? kMouseMacroPage : type == 9 ? kMouseRecoilPage : -1;
        // Only macros and recoil have a page > 0 here; for the other types the function switch
        // stays where the shared step put it.
        if (auto* functions = FindAs<ui::CTabLayoutUI>("device_function_switch");
            functions && page > 0)
            functions->SelectItem(page);
    }
}

// An index outside the tabs falls back to 0. The settings options mirror the tab: only the option
// named for n is selected and the rest are cleared; for n 2 that is mouse_device_seting_option_2.
void COrvaneMouseDevice::SelectSettingsTab(int n) {
    auto* tabs = FindAs<ui::CTabLayoutUI>(kSettingsTabs);
    if (!tabs)
        return;
    if (n < 0 || n >= tabs->GetCount())
        n = 0;
    tabs->SelectItem(n);
    const std::string wanted = Numbered(kSettingsOption, n);
    ForEachDescendant(Find(kSettingsOptions), [&](ui::CControlUI* c) {
        if (c->GetClass() == "OptionUI")
            ShowOption(dynamic_cast<ui::COptionUI*>(c), c->GetName() == wanted);
    });
}

// --- showing ------------------------------------------------------------------------------

void COrvaneMouseDevice::SetDpiRanges() {
    const auto range = SliderRangeOf(Coding());
    for (int i = 0; i < kMouseStageCount; ++i) {
        // Without a range for this coding the sliders keep the range they already have.
        if (auto* slider = FindAs<ui::CSliderUI>(Numbered("DPI_slider_", i)); slider && range) {
            slider->SetMinValue(range->first);
            slider->SetMaxValue(range->second);
        }
        if (auto* edit = FindAs<ui::CEditUI>(Numbered("DPI_edit_", i))) {
            edit->SetNumberOnly(true);
            edit->SetMaxChar(5);  // 0..10000
        }
    }
}

bool COrvaneMouseDevice::IsStageEnabled(int i) const {
    auto* check = FindAs<ui::COptionUI>(Numbered("DPI_enable_check_", i));
    return check && check->IsSelected();
}

// Enables the stage row and ticks or clears its check. When a stage is cleared and exactly one
// ticked stage remains, that stage's check is disabled.
void COrvaneMouseDevice::ShowStageEnabled(int i, bool flag) {
    if (auto* row = Find(Numbered("DPI_layout_", i)))
        row->SetEnabled(flag);
    ShowOption(FindAs<ui::COptionUI>(Numbered("DPI_enable_check_", i)), flag);
    // The last enabled stage cannot be switched off.
    std::vector<ui::COptionUI*> on;
    for (int j = 0; j < kMouseStageCount; ++j)
        if (auto* c = FindAs<ui::COptionUI>(Numbered("DPI_enable_check_", j)); c && c->IsSelected())
            on.push_back(c);
    if (!flag && on.size() == 1)
        on[0]->SetEnabled(false);
}

void COrvaneMouseDevice::ShowStageDpi(int i, int code) {
    auto* slider = FindAs<ui::CSliderUI>(Numbered("DPI_slider_", i));
    if (slider)
        slider->SetValue(code);
    // The active stage's check is disabled, and so is the check of the only enabled stage, so
    // neither can be switched off.
    const bool active = i == profile_.GetActiveStage();
    int enabledCount = 0;
    for (int j = 0; j < kMouseStageCount; ++j)
        enabledCount += IsStageEnabled(j) ? 1 : 0;
    if (auto* check = Find(Numbered("DPI_enable_check_", i)))
        check->SetEnabled(!active && !(enabledCount == 1 && IsStageEnabled(i)));
    ShowOption(FindAs<ui::COptionUI>(Numbered("DPI_select_check_", i)), active);
    if (auto* edit = Find(Numbered("DPI_edit_", i)))
        edit->SetText(DecimalText(CodeToDpi(Coding(), code)));
}

int COrvaneMouseDevice::GetSliderCode(int i) const {
    auto* slider = FindAs<ui::CSliderUI>(Numbered("DPI_slider_", i));
    return slider ? slider->GetValue() : 0;
}

int COrvaneMouseDevice::ReadStageDpi(int i) const {
    auto* edit = Find(Numbered("DPI_edit_", i));
    const int dpi = ParseDpiText(edit ? edit->GetText() : std::string());
    // The typed DPI is turned into a slider code, with the slider's current code also passed to
    // DpiToCode, then held inside the slider's range when the slider exists.
    int code = DpiToCode(Coding(), dpi, GetSliderCode(i));
    if (auto* slider = FindAs<ui::CSliderUI>(Numbered("DPI_slider_", i)))
        code = std::clamp(code, slider->GetMinValue(), slider->GetMaxValue());
    return code;
}

uint32_t COrvaneMouseDevice::GetStageColor(int i) const {
    auto* button = Find(Numbered("DPI_color_option_", i));
    return button ? button->GetBkColor() : 0;
}

void COrvaneMouseDevice::SetStageColor(int i, uint32_t argb) {
    if (auto* button = Find(Numbered("DPI_color_option_", i)))
        button->SetBkColor(argb);
}

void COrvaneMouseDevice::ShowPollingOption(int n) {
    // Polling values outside 0..3 show option 0.
    if (n < 0 || n > 3)
        n = 0;
    ShowOption(FindAs<ui::COptionUI>(Numbered("polling_rate_option_", n)), true);
}

void COrvaneMouseDevice::ShowLiftOption(int n) {
    // Any value other than 1 shows option 0; the two options below do the same.
    ShowOption(FindAs<ui::COptionUI>(Numbered("Silent_Altitude_option_", n == 1 ? 1 : 0)), true);
}

void COrvaneMouseDevice::ShowLinearOption(int n) {
    ShowOption(FindAs<ui::COptionUI>(Numbered("Linear_Calibration_option_", n == 1 ? 1 : 0)), true);
}

void COrvaneMouseDevice::ShowRippleOption(int n) {
    ShowOption(FindAs<ui::COptionUI>(Numbered("Ripple_option_", n == 1 ? 1 : 0)), true);
}

void COrvaneMouseDevice::ShowDebounce(int index) {
    if (auto* combo = FindAs<ui::CComboUI>("Anti_Shake_combo_timeSelect"))
        combo->SelectItem(index, false, false);
}

int COrvaneMouseDevice::GetDebounce() const {
    auto* combo = FindAs<ui::CComboUI>("Anti_Shake_combo_timeSelect");
    return combo ? combo->GetCurSel() : -1;
}

// Selects the item whose user data is the number in decimal, such as "300" for 300; with no match
// the selection is cleared to -1.
void COrvaneMouseDevice::ShowSleep(const std::string& name, int number) {
    auto* combo = FindAs<ui::CComboUI>(name);
    if (!combo)
        return;
    for (int i = 0; i < combo->GetCount(); ++i) {
        if (combo->GetItemAt(i)->GetUserData() == DecimalText(number)) {
            combo->SelectItem(i, false, false);
            return;
        }
    }
    combo->SelectItem(-1, false, false);
}

// -1 when nothing valid is selected; otherwise the chosen item's user data parsed as a number.
int COrvaneMouseDevice::GetSleep(const std::string& name) const {
    auto* combo = FindAs<ui::CComboUI>(name);
    if (!combo || combo->GetCurSel() < 0 || combo->GetCurSel() >= combo->GetCount())
        return -1;
    return ParseDpiText(combo->GetItemAt(combo->GetCurSel())->GetUserData());
}

int32_t COrvaneMouseDevice::RefreshPage() {
    LoadLightResources();
    SyncKeyPanel();
    ShowKeyList();
    const uint16_t sensor = info_.SensorId();
    // At most kMouseStageCount stages are shown, whatever the profile holds.
    const size_t shown = std::min<size_t>(stages_.size(), kMouseStageCount);
    // Every enabled state is shown before any DPI, because ShowStageDpi counts the ticked checks
    // to decide which checks may be switched.
    for (size_t i = 0; i < shown; ++i)
        ShowStageEnabled(static_cast<int>(i), stages_[i].enabled != 0);
    for (size_t i = 0; i < shown; ++i) {
        const DpiStage& s = stages_[i];
        ShowStageDpi(static_cast<int>(i), StageCode(s, sensor));
        // Opaque ARGB from the stage colour: red 0x12, green 0x34, blue 0x56 give 0xFF123456.
        SetStageColor(static_cast<int>(i),
                      0xFF000000u | uint32_t{s.red} << 16 | uint32_t{s.green} << 8 | s.blue);
    }
    ShowPollingOption(settings_.pollingRate);
    ShowSleep("ble_sleep1_combo", settings_.bleSleep1);
    ShowSleep("ble_sleep2_combo", settings_.bleSleep2);
    ShowSleep("device_sleep1_combo", settings_.deviceSleep1);
    ShowSleep("device_sleep2_combo", settings_.deviceSleep2);
    ShowDebounce(settings_.keyDebounceTime);
    ShowLiftOption(settings_.silentAltitude);
    ShowLinearOption(settings_.linearCalibration);
    ShowRippleOption(settings_.ripple);
    RefreshLightEditor();
    return 1;
}

// --- handlers -----------------------------------------------------------------------------

void COrvaneMouseDevice::SetActiveStage(int i) {
    profile_.WriteActiveStage(i);
    // Byte 12 of the block is where BuildMouseBlock writes the active stage, so the cached block
    // stays in step with the profile.
    blockCopy_[12] = static_cast<uint8_t>(i);
    for (int j = 0; j < kMouseStageCount; ++j)
        ShowOption(FindAs<ui::COptionUI>(Numbered("DPI_select_check_", j)), j == i);
}

// Only grows the list, adding default-constructed stages; it never shrinks it.
void COrvaneMouseDevice::ExtendStages(int count) {
    if (stages_.size() < static_cast<size_t>(count))
        stages_.resize(static_cast<size_t>(count));
}

void COrvaneMouseDevice::StoreCode(int i, int code) {
    // The code's bounds come from the stage's slider, else from the coding's range, else
    // 0..0xFFFF.
    int lo = 0, hi = 0xFFFF;
    if (auto* slider = FindAs<ui::CSliderUI>(Numbered("DPI_slider_", i))) {
        lo = slider->GetMinValue();
        hi = slider->GetMaxValue();
    } else if (auto range = SliderRangeOf(Coding())) {
        std::tie(lo, hi) = *range;
    }
    ExtendStages(i + 1);
    StoreStageCode(stages_[static_cast<size_t>(i)], info_.SensorId(), std::clamp(code, lo, hi));
}

void COrvaneMouseDevice::ApplyPerformance(bool stages) {
    // The UI thread only updates the profile (its file a moment later, once per burst) and
    // queues the write; the device is written on the worker.
    if (stages)
        SetStages(stages_);
    else
        SetMouseSettings(settings_);
    saves_.Request();
    QueueWriteToDevice();
}

// Dispatches a page event by its type and then by the sender's name prefix and number n;
// stageIndex keeps n inside the stage list. Performance changes go through ApplyPerformance and
// reach the device; the pointer, scroll and double-click settings only update the profile and ask
// for a save.
void COrvaneMouseDevice::OnPageNotify(ui::TNotifyUI& msg, const std::string& prefix, int n) {
    const std::string& type = msg.sType;
    auto* option = dynamic_cast<ui::COptionUI*>(msg.pSender);
    const bool selected = option && option->IsSelected();
    const bool stageIndex = n >= 0 && n < kMouseStageCount;
    auto sliderValue = [&] {
        auto* s = dynamic_cast<ui::CSliderUI*>(msg.pSender);
        return s ? s->GetValue() : 0;
    };

    if (type == "selectchanged") {
        if (prefix == "DPI_enable_check_" && stageIndex) {
            ShowStageEnabled(n, selected);
            ExtendStages(n + 1);
            stages_[static_cast<size_t>(n)].enabled = selected ? 1 : 0;
            ApplyPerformance(true);
        } else if (prefix == "DPI_select_check_" && stageIndex) {
            // Clearing the previous selection also fires selectchanged, and that event must not
            // move the active stage.
            if (!selected)
                return;  // only the option that becomes selected acts
            SetActiveStage(n);
            // Every stage is re-shown and stored, because which checks are locked depends on the
            // active stage.
            for (int j = 0; j < kMouseStageCount; ++j) {
                const int code = GetSliderCode(j);
                ShowStageDpi(j, code);
                StoreCode(j, code);
            }
            ApplyPerformance(true);
        } else if (prefix == "polling_rate_option_" && n >= 0) {
            ShowPollingOption(n);
            settings_.pollingRate = static_cast<uint16_t>(n);
            ApplyPerformance(false);
        } else if (prefix == "Silent_Altitude_option_" && n >= 0) {
            ShowLiftOption(n);
            settings_.silentAltitude = static_cast<uint16_t>(n);
            ApplyPerformance(false);
        } else if (prefix == "Linear_Calibration_option_" && n >= 0) {
            ShowLinearOption(n);
            settings_.linearCalibration = static_cast<uint16_t>(n);
            ApplyPerformance(false);
        } else if (prefix == "Ripple_option_" && n >= 0) {
            ShowRippleOption(n);
            settings_.ripple = static_cast<uint16_t>(n);
            ApplyPerformance(false);
        } else if (prefix == kSettingsOption && n >= 0) {
            SelectSettingsTab(n);
        } else if (prefix == "pointer_precision_check") {
            // Pointer precision only updates the profile and its file; nothing is queued for the
            // device.
            settings_.pointerPrecision = selected ? 1 : 0;
            SetMouseSettings(settings_);
            saves_.Request();
        } else if (prefix == "scrolls_page_check") {
            auto* lines = FindAs<ui::CSliderUI>("scroll_speed_slider");
            settings_.scrollPage = selected ? 1 : 0;
            // The line count is taken from the scroll slider together with the page flag, so both
            // are stored as shown.
            settings_.wheelScrollLines = static_cast<uint16_t>(lines ? lines->GetValue() : 0);
            SetMouseSettings(settings_);
            saves_.Request();
        }
    } else if (type == "valuechanged") {
        if (prefix == "DPI_slider_" && stageIndex) {
            const int code = sliderValue();
            ShowStageDpi(n, code);
            StoreCode(n, code);
            ApplyPerformance(true);
        } else if (prefix == "double_click_slider") {
            settings_.doubleClickTime = static_cast<uint16_t>(sliderValue());
            SetMouseSettings(settings_);
            saves_.Request();
        } else if (prefix == "pointer_speed_slider") {
            settings_.mouseSpeed = static_cast<uint16_t>(sliderValue());
            SetMouseSettings(settings_);
            saves_.Request();
        } else if (prefix == "scroll_speed_slider") {
            settings_.wheelScrollLines = static_cast<uint16_t>(sliderValue());
            // Choosing a line count turns paging off and unticks its check.
            settings_.scrollPage = 0;
            ShowOption(FindAs<ui::COptionUI>("scrolls_page_check"), false);
            SetMouseSettings(settings_);
            saves_.Request();
        }
    } else if (type == "movevaluechanged") {
        // While dragging only the display follows; the code is stored on valuechanged.
        if (prefix == "DPI_slider_" && stageIndex) {
            ShowStageDpi(n, sliderValue());
        } else if (prefix == "kelvo_DPI_slider_" && n >= 0) {
            if (auto* edit = Find(Numbered("kelvo_DPI_edit_", n)))
                edit->SetText(DecimalText(sliderValue()));
        }
    } else if (type == "killfocus") {
        // A typed DPI is committed only when the edit loses focus.
        if (prefix == "DPI_edit_" && stageIndex) {
            const int code = ReadStageDpi(n);
            ShowStageDpi(n, code);
            StoreCode(n, code);
            ApplyPerformance(true);
        } else if (prefix == "kelvo_DPI_edit_" && n >= 0 && msg.pSender) {
            // Kelvo values are clamped to 200..6500, written back to the edit and mirrored to the
            // slider, without being stored in the profile.
            const int v =
                std::clamp(ParseDpiText(msg.pSender->GetText()), kKelvoDpiMin, kKelvoDpiMax);
            msg.pSender->SetText(DecimalText(v));
            if (auto* slider = FindAs<ui::CSliderUI>(Numbered("kelvo_DPI_slider_", n)))
                slider->SetValue(v);
        }
    } else if (type == "itemselect") {
        auto* combo = dynamic_cast<ui::CComboUI*>(msg.pSender);
        if (!combo)
            return;
        const std::string& name = combo->GetName();
        if (name == "Anti_Shake_combo_timeSelect") {
            // With no selection (-1) the debounce is stored as 0.
            settings_.keyDebounceTime = static_cast<uint16_t>(std::max(combo->GetCurSel(), 0));
            ApplyPerformance(false);
            return;
        }
        const int number = GetSleep(name);
        if (number < 0)
            return;
        const auto word = static_cast<uint16_t>(number);
        if (name == "ble_sleep1_combo")
            settings_.bleSleep1 = word;
        else if (name == "ble_sleep2_combo")
            settings_.bleSleep2 = word;
        else if (name == "device_sleep1_combo")
            settings_.deviceSleep1 = word;
        else if (name == "device_sleep2_combo")
            settings_.deviceSleep2 = word;
        else
            return;
        ApplyPerformance(false);
    } else if (type == "click") {
        if (prefix == "DPI_color_option_" && stageIndex) {
            // paletteOpen_ blocks a second colour dialog while one is open.
            if (paletteOpen_ || !chooseColor_)
                return;
            paletteOpen_ = true;
            uint32_t chosen = 0;
            const bool ok = chooseColor_(GetStageColor(n), chosen);
            paletteOpen_ = false;
            if (!ok)
                return;
            // The chosen colour's low 24 bits are kept with full alpha; 0x123456 becomes red 0x12,
            // green 0x34, blue 0x56.
            SetStageColor(n, 0xFF000000u | chosen);
            ExtendStages(n + 1);
            DpiStage& s = stages_[static_cast<size_t>(n)];
            s.red = static_cast<uint8_t>(chosen >> 16);
            s.green = static_cast<uint8_t>(chosen >> 8);
            s.blue = static_cast<uint8_t>(chosen);
            ApplyPerformance(true);
        } else if (prefix == "windowdeviceset_" && (n == 0 || n == 1)) {
            // Option 0 opens the keyboard desktop settings and option 1 the mouse's, flagged when
            // the display backend is the headless one.
            const bool headless = std::string(ui::CurrentBackend().Name()) == "headless";
            launcher_.Open(n == 0 ? platform::DesktopSettingsPage::Keyboard
                                  : platform::DesktopSettingsPage::Mouse,
                           headless);
        }
    }
}

}  // namespace dravik
