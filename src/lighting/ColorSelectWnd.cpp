/*
 * Runs the palette window as a modal dialog, one at a time, and keeps its swatches in step with
 * the options file. Open refuses while another window is open, creates the window, sets its DPI
 * and hides the multicolour area, then blocks in ShowModal and returns the close code with the
 * last colour. InitWindow loads the options and paints the swatches; Notify routes swatch clicks,
 * palette changes and RGB edits losing focus. A colour from the palette, the edits or a preset
 * also fills the selected collected swatch, and each swatch change is saved at once.
 */
#include "lighting/ColorSelectWnd.h"

#include <strings.h>

#include "controls/MsgWnd.h"
#include "lighting/LightControl.h"
#include "platform/Trace.h"
#include "ui/BasicControls.h"
#include "ui/ColorPalette.h"
#include "ui/ResourceManager.h"

namespace dravik::lighting {
namespace {

// Stays set for the whole modal loop in Open, so IsOpen is true while a palette window is shown.
bool g_open = false;  // UI thread only

// Returns the number after prefix (compared case-insensitively) when it is one or two digits below
// kSwatchCount, otherwise -1: "color_option_7" gives 7, while "color_option_20" and
// "color_option_" give -1. "collect_color_option_3" does not start with "color_option_", so the
// two prefixes never match the same name.
int NumberAfter(const std::string& name, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (name.size() <= n || strncasecmp(name.c_str(), prefix, n) != 0 || name.size() - n > 2)
        return -1;
    int v = 0;
    for (size_t i = n; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        v = v * 10 + (name[i] - '0');
    }
    return v < kSwatchCount ? v : -1;
}

const char* const kEdits[3] = {"color_edit_r", "color_edit_g", "color_edit_b"};

}  // namespace

bool CColorSelectWnd::IsOpen() {
    return g_open;
}

CColorSelectWnd::Result CColorSelectWnd::Open(ui::HWND owner, int dpi, uint32_t initialColor) {
    Result r;
    if (g_open) {
        platform::Trace("PalletDialog is already open");
        return r;
    }
    // Set before Create, so a second Open made while this window is being created or shown is
    // refused.
    g_open = true;
    CColorSelectWnd wnd;
    wnd.SetInitialColor(initialColor);
    if (!wnd.Create(owner,
                    ui::CResourceManager::GetInstance().GetTextOr("window_title_colour", "Colour"),
                    ui::WS_POPUP | ui::WS_CLIPCHILDREN, ui::WS_EX_TOOLWINDOW, 0, 0, 800, 572) ||
        !wnd.GetPaintManager().GetRoot()) {
        // On a failed create, or a skin without a root, the half-made window is destroyed and the
        // flag cleared so later calls can open again; result stays 0.
        if (wnd.GetHWND())
            wnd.DestroyWindow();
        g_open = false;
        return r;
    }
    wnd.SetDpi(dpi);
    wnd.SetMultiColorShown(false);
    wnd.CenterWindow();
    // ShowModal returns only after Close, so GetColor reads the colour the window held when it
    // closed.
    r.result = wnd.ShowModal();
    r.color = wnd.GetColor();
    g_open = false;
    return r;
}

void CColorSelectWnd::SetDpi(int dpi) {
    switch (dpi) {
        case 48:
        case 72:
        case 96:
        case 120:
        case 144:
        case 168:
        case 192:
            dpi_ = dpi;
            break;
        default:
            platform::Trace("SET_WND DPI SET ERROR");
            dpi_ = 96;
            break;
    }
    pm_.SetDPI(dpi_);
}

void CColorSelectWnd::SetMultiColorShown(bool shown) {
    // Whatever shown is, the multicolour option is unselected and multiColor_ cleared.
    if (ui::CControlUI* area = pm_.FindControl("7color_layout"))
        area->SetVisible(shown);
    if (auto* o = dynamic_cast<ui::COptionUI*>(pm_.FindControl("7color")))
        o->Selected(false, false);
    multiColor_ = false;
}

// An unfilled collected swatch is painted transparent with empty user data, while "1" marks a
// filled one; OnCollected checks that mark before showing a swatch's colour.
void CColorSelectWnd::ApplySwatches() {
    for (int n = 0; n < kSwatchCount; ++n) {
        if (auto* p = dynamic_cast<ui::COptionUI*>(
                pm_.FindControl("color_option_" + std::to_string(n)))) {
            p->SetBkColor(options_.preset[n]);
            p->SetAttribute("selectedbkcolor", "#" + ColorHex(options_.preset[n]));
            p->Selected(n == options_.presetSelected, false);
        }
        if (auto* c = dynamic_cast<ui::COptionUI*>(
                pm_.FindControl("collect_color_option_" + std::to_string(n)))) {
            c->SetBkColor(options_.filled[n] ? options_.collected[n] : 0);
            c->SetAttribute("selectedbkcolor", options_.filled[n]
                                                   ? "#" + ColorHex(options_.collected[n])
                                                   : "#00000000");
            c->SetUserData(options_.filled[n] ? "1" : "");
            c->Selected(n == options_.collectedSelected, false);
        }
    }
}

void CColorSelectWnd::InitWindow() {
    options_ = LoadColorOptions();
    ApplySwatches();
    ShowColor(initial_);
}

void CColorSelectWnd::ShowColor(uint32_t c) {
    // The alpha byte is forced to 0xFF; the edits then show the other three bytes in decimal,
    // 0xFF102030 giving 16, 32 and 48.
    c |= 0xFF000000u;
    if (ui::CControlUI* show = pm_.FindControl("color_show_btn")) {
        show->SetBkImage(multiColor_ ? "common/base1.png" : "");
        show->SetBkColor(c);
    }
    if (auto* p = dynamic_cast<ui::CColorPaletteUI*>(pm_.FindControl("Pallet")))
        p->SetSelectColor(c);
    color_ = c;
    const uint8_t rgb[3] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                            static_cast<uint8_t>(c)};
    for (int i = 0; i < 3; ++i)
        if (ui::CControlUI* e = pm_.FindControl(kEdits[i]))
            e->SetText(std::to_string(rgb[i]));
}

