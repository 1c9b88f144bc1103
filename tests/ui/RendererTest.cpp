// The renderer's text placement, DPI scaling and script coverage on real pixels, what a change
// marks for repainting, and the window commands nobody handles.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>

#include "TestCanvas.h"
#include "UiTestSupport.h"
#include "ui/Automation.h"
#include "ui/BasicControls.h"
#include "ui/CairoPainter.h"
#include "ui/PaintManager.h"

using namespace dravik;
using namespace dravik::ui;
using dravik::test::TestCanvas;

namespace {

const FontInfo kFont{"Noto Sans", 14, false, false, false};

}  // namespace

TEST(Renderer, TextIsPlacedByItsAlignmentAndWrapsOnlyWhenAsked) {
    const std::string longText = "one two three four five six seven eight";
    const struct {
        const char* what;
        std::string text;
        uint32_t style;
        std::function<bool(const Rect& ink)> holds;
    } cases[] = {
        // A single line stays one line however narrow the box (it is clipped, never wrapped).
        {"single line", longText, DT_LEFT, [](const Rect& i) { return i.bottom <= 24; }},
        {"word break", longText, DT_WORDBREAK, [](const Rect& i) { return i.bottom > 40; }},
        {"centre", "ab", DT_CENTER,
         [](const Rect& i) { return std::abs((i.left + i.right) / 2 - 60) <= 2; }},
        {"right", "ab", DT_RIGHT, [](const Rect& i) { return i.right >= 116 && i.left > 90; }},
        {"middle", "ab", DT_CENTER | DT_VCENTER,
         [](const Rect& i) { return std::abs((i.top + i.bottom) / 2 - 40) <= 3; }},
        {"bottom", "ab", DT_BOTTOM, [](const Rect& i) { return i.bottom >= 74 && i.top > 50; }},
    };
    for (const auto& c : cases) {
        TestCanvas canvas(160, 100);
        CairoPainter painter(canvas.Cr());
        painter.DrawText({0, 0, 120, 80}, c.text, 0xFF000000, kFont, c.style);
        Rect ink = canvas.Ink();
        EXPECT_TRUE(c.holds(ink)) << c.what << ": ink " << ink.left << "," << ink.top << ","
                                  << ink.right << "," << ink.bottom;
    }
}

TEST(Renderer, SkinSizesGrowWithTheDpi) {
    // A border of 2 at 96 DPI is 3 pixels wide at 144.
    for (double scale : {1.0, 1.5}) {
        TestCanvas canvas(40, 40);
        CairoPainter painter(canvas.Cr(), scale);
        painter.DrawBorder({0, 0, 40, 40}, 0xFFFF0000, 2, 0, 0);
        EXPECT_EQ(canvas.Pixel(1, 20), 0xFFFF0000u) << scale;
        EXPECT_EQ(canvas.Pixel(2, 20), scale == 1.0 ? 0xFFFFFFFFu : 0xFFFF0000u) << scale;
    }
    TextExtent at96 = MeasureText("Hg", kFont, 1.0), at144 = MeasureText("Hg", kFont, 1.5);
    EXPECT_NEAR(at144.height, at96.height * 1.5, 2);
    EXPECT_NEAR(at144.width, at96.width * 1.5, 2);
}

