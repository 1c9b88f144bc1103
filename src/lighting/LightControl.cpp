/*
 * Holds the light editor of a page. ParseColorComponent normalises typed colour components for
 * this editor and the palette window; InitLightEditor finds the editor in a page and fills it in
 * order: kind, mode list, light settings, audio colours. CLightControlUI finds its sub-controls by
 * name through a cache, shows or enables control groups from the mode row that FindModeRow
 * returns, and mirrors one colour across the RGB edits, the palette and the colour button. Audio
 * settings live in the nine bytes of audio_, unpacked from and packed back into two 32-bit words
 * plus a colour type.
 */
#include "lighting/LightControl.h"

#include <algorithm>
#include <cctype>

#include "lighting/ModeControlTable.h"
#include "platform/Trace.h"
#include "ui/BasicControls.h"
#include "ui/ColorPalette.h"
#include "ui/ListControls.h"
#include "ui/OptionGroups.h"
#include "ui/PaintManager.h"

namespace dravik::lighting {
namespace {

// Full-alpha ARGB, e.g. (0x10, 0x20, 0x30) gives 0xFF102030.
uint32_t Opaque(uint8_t r, uint8_t g, uint8_t b) {
    return 0xFF000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

const char* const kColorEdits[3] = {"deng_edit_R", "deng_edit_G", "deng_edit_B"};
const char* const kAudioEdits[3] = {"deng_audioedit_R", "deng_audioedit_G", "deng_audioedit_B"};

}  // namespace

// Leading whitespace is skipped, then every remaining character must be a digit or the value is 0;
// reading saturates at 1000 and the result is clamped to 0..255. rewrite tells whether the text
// differs from that number's plain form: "42" gives 42 and false, " 42" gives 42 and true, "300"
// gives 255, "4 " and "" give 0 and true.
uint8_t ParseColorComponent(const std::string& text, bool& rewrite) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    int value = 0;
    // False when nothing follows the whitespace, so empty or all-blank text also reads as 0.
    bool digits = i < text.size();
    for (size_t k = i; k < text.size(); ++k) {
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) {
            digits = false;
            break;
        }
        value = std::min(value * 10 + (text[k] - '0'), 1000);  // saturates, never overflows
    }
    if (!digits)
        value = 0;
    value = std::clamp(value, 0, 255);
    rewrite = text != std::to_string(value);
    return static_cast<uint8_t>(value);
}

CLightControlUI* FindLightControl(ui::CControlUI* page) {
    if (!page || !page->GetManager())
        return nullptr;
    return dynamic_cast<CLightControlUI*>(
        page->GetManager()->FindSubControlByName(page, "LightControlItem"));
}

void InitLightEditor(ui::CControlUI* page, int kind, const std::vector<std::string>& names,
                     const std::vector<bool>& visible, const LightInfo& info,
                     const std::array<uint32_t, 3>& audio) {
    CLightControlUI* editor = FindLightControl(page);
    if (!editor)
        return;
    editor->SetLightKind(kind);
    editor->InitLightModes(names, visible, 4, 4);
    editor->SetLightInfo(info);
    // Only the audio step can throw; its error is traced and not passed on, so the mode list and
    // light settings already applied stay.
    try {
        // The colour type is the low byte of audio[2].
        editor->SetAudioLightInfo(audio[0], audio[1], static_cast<uint8_t>(audio[2]));
    } catch (const LightControlError& e) {
        platform::Trace("%s", e.what());
    }
}

void* CLightControlUI::GetInterface(const std::string& name) {
    if (name == "LightControl")
        return this;
    return CVerticalLayoutUI::GetInterface(name);
}

ui::CControlUI* CLightControlUI::Item(const std::string& name) const {
    // Found controls are cached by name; a failed lookup is not cached, so a control added later
    // is found on the next call.
    auto it = cache_.find(name);
    if (it != cache_.end())
        return it->second;
    if (!GetManager())
        return nullptr;
    ui::CControlUI* c =
        GetManager()->FindSubControlByName(const_cast<CLightControlUI*>(this), name);
    if (c)
        cache_[name] = c;
    return c;
}

int CLightControlUI::ComboIndex(const char* name) const {
    auto* combo = dynamic_cast<ui::CComboUI*>(Item(name));
    return combo ? combo->GetCurSel() : -1;
}

int CLightControlUI::SliderValue(const char* name) const {
    auto* slider = dynamic_cast<ui::CSliderUI*>(Item(name));
    return slider ? slider->GetValue() : 0;
}

void CLightControlUI::Enable(const char* name, bool on) {
    if (ui::CControlUI* c = Item(name))
        c->SetEnabled(on);
}