void CColorSelectWnd::FillSelectedCollected(uint32_t c) {
    // Only the stored collected selection is filled, and only while that swatch is actually
    // selected; otherwise the colour change leaves the collected swatches and the file alone.
    const int n = options_.collectedSelected;
    auto* swatch =
        dynamic_cast<ui::COptionUI*>(pm_.FindControl("collect_color_option_" + std::to_string(n)));
    if (!swatch || !swatch->IsSelected())
        return;
    options_.collected[n] = c;
    options_.filled[n] = true;
    swatch->SetBkColor(c);
    swatch->SetAttribute("selectedbkcolor", "#" + ColorHex(c));
    swatch->SetUserData("1");
    SaveColorOptions(options_);
}

void CColorSelectWnd::OnPreset(int n) {
    // The new preset selection is saved first; the preset's colour, made opaque, then fills the
    // selected collected swatch, which saves again.
    options_.presetSelected = n;
    SaveColorOptions(options_);
    const uint32_t c = options_.preset[n] | 0xFF000000u;
    FillSelectedCollected(c);
    multiColor_ = false;
    if (auto* o = dynamic_cast<ui::COptionUI*>(pm_.FindControl("7color")))
        o->Selected(false, false);
    ShowColor(c);
}

void CColorSelectWnd::OnCollected(int n) {
    auto* swatch =
        dynamic_cast<ui::COptionUI*>(pm_.FindControl("collect_color_option_" + std::to_string(n)));
    if (!swatch)
        return;
    // The selection is stored and saved for filled and empty swatches alike; only a filled one
    // changes the shown colour.
    options_.collectedSelected = n;
    if (swatch->GetUserData() != "1") {
        SaveColorOptions(options_);
        return;  // an empty swatch is filled by the next colour change
    }
    SaveColorOptions(options_);
    multiColor_ = false;
    ShowColor(options_.collected[n] | 0xFF000000u);
}