TEST(Renderer, ASelectedOptionKeepsItsSelectionColourUnderThePointerAndWhilePressed) {
    // bk, hot and pushed greys; selected accent and its hover shade.
    const Color bk = 0xFF202020, hot = 0xFF404040, pushed = 0xFF606060, sel = 0xFF3D7BD9,
                selHot = 0xFF5A90E0;
    const struct {
        bool selected, hovered, pressed, hoverShade;
        Color expected;
    } cases[] = {
        {false, false, false, true, bk},   {false, true, false, true, hot},
        {false, true, true, true, pushed}, {true, false, false, true, sel},
        {true, true, false, true, selHot}, {true, true, false, false, sel},
        {true, true, true, true, selHot},  {true, false, true, false, sel},
    };
    for (const auto& c : cases) {
        COptionUI option;
        option.SetAttribute("bkcolor", "#FF202020");
        option.SetAttribute("hotbkcolor", "#FF404040");
        option.SetAttribute("pushedbkcolor", "#FF606060");
        option.SetAttribute("selectedbkcolor", "#FF3D7BD9");
        if (c.hoverShade)
            option.SetAttribute("selectedhotbkcolor", "#FF5A90E0");
        option.SetPos({0, 0, 20, 20});
        option.Selected(c.selected, false);
        TEventUI e;
        e.ptMouse = {5, 5};
        if (c.hovered) {
            e.type = UIEvent::MouseEnter;
            option.DoEvent(e);
        }
        if (c.pressed) {
            e.type = UIEvent::ButtonDown;
            option.DoEvent(e);
        }
        TestCanvas canvas(20, 20);
        CairoPainter painter(canvas.Cr());
        option.DoPaint(painter, {0, 0, 20, 20});
        EXPECT_EQ(canvas.Pixel(10, 10), c.expected)
            << "selected " << c.selected << " hovered " << c.hovered << " pressed " << c.pressed
            << " shade " << c.hoverShade;
    }
}

// A button disabled while the pointer is over it (a save that has just started) is drawn in its
// plain colour, not its hover or pressed shade.
TEST(Renderer, AButtonDisabledUnderThePointerLosesItsHoverAndPressedShade) {
    for (bool pressed : {false, true}) {
        CButtonUI button;
        button.SetAttribute("bkcolor", "#FF202020");
        button.SetAttribute("hotbkcolor", "#FF404040");
        button.SetAttribute("pushedbkcolor", "#FF606060");
        button.SetPos({0, 0, 20, 20});
        TEventUI e;
        e.ptMouse = {5, 5};
        e.type = UIEvent::MouseEnter;
        button.DoEvent(e);
        if (pressed) {
            e.type = UIEvent::ButtonDown;
            button.DoEvent(e);
        }
        button.SetEnabled(false);
        TestCanvas canvas(20, 20);
        CairoPainter painter(canvas.Cr());
        button.DoPaint(painter, {0, 0, 20, 20});
        EXPECT_EQ(canvas.Pixel(10, 10), 0xFF202020u) << "pressed " << pressed;
    }
}

TEST(Renderer, ChineseThaiAndLatinFindFontsAndThaiMarksStack) {
    for (const char* text : {"未检测到设备，请连接设备", "ภาษาไทย", "Polling rate", "V1.0.0"})
        EXPECT_EQ(MeasureText(text, kFont).unknownGlyphs, 0) << text;
    // Shaped Thai puts the vowel and the tone mark above the consonant: no advance of their own.
    EXPECT_NEAR(MeasureText("ที่", kFont).width, MeasureText("ท", kFont).width, 1);
    // A face the system lacks falls back to the same faces, not to missing glyphs.
    EXPECT_EQ(MeasureText("中文", {"No Such Face", 14, false, false, false}).unknownGlyphs, 0);
}

TEST(Renderer, AChangeMarksOnlyItsParentForRepaintALayoutChangeTheWholeWindow) {
    ResetQuit();
    auto& rm = CResourceManager::GetInstance();
    rm.SetResourcePath(test::TestSkinPath());
    ASSERT_TRUE(rm.LoadResource("res.xml"));
    test::RecordingWindow wnd;
    wnd.Create(0, "Test", WS_POPUP | WS_VISIBLE, 0, 0, 0, 400, 300);
    CPaintManagerUI& pm = wnd.GetPaintManager();
    AutomationDriver::Settle();
    EXPECT_EQ(pm.TakeInvalidRect(), (Rect{0, 0, 400, 300}));
    EXPECT_FALSE(pm.IsDirty());

    CControlUI* btn = pm.FindControl("btn");
    PostMessage(wnd.GetHWND(), WM_MOUSEMOVE, 0,
                MakeLParam(btn->GetPos().Center().x, btn->GetPos().Center().y));
    AutomationDriver::Settle();
    ASSERT_EQ(pm.GetHot(), btn);
    EXPECT_EQ(pm.TakeInvalidRect(), pm.FindControl("row")->GetPos());
    // Two changes far apart: the box around both.
    btn->SetText("Other");
    pm.FindControl("pagebtn")->SetText("x");
    const Rect row = pm.FindControl("row")->GetPos(), page = pm.FindControl("page")->GetPos();
    EXPECT_EQ(pm.TakeInvalidRect(), (Rect{std::min(row.left, page.left), row.top,
                                          std::max(row.right, page.right), page.bottom}));
    pm.FindControl("hidden_label")->SetVisible(true);
    EXPECT_EQ(pm.TakeInvalidRect(), (Rect{0, 0, 400, 300}));
    // Setting what a control already shows marks nothing: pollers set the same values again and
    // again, and an idle window must not repaint for them.
    btn->SetBkColor(btn->GetBkColor());
    btn->SetBkImage(btn->GetBkImage());
    btn->SetText(btn->GetText());
    CProgressUI progress;
    progress.SetManager(&pm, btn->GetParent());
    progress.SetValue(40);
    pm.TakeInvalidRect();
    progress.SetValue(40);
    EXPECT_TRUE(pm.TakeInvalidRect().Empty());
    EXPECT_FALSE(pm.IsDirty());
    wnd.DestroyWindow();
}