void CLightControlUI::Show(const char* name, bool on) {
    if (ui::CControlUI* c = Item(name))
        c->SetVisible(on);
}

void CLightControlUI::InitLightModes(const std::vector<std::string>& names,
                                     const std::vector<bool>& visible, int maxBrightness,
                                     int maxSpeed) {
    ui::ScopeOptionGroups(*this);
    if (auto* combo = dynamic_cast<ui::CComboUI*>(Item("light_combo_modeSelect"))) {
        // The combo is emptied and rebuilt on each call; each item carries its name as both text
        // and user data, and a name past the end of visible is shown.
        combo->SelectItem(-1, false, false);
        combo->RemoveAll();
        for (size_t i = 0; i < names.size(); ++i) {
            auto* e = new ui::CListLabelElementUI;
            e->SetFixedHeight(30);
            e->SetText(names[i]);
            e->SetUserData(names[i]);
            e->SetResourceText(true);
            e->SetVisible(i < visible.size() ? visible[i] : true);
            combo->Add(e);
        }
        combo->ReindexItems();
    }
    if (auto* s = dynamic_cast<ui::CSliderUI*>(Item("deng_light_slider")))
        s->SetMaxValue(maxBrightness);
    if (auto* s = dynamic_cast<ui::CSliderUI*>(Item("deng_speed_slider")))
        s->SetMaxValue(maxSpeed);
}

void CLightControlUI::SetSeveralDevices(uint8_t several) {
    several_ = several;
    // Re-applies the current mode's row, since deng_same_mode is shown only when several_ is
    // nonzero.
    ShowModeControls(kind_, GetModeIndex());
}

void CLightControlUI::ShowModeControls(int kind, int mode) {
    const ModeRow* row = FindModeRow(kind, mode);
    // An unknown kind and mode pair leaves every control as it was.
    if (!row)
        return;
    const bool keyboard = kind == 1;
    Enable("lighteffect_layout", true);
    // Layouts, the colour tab and the direction labels are set for kind 1 only; the enable flags
    // below apply to every kind. Audio modes show tab page 1, other modes page 0, and a row
    // without its own labels gets the keyboard defaults.
    if (keyboard) {
        Show("lightcustom_layout", row->customShown);
        Show("deng_speed_layout", !row->speedHidden);
        Show("light_combo_ZZCCmodeSelectLayout", row->subModeShown);
        Enable("light_color_layout", !row->colorAreaDisabled);
        Show("light_combo_AudiomodeSelectLayout", row->audioShown);
        if (auto* tabs = dynamic_cast<ui::CTabLayoutUI*>(Item("light_color_tablayout")))
            tabs->SelectItem(row->audioShown ? 1 : 0);
        if (ui::CControlUI* l = Item("deng_FXL_check")) {
            l->SetText(row->fxlText ? row->fxlText : kKeyboardFxlDefault);
            l->SetResourceText(true);
        }
        if (ui::CControlUI* r = Item("deng_FXR_check")) {
            r->SetText(row->fxrText ? row->fxrText : kKeyboardFxrDefault);
            r->SetResourceText(true);
        }
    }
    Show("deng_same_mode", row->sameMode && several_ != 0);
    // Each control group is enabled by its own bit of row->enabled.
    Enable("deng_7color_check", row->enabled & kMultiColor);
    Enable("deng_color_layout", row->enabled & kColor);
    Enable("colorpallet_layout", row->enabled & kPalette);
    Enable("deng_light_layout", row->enabled & kBrightness);
    Enable("deng_speed_layout", row->enabled & kSpeed);
    Enable("deng_fx_layout", row->enabled & kDirection);
}

void CLightControlUI::SelectMode(int index) {
    auto* combo = dynamic_cast<ui::CComboUI*>(Item("light_combo_modeSelect"));
    // A negative index is ignored silently; one at or past the item count is traced and the
    // current selection kept.
    if (!combo || index < 0)
        return;
    if (index >= combo->GetCount()) {
        platform::Trace("light mode index %d past the mode list (%d items), kept %d", index,
                        combo->GetCount(), combo->GetCurSel());
        return;
    }
    combo->SelectItem(index, false, false);
}

void CLightControlUI::SetBrightness(int value) {
    if (auto* s = dynamic_cast<ui::CSliderUI*>(Item("deng_light_slider")))
        s->SetValue(value);
}

void CLightControlUI::SetSpeed(int value) {
    if (auto* s = dynamic_cast<ui::CSliderUI*>(Item("deng_speed_slider")))
        s->SetValue(value);
}

std::string CLightControlUI::GetColorText(int component) const {
    // Indices outside 0..2 give an empty string here and do nothing in SetColorText.
    if (component < 0 || component > 2)
        return {};
    ui::CControlUI* e = Item(kColorEdits[component]);
    return e ? e->GetText() : std::string();
}