// Runs when an RGB edit loses focus: all three edits are parsed, any text that is not the plain
// number is rewritten (" 300" shows as 255), and a missing edit reads as 0. The preview's
// multicolour image is left as it is.
void CColorSelectWnd::OnEdit() {
    uint8_t rgb[3];
    for (int i = 0; i < 3; ++i) {
        ui::CControlUI* e = pm_.FindControl(kEdits[i]);
        bool rewrite = false;
        rgb[i] = ParseColorComponent(e ? e->GetText() : std::string(), rewrite);
        if (e && rewrite)
            e->SetText(std::to_string(rgb[i]));
    }
    const uint32_t c = 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
    color_ = c;
    if (auto* p = dynamic_cast<ui::CColorPaletteUI*>(pm_.FindControl("Pallet")))
        p->SetSelectColor(c);
    if (ui::CControlUI* show = pm_.FindControl("color_show_btn"))
        show->SetBkColor(c);
    FillSelectedCollected(c);
}

void CColorSelectWnd::Notify(ui::TNotifyUI& msg) {
    if (!msg.pSender) {
        NotifyPump(msg);
        return;
    }
    const std::string& name = msg.pSender->GetName();
    if (msg.sType == "click") {
        if (strcasecmp(name.c_str(), "okbtn") == 0) {
            // The result colour is read back from the preview button and made opaque, so it
            // matches what the user sees; without a palette the window closes with 2 and color_ is
            // left as is.
            if (pm_.FindControl("Pallet")) {
                if (ui::CControlUI* show = pm_.FindControl("color_show_btn"))
                    color_ = show->GetBkColor() | 0xFF000000u;
                Close(1);
            } else {
                Close(2);
            }
            return;
        }
        if (strcasecmp(name.c_str(), "cancelbtn") == 0) {
            Close(0);
            return;
        }
        // These two buttons are consumed here and do nothing.
        if (strcasecmp(name.c_str(), "laterbtn") == 0 || strcasecmp(name.c_str(), "menubtn") == 0)
            return;
        if (HandleCaptionButton(*this, name, 0))
            return;
    } else if (msg.sType == "selectchanged") {
        if (int n = NumberAfter(name, "color_option_"); n >= 0) {
            OnPreset(n);
            return;
        }
        if (int n = NumberAfter(name, "collect_color_option_"); n >= 0) {
            OnCollected(n);
            return;
        }
        // Toggling multicolour only switches the preview image; color_ and the swatches stay
        // unchanged.
        if (name == "7color") {
            auto* o = dynamic_cast<ui::COptionUI*>(msg.pSender);
            multiColor_ = o && o->IsSelected();
            if (ui::CControlUI* show = pm_.FindControl("color_show_btn"))
                show->SetBkImage(multiColor_ ? "common/base1.png" : "");
            return;
        }
    } else if (msg.sType == "colorchanged" && name == "Pallet") {
        if (auto* p = dynamic_cast<ui::CColorPaletteUI*>(msg.pSender)) {
            // The palette's colour is taken as the palette gives it, without forcing alpha, and
            // written back to the edits so they agree with the palette.
            const uint32_t c = p->GetSelectColor();
            color_ = c;
            if (ui::CControlUI* show = pm_.FindControl("color_show_btn"))
                show->SetBkColor(c);
            FillSelectedCollected(c);
            const uint8_t rgb[3] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                    static_cast<uint8_t>(c)};
            for (int i = 0; i < 3; ++i)
                if (ui::CControlUI* e = pm_.FindControl(kEdits[i]))
                    e->SetText(std::to_string(rgb[i]));
        }
        return;
    } else if (msg.sType == "killfocus") {
        for (const char* e : kEdits)
            if (name == e) {
                OnEdit();
                return;
            }
    }
    NotifyPump(msg);
}

int64_t CColorSelectWnd::HandleCustomMessage(uint32_t msg, uint64_t wParam, int64_t,
                                             bool& handled) {
    handled = false;
    // The low four bits of a WM_SYSCOMMAND wParam are used by the system, so they are masked
    // before comparing with SC_CLOSE.
    if (msg == ui::WM_SYSCOMMAND && (wParam & 0xFFF0) == ui::SC_CLOSE) {
        // A desktop close ends this window only, as its close button does.
        handled = true;
        Close(0);
    }
    return 0;
}

}  // namespace dravik::lighting
