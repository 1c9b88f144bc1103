#pragma once
// CLightControlUI: the lighting editor of a device page (tag "LightControl", found in the page
// as "LightControlItem"). It is a view: the light record lives in the device; the editor shows
// it, tells which controls a mode uses, and keeps only a copy of the audio-lighting values.
// Everything it sets from code is silent, so that showing a record never writes the device.
#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "profiles/ProfileRecords.h"
#include "ui/Container.h"

namespace dravik::lighting {

// A broken page layout: an audio operation found one of its controls missing.
class LightControlError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class CLightControlUI : public ui::CVerticalLayoutUI {
  public:
    std::string GetClass() const override { return "LightControlUI"; }
    void* GetInterface(const std::string& name) override;

    // Fills the mode list (names are text keys; hidden entries keep their index) and the slider
    // maxima.
    void InitLightModes(const std::vector<std::string>& names, const std::vector<bool>& visible,
                        int maxBrightness, int maxSpeed);
    void SetLightKind(int kind) { kind_ = kind; }
    int GetLightKind() const { return kind_; }
    void SetSeveralDevices(uint8_t several);
    uint8_t GetSeveralDevices() const { return several_; }
    // Shows a light record; never notifies.
    void SetLightInfo(const LightInfo& info);
    // Enables, shows and labels the control groups for a mode of a kind. A mode below 0
    // (nothing selected) and a kind without a table change nothing.
    void ShowModeControls(int kind, int mode);

    // Accessors; a missing control reads as -1 (combos), 0 (sliders, swatches), "" (edits),
    // opaque black (palette) or false (check).
    int GetModeIndex() const { return ComboIndex("light_combo_modeSelect"); }
    int GetCustomModeIndex() const { return ComboIndex("light_combo_custommodeSelect"); }
    int GetSubModeIndex() const { return ComboIndex("light_combo_ZZCCmodeSelect"); }
    int GetAudioModeIndex() const { return ComboIndex("light_combo_audiomodeSelect"); }
    int GetBrightness() const { return SliderValue("deng_light_slider"); }
    int GetSpeed() const { return SliderValue("deng_speed_slider"); }
    // Component 0 R, 1 G, 2 B of the colour edits.
    std::string GetColorText(int component) const;
    uint32_t GetPaletteColor() const;
    uint32_t GetSwatchColor(int n) const;
    uint32_t GetAudioSwatchColor(int n) const;
    bool GetMultiColor() const;

    // Silent setters used by the handlers.
    void SelectMode(int index);
    void SetBrightness(int value);
    void SetSpeed(int value);
    void SetColorText(int component, const std::string& text);
    // Edits, palette and colour button show (r, g, b); the multi-colour box is cleared.
    void ShowColor(uint8_t r, uint8_t g, uint8_t b);
    void SetMultiColor(bool on);
    void SetDirection(uint8_t fx);

    // The audio colours (keyboard audio mode): three values laid out as the AudioLightInfo
    // words. These throw LightControlError when a control they need is missing.
    void SetAudioLightInfo(uint32_t first, uint32_t second, uint8_t colorType);
    std::array<uint32_t, 3> GetAudioLightInfo(int readColor);
    std::string GetLightAudioColor(int i) const;

    // The control of that name inside the editor (looked up once and kept), or nullptr.
    ui::CControlUI* Item(const std::string& name) const;

  private:
    int ComboIndex(const char* name) const;
    int SliderValue(const char* name) const;
    void Enable(const char* name, bool on);
    void Show(const char* name, bool on);
    void ApplyAudioDisplay();

    int kind_ = 0;
    uint8_t several_ = 0;
    // Audio mode, background R G B, foreground R G B, foreground multi-colour, colour type.
    std::array<uint8_t, 9> audio_{};
    mutable std::map<std::string, ui::CControlUI*> cache_;
};

// The editor of a device page, or nullptr.
CLightControlUI* FindLightControl(ui::CControlUI* page);
// A page's build step for its editor: kind, mode list (brightness and speed 0..4), then the
// device's current record and audio colours.
void InitLightEditor(ui::CControlUI* page, int kind, const std::vector<std::string>& names,
                     const std::vector<bool>& visible, const LightInfo& info,
                     const std::array<uint32_t, 3>& audio);

// Colour-edit text to a component: empty or not a number is 0, above 255 is 255 (never
// overflows); `rewrite` is set when the edit should show the clamped value instead.
uint8_t ParseColorComponent(const std::string& text, bool& rewrite);

}  // namespace dravik::lighting