void CLightControlUI::SetColorText(int component, const std::string& text) {
    if (component < 0 || component > 2)
        return;
    if (ui::CControlUI* e = Item(kColorEdits[component]))
        e->SetText(text);
}

uint32_t CLightControlUI::GetPaletteColor() const {
    auto* p = dynamic_cast<ui::CColorPaletteUI*>(Item("deng_Color_Pallet"));
    // Opaque black when there is no palette, whereas GetSwatchColor gives 0 for a missing swatch.
    return p ? p->GetSelectColor() : 0xFF000000u;
}

uint32_t CLightControlUI::GetSwatchColor(int n) const {
    ui::CControlUI* c = Item("color_option_" + std::to_string(n));
    return c ? c->GetBkColor() : 0;
}

uint32_t CLightControlUI::GetAudioSwatchColor(int n) const {
    const std::string name = "audiocolor_option_" + std::to_string(n);
    platform::Trace("%s", name.c_str());
    platform::Trace("GetLightAudioColor");
    ui::CControlUI* c = Item(name);
    return c ? c->GetBkColor() : 0;
}

bool CLightControlUI::GetMultiColor() const {
    auto* o = dynamic_cast<ui::COptionUI*>(Item("deng_7color_check"));
    return o && o->IsSelected();
}

void CLightControlUI::SetMultiColor(bool on) {
    if (auto* o = dynamic_cast<ui::COptionUI*>(Item("deng_7color_check")))
        o->Selected(on, false);
}

void CLightControlUI::SetDirection(uint8_t fx) {
    // Exactly one direction option ends up selected: left for any nonzero fx, right for 0.
    if (auto* l = dynamic_cast<ui::COptionUI*>(Item("deng_FXL_check")))
        l->Selected(fx != 0, false);
    if (auto* r = dynamic_cast<ui::COptionUI*>(Item("deng_FXR_check")))
        r->Selected(fx == 0, false);
}

void CLightControlUI::ShowColor(uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t rgb[3] = {r, g, b};
    for (int i = 0; i < 3; ++i)
        SetColorText(i, std::to_string(rgb[i]));
    if (auto* p = dynamic_cast<ui::CColorPaletteUI*>(Item("deng_Color_Pallet")))
        p->SetSelectColor(Opaque(r, g, b));
    if (ui::CControlUI* btn = Item("deng_colordp_btn"))
        btn->SetBkColor(Opaque(r, g, b));
}

void CLightControlUI::SetLightInfo(const LightInfo& info) {
    SelectMode(info.selectItem);
    ShowModeControls(kind_, info.selectItem);
    SetBrightness(info.light);
    SetSpeed(info.speed);
    ShowColor(info.red, info.green, info.blue);
    SetMultiColor(info.multiColor != 0);
    // The sub-mode is selected only when info.zzccLedMode is below the item count; otherwise the
    // combo keeps its selection.
    if (auto* zz = dynamic_cast<ui::CComboUI*>(Item("light_combo_ZZCCmodeSelect")))
        if (info.zzccLedMode < zz->GetCount())
            zz->SelectItem(info.zzccLedMode, false, false);
    SetDirection(info.fx);
    ShowModeControls(kind_, info.selectItem);
}

// --- audio colours ------------------------------------------------------------------------

void CLightControlUI::SetAudioLightInfo(uint32_t first, uint32_t second, uint8_t colorType) {
    // Both controls are checked before audio_ is touched, so a throw leaves the stored audio bytes
    // as they were.
    auto* mode = dynamic_cast<ui::CComboUI*>(Item("light_combo_audiomodeSelect"));
    if (!mode)
        throw LightControlError(" SetAudioLightInfo control is NULL");
    if (!Item("deng_audiocolordp_btn"))
        throw LightControlError("GetAudioLightInfo control is NULL");
    // first's bytes from low to high go to 0..3 (mode, then the first RGB), second's to 4..7 (the
    // second RGB, then the multicolour flag), the type to 8. For first 0x00C86402 the mode is 2
    // and the first RGB is 100, 200, 0.
    audio_ = {static_cast<uint8_t>(first),
              static_cast<uint8_t>(first >> 8),
              static_cast<uint8_t>(first >> 16),
              static_cast<uint8_t>(first >> 24),
              static_cast<uint8_t>(second),
              static_cast<uint8_t>(second >> 8),
              static_cast<uint8_t>(second >> 16),
              static_cast<uint8_t>(second >> 24),
              colorType};
    if (audio_[0] < mode->GetCount())
        mode->SelectItem(audio_[0], false, false);
    ApplyAudioDisplay();
}

