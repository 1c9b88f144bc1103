/*
 * Routes notifications from a device page's lighting editor to the device that owns the page. Rows
 * pairs a notification type and control name with a handler. Each handler first resolves a Target:
 * the device reached by walking up from the sender, accepted only while the host's device sets
 * still hold it, together with that device's editor. Most light changes copy the device's
 * LightInfo, change fields and pass it to Commit, which stores, saves, reloads the profile and
 * queues a write. Audio colours instead pass through AudioCommit, which reads three words from the
 * editor, changes them, stores them and writes them back to the editor.
 */
#include "lighting/LightRoutes.h"

#include <algorithm>

#include "devices/OrvaneDevices.h"
#include "devices/OrvaneKeyboardDevice.h"
#include "discovery/DeviceOption.h"
#include "lighting/ColorSelectWnd.h"
#include "lighting/LightControl.h"
#include "platform/Trace.h"
#include "ui/BasicControls.h"
#include "ui/ColorPalette.h"
#include "ui/PaintManager.h"

namespace dravik::lighting {
namespace {

bool Contains(const DeviceSets& sets, const COrvaneUSBDevice* d) {
    // A device counts as known when any of the four lists holds the same pointer.
    for (const auto* list : {&sets.keyboards, &sets.mice, &sets.pads, &sets.headsets})
        if (std::find(list->begin(), list->end(), d) != list->end())
            return true;
    return false;
}

// R, G and B take bytes 2, 1 and 0 of a 0xAARRGGBB value; 0xFF102030 gives 0x10, 0x20 and 0x30.
uint8_t R(uint32_t argb) {
    return static_cast<uint8_t>(argb >> 16);
}
uint8_t G(uint32_t argb) {
    return static_cast<uint8_t>(argb >> 8);
}
uint8_t B(uint32_t argb) {
    return static_cast<uint8_t>(argb);
}

// Audio words: first = mode | bk R G B; second = fg R G B | multi-colour.
void SetAudioColor(std::array<uint32_t, 3>& v, uint32_t argb, bool clearMulti) {
    // v[2] is the colour type. Type 1 puts the foreground into bytes 0 to 2 of the second word (R
    // lowest) and keeps byte 3, the multi-colour flag, unless clearMulti is set. Any other type
    // puts the background into bytes 1 to 3 of the first word and keeps the mode in byte 0. For
    // example, 0xFF102030 with v[0] = 0x05 gives 0x30201005.
    if (v[2] == 1) {
        v[1] = uint32_t{R(argb)} | uint32_t{G(argb)} << 8 | uint32_t{B(argb)} << 16 |
               (clearMulti ? 0 : v[1] & 0xFF000000u);
    } else {
        v[0] = (v[0] & 0xFF) | uint32_t{R(argb)} << 8 | uint32_t{G(argb)} << 16 |
               uint32_t{B(argb)} << 24;
    }
}

}  // namespace

std::vector<LightRoutes::Row> LightRoutes::Rows() {
    using T = Table;
    // Only the swatch rows use the int argument; it becomes the swatch number handed to OnSwatch
    // or OnAudioSwatch.
    std::vector<Row> rows = {
        {T::Combo, "light_combo_modeSelect", [this](ui::TNotifyUI& m, int) { OnMode(m); }},
        {T::Combo, "light_combo_ZZCCmodeSelect", [this](ui::TNotifyUI& m, int) { OnSubMode(m); }},
        {T::Combo, "light_combo_custommodeSelect",
         [this](ui::TNotifyUI& m, int) { OnCustomGroup(m); }},
        {T::Value, "deng_light_slider", [this](ui::TNotifyUI& m, int) { OnSlider(m, true); }},
        {T::Value, "deng_speed_slider", [this](ui::TNotifyUI& m, int) { OnSlider(m, false); }},
        {T::KillFocus, "deng_edit_R", [this](ui::TNotifyUI& m, int) { OnColorEdit(m, 0); }},
        {T::KillFocus, "deng_edit_G", [this](ui::TNotifyUI& m, int) { OnColorEdit(m, 1); }},
        {T::KillFocus, "deng_edit_B", [this](ui::TNotifyUI& m, int) { OnColorEdit(m, 2); }},
        {T::Click, "color_option_", [this](ui::TNotifyUI& m, int n) { OnSwatch(m, n); }},
        {T::Select, "deng_7color_check", [this](ui::TNotifyUI& m, int) { OnMultiColor(m); }},
        {T::Select, "deng_FXL_check", [this](ui::TNotifyUI& m, int) { OnDirection(m, 1); }},
        {T::Select, "deng_FXR_check", [this](ui::TNotifyUI& m, int) { OnDirection(m, 0); }},
        {T::Click, "deng_same_mode", [this](ui::TNotifyUI& m, int) { OnSameMode(m); }},
        {T::Click, "deng_colordp_btn", [this](ui::TNotifyUI& m, int) { OnColorButton(m); }},
        {T::KillFocus, "deng_audioedit_R", [this](ui::TNotifyUI& m, int) { OnAudioEdit(m, 0); }},
        {T::KillFocus, "deng_audioedit_G", [this](ui::TNotifyUI& m, int) { OnAudioEdit(m, 1); }},
        {T::KillFocus, "deng_audioedit_B", [this](ui::TNotifyUI& m, int) { OnAudioEdit(m, 2); }},
        {T::Click, "audiocolor_option_", [this](ui::TNotifyUI& m, int n) { OnAudioSwatch(m, n); }},
        {T::Click, "custom_bright_color_btn", [this](ui::TNotifyUI& m, int) { OnFill(m, true); }},
        {T::Click, "custom_off_color_btn", [this](ui::TNotifyUI& m, int) { OnFill(m, false); }},
    };
    // These handlers rerun AudioCommit with no change, so the editor's current audio mode and
    // check boxes are reread and stored. The mode combo and multi-colour check read with readColor
    // 1, the background and foreground checks with 0.
    auto audioReread = [this](int readColor) {
        return [this, readColor](ui::TNotifyUI& m, int) {
            if (Target t = TargetOf(m))
                AudioCommit(t, readColor, nullptr);
        };
    };
    rows.push_back({T::Combo, "light_combo_audiomodeSelect", audioReread(1)});
    rows.push_back({T::Select, "deng_7audiocolor_check", audioReread(1)});
    rows.push_back({T::Select, "audio_BkColor_check", audioReread(0)});
    rows.push_back({T::Select, "audio_FgColor_check", audioReread(0)});
    rows.push_back({T::Click, "Close_bkColor_btn", [this](ui::TNotifyUI& m, int) {
                        if (Target t = TargetOf(m))
                            AudioCommit(t, 1, [](std::array<uint32_t, 3>& v) { v[0] &= 0xFF; });
                    }});
    return rows;
}

COrvaneUSBDevice* LightRoutes::OwnerDevice(ui::CControlUI* sender) const {
    // The first ancestor that answers the device interface decides the result. If that device is
    // absent from the host's current sets, or the host has no device callback, the result is
    // nullptr rather than a search further up.
    for (ui::CControlUI* c = sender; c; c = c->GetParent())
        if (auto* d = static_cast<COrvaneUSBDevice*>(c->GetInterface("OrvaneUSBDevice")))
            return host_.devices && Contains(host_.devices(), d) ? d : nullptr;
    return nullptr;
}

LightRoutes::Target LightRoutes::TargetOf(ui::TNotifyUI& msg) const {
    Target t;
    t.device = OwnerDevice(msg.pSender);
    // The editor is looked up only once a device is found; otherwise both stay empty.
    if (t.device)
        t.editor = FindLightControl(t.device);
    return t;
}

void LightRoutes::WriteDevice(COrvaneUSBDevice* d) const {
    d->QueueWriteToDevice();  // written on the device's worker, never on the UI thread
}

void LightRoutes::Commit(COrvaneUSBDevice* d, const LightInfo& info) const {
    // The record is saved to the profile and then reloaded from it before the write is queued, so
    // the queued write follows the state rebuilt from the saved profile.
    d->StoreLightInfo(info);
    d->SaveProfile();
    d->LoadFromProfile();
    WriteDevice(d);
}

void LightRoutes::OnMode(ui::TNotifyUI& msg) {
    Target t = TargetOf(msg);
    if (!t)
        return;
    const int index = t.editor->GetModeIndex();
    // Returning before ClearSync means an empty selection leaves synchronised lighting on.
    if (index < 0)
        return;  // nothing selected
    ClearSync(t.device);
    t.editor->SelectMode(index);
    t.editor->ShowModeControls(t.editor->GetLightKind(), index);
    LightInfo info = LightInfoOf(t.device);
    // The index is capped to fit the byte field; 300 is stored as 255.
    info.selectItem = static_cast<uint8_t>(std::min(index, 255));
    Commit(t.device, info);
}

void LightRoutes::OnSubMode(ui::TNotifyUI& msg) {
    Target t = TargetOf(msg);
    // Sub-mode changes apply to keyboards only and, unlike a main mode change, do not clear
    // synchronisation.
    if (!t || t.device->GetKind() != kKindKeyboard)
        return;
    const int index = t.editor->GetSubModeIndex();
    if (index < 0)
        return;
    LightInfo info = LightInfoOf(t.device);
    info.zzccLedMode = static_cast<uint8_t>(std::min(index, 255));
    Commit(t.device, info);
}

void LightRoutes::OnCustomGroup(ui::TNotifyUI& msg) {
    Target t = TargetOf(msg);
    if (!t || t.device->GetKind() != kKindKeyboard)
        return;
    const int index = t.editor->GetCustomModeIndex();
    if (index < 0)
        return;
    // A keyboard device object handles the group choice itself. Other devices of keyboard kind
    // store the group, save and queue a write, without the reload that Commit does.
    if (auto* keyboard = dynamic_cast<COrvaneKeyboardDevice*>(t.device)) {
        keyboard->SelectCustomGroup(index);
        return;
    }
    LightInfo info = LightInfoOf(t.device);
    info.customGroup = static_cast<uint8_t>(std::min(index, 255));
    t.device->StoreLightInfo(info);
    t.device->SaveProfile();
    WriteDevice(t.device);
}

void LightRoutes::OnFill(ui::TNotifyUI& msg, bool bright) {
    Target t = TargetOf(msg);
    // Filling a custom group acts only on keyboard device objects; other targets are ignored.
    if (auto* keyboard = t ? dynamic_cast<COrvaneKeyboardDevice*>(t.device) : nullptr)
        keyboard->FillCustomGroup(bright);
}

void LightRoutes::OnSlider(ui::TNotifyUI& msg, bool brightness) {
    Target t = TargetOf(msg);
    if (!t)
        return;
    ClearSync(t.device);
    const int value = brightness ? t.editor->GetBrightness() : t.editor->GetSpeed();
    // Values are clamped to 0..4, the range InitLightEditor gives the sliders, and the slider is
    // set back silently; 7 becomes 4.
    const uint8_t v = static_cast<uint8_t>(std::clamp(value, 0, 4));
    if (brightness)
        t.editor->SetBrightness(v);
    else
        t.editor->SetSpeed(v);
    LightInfo info = LightInfoOf(t.device);
    (brightness ? info.light : info.speed) = v;
    // The known-flag tells the device which field this change has set.
    t.device->MarkLightKnown(brightness ? COrvaneUSBDevice::kLightBrightness
                                        : COrvaneUSBDevice::kLightSpeed);
    Commit(t.device, info);
}

// Sets the record's colour and turns multi-colour off, in both the record and the editor. The
// editor is updated after the profile reload and before the write is queued. clearSync is false
// only for swatches.
void LightRoutes::ApplyColor(const Target& t, uint8_t r, uint8_t g, uint8_t b, bool clearSync) {
    LightInfo info = LightInfoOf(t.device);
    info.red = r;
    info.green = g;
    info.blue = b;
    info.multiColor = 0;
    t.device->MarkLightKnown(COrvaneUSBDevice::kLightColour | COrvaneUSBDevice::kLightMultiColour);
    if (clearSync)
        ClearSync(t.device);
    t.device->StoreLightInfo(info);
    t.device->SaveProfile();
    t.device->LoadFromProfile();
    t.editor->ShowColor(r, g, b);
    t.editor->SetMultiColor(false);
    WriteDevice(t.device);
}

void LightRoutes::OnColorChanged(ui::TNotifyUI& msg) {
    if (!msg.pSender)
        return;
    const std::string& name = msg.pSender->GetName();
    Target t = TargetOf(msg);
    if (!t)
        return;
    auto* palette = dynamic_cast<ui::CColorPaletteUI*>(msg.pSender);
    if (!palette)
        return;
    const uint32_t c = palette->GetSelectColor();
    // Only the two named palettes act. The audio palette rereads with readColor 1 and places its
    // colour by colour type, keeping the multi-colour byte.
    if (name == "deng_Color_Pallet") {
        ApplyColor(t, R(c), G(c), B(c), true);
    } else if (name == "deng_audioColor_Pallet") {
        AudioCommit(t, 1, [c](std::array<uint32_t, 3>& v) { SetAudioColor(v, c, false); });
    }
}

void LightRoutes::OnColorEdit(ui::TNotifyUI& msg, int component) {
    Target t = TargetOf(msg);
    if (!t)
        return;
    bool rewrite = false;
    // "300" becomes 255 and the edit is rewritten to show "255"; "abc" or an empty edit becomes 0.
    const uint8_t value = ParseColorComponent(t.editor->GetColorText(component), rewrite);
    if (rewrite)
        t.editor->SetColorText(component, std::to_string(value));
    LightInfo info = LightInfoOf(t.device);
    // The other two components come from the stored record, not from the other two edits.
    uint8_t rgb[3] = {info.red, info.green, info.blue};
    rgb[component] = value;
    ApplyColor(t, rgb[0], rgb[1], rgb[2], true);
}

void LightRoutes::OnSwatch(ui::TNotifyUI& msg, int n) {
    Target t = TargetOf(msg);
    if (!t)
        return;
    const uint32_t c = t.editor->GetSwatchColor(n);
    ApplyColor(t, R(c), G(c), B(c), false);  // a swatch keeps synchronised lighting
}

void LightRoutes::OnMultiColor(ui::TNotifyUI& msg) {
    Target t = TargetOf(msg);
    if (!t)
        return;
    ClearSync(t.device);
    LightInfo info = LightInfoOf(t.device);
    info.multiColor = t.editor->GetMultiColor() ? 1 : 0;
    t.device->MarkLightKnown(COrvaneUSBDevice::kLightMultiColour);
    Commit(t.device, info);
}

void LightRoutes::OnDirection(ui::TNotifyUI& msg, uint8_t fx) {
    Target t = TargetOf(msg);
    if (!t)
        return;
    auto* option = dynamic_cast<ui::COptionUI*>(msg.pSender);
    // A sender that is not an option falls through and applies the direction.
    if (option && !option->IsSelected())
        return;  // the pair changes only when one of them becomes selected
    t.editor->SetDirection(fx);
    ClearSync(t.device);
    LightInfo info = LightInfoOf(t.device);
    info.fx = fx;
    t.device->MarkLightKnown(COrvaneUSBDevice::kLightDirection);
    Commit(t.device, info);
}

void LightRoutes::OnSameMode(ui::TNotifyUI& msg) {
    Target t = TargetOf(msg);
    if (!t || !host_.devices)
        return;
    // Commit serves as the write step for each device that SameModeAction changes. Afterwards
    // every tab is redrawn, because the synchronisation flags of several devices may have changed.
    SameModeAction(engine_, t.device, host_.devices(),
                   [this](COrvaneUSBDevice* d, const LightInfo& info) { Commit(d, info); });
    ShowSyncImages();
}

static void ShowSyncImage(COrvaneUSBDevice* d) {
    CDeviceOptionUI* tab = d ? d->GetTab() : nullptr;
    ui::COptionUI* option = tab ? tab->OptionButton() : nullptr;
    // Tabs without a normal image are left alone.
    if (!option || tab->NormalImage().empty())
        return;
    const bool sync = d->SyncActive();
    // A synchronised device shows the synchro images; the normal image also serves as the disabled
    // image.
    const std::string& normal = sync ? tab->SynchroNormalImage() : tab->NormalImage();
    const std::string& selected = sync ? tab->SynchroSelectedImage() : tab->SelectedImage();
    option->SetAttribute("normalimage", "file='" + normal + "'");
    option->SetAttribute("disabledimage", "file='" + normal + "'");
    option->SetAttribute("selectedimage", "file='" + selected + "'");
    option->Invalidate();
}

void LightRoutes::ClearSync(COrvaneUSBDevice* d) {
    d->SetSyncActive(false);
    ShowSyncImage(d);
}

void LightRoutes::ShowSyncImages() {
    if (!host_.devices)
        return;
    const DeviceSets sets = host_.devices();
    for (const auto* list : {&sets.keyboards, &sets.mice, &sets.pads, &sets.headsets})
        for (COrvaneUSBDevice* d : *list)
            ShowSyncImage(d);
}

void LightRoutes::OnColorButton(ui::TNotifyUI& msg) {
    Target t = TargetOf(msg);
    if (!t)
        return;
    const LightInfo info = LightInfoOf(t.device);
    // Builds an opaque colour from the record; red 0x10, green 0x20, blue 0x30 give 0xFF102030.
    const uint32_t initial =
        0xFF000000u | uint32_t{info.red} << 16 | uint32_t{info.green} << 8 | info.blue;
    ui::CPaintManagerUI* pm = t.device->GetManager();
    // 96 is used when the device has no paint manager.
    const int dpi = pm ? pm->GetDPI() : 96;
    const CColorSelectWnd::Result r =
        CColorSelectWnd::Open(pm ? pm->GetPaintWindow() : 0, dpi, initial);
    // The page may have gone while the window was open.
    t = TargetOf(msg);
    // Only a result of 1 applies the chosen colour, and only while the re-resolved target is still
    // valid.
    if (r.result != 1 || !t)
        return;
    ApplyColor(t, R(r.color), G(r.color), B(r.color), true);
}

void LightRoutes::SetSeveralDevices(bool several) {
    if (!host_.devices)
        return;
    const DeviceSets sets = host_.devices();
    // The engine receives the current sets first. When several is false, every device's
    // synchronisation is cleared before the tab images are redrawn.
    engine_.SetDevices(sets);
    for (const auto* list : {&sets.keyboards, &sets.mice, &sets.pads, &sets.headsets})
        for (COrvaneUSBDevice* d : *list) {
            if (!several)
                d->SetSyncActive(false);
            if (CLightControlUI* editor = FindLightControl(d))
                editor->SetSeveralDevices(several ? 1 : 0);
        }
    // Discovery clears the flags when at most one tab is left; the tabs follow.
    ShowSyncImages();
}

// --- audio colours ------------------------------------------------------------------------

void LightRoutes::AudioCommit(const Target& t, int readColor,
                              const std::function<void(std::array<uint32_t, 3>&)>& change) {
    // A LightControlError from either editor call is traced and swallowed. One thrown by the read
    // leaves the device unchanged; one thrown by SetAudioLightInfo comes after the store and save.
    try {
        std::array<uint32_t, 3> v = t.editor->GetAudioLightInfo(readColor);
        if (change)
            change(v);
        t.device->StoreAudioLightInfo(static_cast<int>(v[0]), static_cast<int>(v[1]),
                                      static_cast<int>(v[2]));
        t.device->SaveProfile();
        t.device->LoadFromProfile();
        // Writing the words back keeps the editor's copy of the audio values equal to what was
        // stored.
        t.editor->SetAudioLightInfo(v[0], v[1], static_cast<uint8_t>(v[2]));
    } catch (const LightControlError& e) {
        platform::Trace("%s", e.what());
    }
}

void LightRoutes::OnAudioEdit(ui::TNotifyUI& msg, int component) {
    Target t = TargetOf(msg);
    if (!t)
        return;
    std::string text;
    try {
        text = t.editor->GetLightAudioColor(component);
    } catch (const LightControlError& e) {
        platform::Trace("%s", e.what());
        return;
    }
    bool rewrite = false;
    // The component stays 32-bit so that shifting it by up to 24 bits is well defined.
    const uint32_t value = ParseColorComponent(text, rewrite);
    AudioCommit(t, 0, [component, value](std::array<uint32_t, 3>& v) {
        // For colour type 1 the component goes into bits component*8 of the second word and byte 3
        // is cleared. For example, v[1] = 0x01302010 with component 0 and value 0x40 gives
        // 0x00302040. Other types shift by 8 more into the first word, leaving the mode byte
        // alone.
        if (v[2] == 1) {
            const int shift = component * 8;
            v[1] = (v[1] & ~(0xFFu << shift) & 0x00FFFFFFu) | value << shift;  // multi-colour off
        } else {
            const int shift = 8 + component * 8;
            v[0] = (v[0] & ~(0xFFu << shift)) | value << shift;
        }
    });
}

void LightRoutes::OnAudioSwatch(ui::TNotifyUI& msg, int n) {
    Target t = TargetOf(msg);
    if (!t)
        return;
    const uint32_t c = t.editor->GetAudioSwatchColor(n);
    // Unlike the audio palette, an audio swatch clears the foreground multi-colour byte.
    AudioCommit(t, 1, [c](std::array<uint32_t, 3>& v) { SetAudioColor(v, c, true); });
}

}  // namespace dravik::lighting
