/*
 * Keeps at most one tooltip window alive for the whole program, tracked through g_shown. Show
 * measures the text with the owner's font and DPI, sizes a borderless popup around it, places it
 * below the pointer on the owner's monitor and fills it with a single label attached to the
 * popup's own paint manager. Hide destroys that window through DestroyWindow, whose OnFinalMessage
 * deletes the object. Current reads the text of the tooltip on screen.
 */
#include "ui/TooltipWnd.h"

#include <algorithm>

#include "ui/BasicControls.h"
#include "ui/CairoPainter.h"
#include "ui/PaintManager.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace dravik::ui {
namespace {

constexpr int kPadX = 8, kPadY = 5;  // around the text, 96-DPI pixels
constexpr int kBelowPointer = 20;    // the pointer's own height, so the text is not under it
constexpr int kMaxTextWidth = 360;   // longer texts wrap

class TooltipWindow : public CWindowWnd {
  public:
    std::string GetWindowClassName() const override { return "Tooltip"; }
    // Keeps the paint manager's client size in step with WM_SIZE, using the low 16 bits of each
    // coordinate. Once a root control is attached the manager gets the message first, and whatever
    // it leaves goes to the base window's default handling.
    int64_t HandleMessage(uint32_t msg, uint64_t wParam, int64_t lParam) override {
        int64_t result = 0;
        if (msg == WM_SIZE)
            pm.SetClientSize({LParamX(lParam) & 0xFFFF, LParamY(lParam) & 0xFFFF});
        if (pm.GetRoot() && pm.MessageHandler(msg, wParam, lParam, result))
            return result;
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }
    void OnFinalMessage(HWND) override;

    CPaintManagerUI pm;
    // The paint manager that asked for this tooltip. Show compares it to skip a repeat, and Hide
    // clears it before destroying the window.
    const CPaintManagerUI* owner = nullptr;
    std::string text;
};

// Null whenever no tooltip is recorded. Both Show and Hide update it before the old window is
// destroyed.
TooltipWindow* g_shown = nullptr;

// Clears g_shown only if it still names this window, so a tooltip destroyed some other way leaves
// no dangling pointer. A newer tooltip's entry is left alone.
void TooltipWindow::OnFinalMessage(HWND) {
    if (g_shown == this)
        g_shown = nullptr;
    delete this;
}

}  // namespace

void CTooltipWnd::Show(CPaintManagerUI& owner, const std::string& text, Point at) {
    if (g_shown && g_shown->owner == &owner && g_shown->text == text)
        return;  // another rest on the same control: the tooltip stays where it is
    Hide();
    CWindowWnd* ownerWnd = owner.GetWindow();
    // Empty text only hides the old tooltip. An owner with no window or no handle gives the popup
    // nothing to attach to.
    if (text.empty() || !ownerWnd || !ownerWnd->GetHWND())
        return;
    auto* wnd = new TooltipWindow;
    wnd->owner = &owner;
    wnd->text = text;
    wnd->pm.SetDPI(owner.GetDPI());
    FontInfo font;
    if (const FontInfo* f = owner.GetFont(-1))
        font = *f;
    const double scale = owner.GetDPI() / 96.0;
    const TextExtent extent = MeasureText(text, font, scale, owner.Scale(kMaxTextWidth));
    // Adds padding on both sides plus one border pixel on each side. For example, text 100 wide at
    // 96 DPI gives 100 + 16 + 2 = 118.
    const int width = extent.width + 2 * owner.Scale(kPadX) + 2;
    const int height = extent.height + 2 * owner.Scale(kPadY) + 2;
    // Below the pointer, kept on the owner's monitor (above the pointer when there is no room).
    const Rect monitor = MonitorRectOf(ownerWnd->GetHWND());
    int y = at.y + owner.Scale(kBelowPointer);
    if (y + height > monitor.bottom)
        y = std::max(monitor.top, at.y - height - owner.Scale(4));
    // The inner max keeps std::clamp's range valid when the popup is wider than the monitor; x
    // then becomes the monitor's left edge.
    const int x = std::clamp(at.x, monitor.left, std::max(monitor.left, monitor.right - width));
    if (!wnd->Create(ownerWnd->GetHWND(), "", WS_POPUP,
                     WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, x, y, width, height)) {
        // The popup was never recorded in g_shown, so freeing it here leaves the shared pointer as
        // Hide left it.
        delete wnd;
        return;
    }
    wnd->pm.Init(wnd);
    wnd->pm.SetClientSize({width, height});
    auto* label = new CLabelUI;
    label->SetName("tooltip_text");
    label->SetText(text);
    label->SetBkColor(0xFF2A2E36);
    label->SetAttribute("bordercolor", "#FF3A3F49");
    label->SetAttribute("bordersize", "1");
    label->SetAttribute("textcolor", "#FFE8EAED");
    label->SetAttribute("textpadding", std::to_string(kPadX) + "," + std::to_string(kPadY) + "," +
                                           std::to_string(kPadX) + "," + std::to_string(kPadY));
    label->SetAttribute("wordbreak", "true");
    wnd->pm.AttachDialog(label);
    // Recorded before showing, so a repeat Show for the same owner and text returns early.
    g_shown = wnd;
    wnd->ShowWindow(true, false);
}

void CTooltipWnd::Hide(const CPaintManagerUI* owner) {
    TooltipWindow* wnd = g_shown;
    // With an owner given, a tooltip shown for another paint manager stays.
    if (!wnd || (owner && wnd->owner != owner))
        return;
    // Cleared before DestroyWindow, because OnFinalMessage deletes the object.
    g_shown = nullptr;
    wnd->owner = nullptr;
    wnd->DestroyWindow();
}

std::string CTooltipWnd::Current() {
    return g_shown ? g_shown->text : std::string();
}

}  // namespace dravik::ui
