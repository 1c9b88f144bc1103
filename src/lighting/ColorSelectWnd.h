#pragma once
// CColorSelectWnd: the modal palette window ("PalletDialog"): a colour palette, twenty preset
// swatches and twenty collected swatches the user fills, kept in "color_option_info.config".
// Only one is open at a time.
#include <cstdint>
#include <string>

#include "lighting/ColorOptions.h"
#include "ui/WindowImplBase.h"

namespace dravik::lighting {

class CColorSelectWnd : public ui::WindowImplBase {
  public:
    // Result of Open: 1 confirmed (color holds the choice), 0 closed or refused (a palette
    // window is already open), 2 confirmed without a palette control.
    struct Result {
        uint32_t result = 0;
        uint32_t color = 0;
    };
    static Result Open(ui::HWND owner, int dpi, uint32_t initialColor);
    static bool IsOpen();

    std::string GetWindowClassName() const override { return "ColorSelectWnd"; }
    std::string GetSkinFile() override { return "XML\\PalletDialog.xml"; }
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    int64_t HandleCustomMessage(uint32_t msg, uint64_t wParam, int64_t lParam,
                                bool& handled) override;

    // 48, 72, 96, 120, 144, 168 or 192; anything else traces and uses 96.
    void SetDpi(int dpi);
    uint32_t GetColor() const { return color_; }
    void SetInitialColor(uint32_t c) { initial_ = c; }
    void SetMultiColorShown(bool shown);

  private:
    void ShowColor(uint32_t c);
    void FillSelectedCollected(uint32_t c);
    void OnPreset(int n);
    void OnCollected(int n);
    void OnEdit();
    void ApplySwatches();

    ColorOptions options_;
    uint32_t color_ = 0xFF000000;
    uint32_t initial_ = 0xFF000000;
    bool multiColor_ = false;
    int dpi_ = 96;
};

}  // namespace dravik::lighting