void CLightControlUI::ApplyAudioDisplay() {
    // Type 1 shows the second RGB and selects the foreground option, and only then sets
    // multicolour from audio_[7]; any other type shows the first RGB and selects the background
    // option.
    const bool fg = audio_[8] == 1;
    auto* bkOpt = dynamic_cast<ui::COptionUI*>(Item("audio_BkColor_check"));
    auto* fgOpt = dynamic_cast<ui::COptionUI*>(Item("audio_FgColor_check"));
    if (bkOpt)
        bkOpt->Selected(!fg, false);
    if (fgOpt)
        fgOpt->Selected(fg, false);
    if (fg)
        if (auto* seven = dynamic_cast<ui::COptionUI*>(Item("deng_7audiocolor_check")))
            seven->Selected(audio_[7] != 0, false);
    const uint8_t r = fg ? audio_[4] : audio_[1];
    const uint8_t g = fg ? audio_[5] : audio_[2];
    const uint8_t b = fg ? audio_[6] : audio_[3];
    const uint8_t rgb[3] = {r, g, b};
    for (int i = 0; i < 3; ++i)
        if (ui::CControlUI* e = Item(kAudioEdits[i]))
            e->SetText(std::to_string(rgb[i]));
    if (auto* p = dynamic_cast<ui::CColorPaletteUI*>(Item("deng_audioColor_Pallet")))
        p->SetSelectColor(Opaque(r, g, b));
    if (ui::CControlUI* btn = Item("deng_audiocolordp_btn"))
        btn->SetBkColor(Opaque(r, g, b));
    // Mode 3 disables both audio colour areas.
    const bool areaOn = audio_[0] != 3;
    Enable("light_audiocolor_layout", areaOn);
    Enable("audiocolorpallet_layout", areaOn);
}

std::array<uint32_t, 3> CLightControlUI::GetAudioLightInfo(int readColor) {
    auto* mode = dynamic_cast<ui::CComboUI*>(Item("light_combo_audiomodeSelect"));
    ui::CControlUI* btn = Item("deng_audiocolordp_btn");
    auto* seven = dynamic_cast<ui::COptionUI*>(Item("deng_7audiocolor_check"));
    auto* bkOpt = dynamic_cast<ui::COptionUI*>(Item("audio_BkColor_check"));
    auto* fgOpt = dynamic_cast<ui::COptionUI*>(Item("audio_FgColor_check"));
    // All five controls must exist, otherwise it throws before audio_ changes.
    if (!mode || !btn || !seven || !bkOpt || !fgOpt)
        throw LightControlError("GetAudioLightInfo control is NULL");
    if (mode->GetCurSel() >= 0)
        audio_[0] = static_cast<uint8_t>(mode->GetCurSel());
    audio_[7] = seven->IsSelected() ? 1 : 0;
    const bool bk = bkOpt->IsSelected(), fg = fgOpt->IsSelected();
    const uint8_t old = audio_[8];
    // Background alone gives type 0, foreground alone 1, neither 1, and both give the opposite of
    // the previous type.
    audio_[8] = bk && (old == 1 || !fg) ? 0 : 1;
    // When readColor is nonzero, the colour button's RGB replaces the set the new type picks:
    // bytes 4..6 for type 1, 1..3 for type 0.
    if (readColor) {
        const uint32_t c = btn->GetBkColor();
        const size_t at = audio_[8] == 1 ? 4 : 1;
        audio_[at] = static_cast<uint8_t>(c >> 16);
        audio_[at + 1] = static_cast<uint8_t>(c >> 8);
        audio_[at + 2] = static_cast<uint8_t>(c);
    }
    if (mode->GetCurSel() >= 0)
        audio_[0] = static_cast<uint8_t>(mode->GetCurSel());
    // Packs audio_ in the byte order SetAudioLightInfo unpacks, so passing the result back to it
    // restores the same audio_.
    const uint32_t first = audio_[0] | uint32_t{audio_[1]} << 8 | uint32_t{audio_[2]} << 16 |
                           uint32_t{audio_[3]} << 24;
    const uint32_t second = audio_[4] | uint32_t{audio_[5]} << 8 | uint32_t{audio_[6]} << 16 |
                            uint32_t{audio_[7]} << 24;
    return {first, second, audio_[8]};
}

std::string CLightControlUI::GetLightAudioColor(int i) const {
    // An index outside 0..2 gives an empty string; a missing edit throws.
    if (i < 0 || i > 2)
        return {};
    ui::CControlUI* e = Item(kAudioEdits[i]);
    if (!e)
        throw LightControlError("GetLightAudioColor control is NULL");
    return e->GetText();
}

}  // namespace dravik::lighting