TEST(Renderer, WindowCommandsNobodyHandlesAndDpiChangesActOnTheWindow) {
    ResetQuit();
    auto& rm = CResourceManager::GetInstance();
    rm.SetResourcePath(test::TestSkinPath());
    ASSERT_TRUE(rm.LoadResource("res.xml"));
    test::RecordingWindow wnd;
    wnd.Create(0, "Test", WS_POPUP | WS_VISIBLE, 0, 10, 20, 400, 300);
    // The layout's size, then scaled from the top-left corner with the DPI.
    EXPECT_EQ(wnd.GetWindowRect(), (Rect{10, 20, 410, 320}));
    wnd.GetPaintManager().SetDPI(144);
    EXPECT_EQ(wnd.GetWindowRect(), (Rect{10, 20, 610, 470}));
    EXPECT_EQ(wnd.GetPaintManager().GetClientSize(), (Size{600, 450}));
    wnd.GetPaintManager().SetDPI(96);
    EXPECT_EQ(wnd.GetWindowRect(), (Rect{10, 20, 410, 320}));

    SendMessage(wnd.GetHWND(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(wnd.IsMinimized());
    wnd.ShowWindow(false);
    SendMessage(wnd.GetHWND(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(wnd.IsMinimized());
    EXPECT_TRUE(wnd.IsVisible());
    HWND h = wnd.GetHWND();
    SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    AutomationDriver::Settle();
    EXPECT_FALSE(IsWindow(h));
}

TEST(Renderer, TheCaptionMovesTheWindowExceptWhereAControlTakesThePress) {
    ResetQuit();
    auto& rm = CResourceManager::GetInstance();
    rm.SetResourcePath(test::TestSkinPath());
    ASSERT_TRUE(rm.LoadResource("res.xml"));
    class DisplaySkinWindow : public WindowImplBase {
      public:
        std::string GetSkinFile() override { return "XML_DISPLAY"; }
    } wnd;
    wnd.Create(0, "caption", WS_POPUP | WS_VISIBLE, 0, 0, 0, 400, 300);
    CPaintManagerUI& pm = wnd.GetPaintManager();
    pm.LayoutIfNeeded();
    // caption="0,0,0,60": the top 60 pixels across; the row's own background counts, its button
    // and edit do not, nor does anything below.
    const struct {
        Point at;
        bool caption;
    } cases[] = {{{330, 30}, true},  {{5, 5}, true},      {{50, 30}, false},
                 {{200, 30}, false}, {{330, 100}, false}, {{399, 59}, true}};
    for (const auto& c : cases)
        EXPECT_EQ(pm.IsCaptionAt(c.at), c.caption) << c.at.x << "," << c.at.y;
    // Scaled with the DPI; a disabled window (a modal's owner) does not move.
    pm.SetDPI(144);
    pm.LayoutIfNeeded();
    EXPECT_TRUE(pm.IsCaptionAt({500, 85}));
    wnd.EnableWindow(false);
    EXPECT_FALSE(pm.IsCaptionAt({500, 85}));
    wnd.DestroyWindow();
}
