// Tooltips: a rest of the pointer over a control shows its text (or that of the nearest layout
// around it that has one) in a window of its own below the pointer, which never becomes where
// keys or screenshots go; moving to another control, a click, the wheel or a key take it away.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/Automation.h"
#include "ui/TooltipWnd.h"

using namespace dravik;
using namespace dravik::ui;

namespace {

class Tooltip : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetQuit();
        auto& rm = CResourceManager::GetInstance();
        rm.SetResourcePath(test::TestSkinPath());
        ASSERT_TRUE(rm.LoadResource("res.xml"));
        wnd.Create(0, "Test", WS_POPUP, 0, 100, 50, 400, 300);
        ASSERT_TRUE(wnd.GetPaintManager().GetRoot());
        wnd.ShowWindow(true);
        AutomationDriver::Settle();
    }
    void TearDown() override {
        if (wnd.GetHWND())
            wnd.DestroyWindow();
        ResetQuit();
    }
    CControlUI* Find(const char* name) { return wnd.GetPaintManager().FindControl(name); }
    // The pointer moves onto the control's middle and rests there.
    void RestOn(CControlUI* c) {
        const Point p = c->GetPos().Center();
        SendMessage(wnd.GetHWND(), WM_MOUSEMOVE, 0, MakeLParam(p.x, p.y));
        SendMessage(wnd.GetHWND(), WM_MOUSEHOVER, 0, MakeLParam(p.x, p.y));
    }
    test::RecordingWindow wnd;
};

TEST_F(Tooltip, ARestShowsItAndMovesClicksWheelAndKeysTakeItAway) {
    CControlUI* btn = Find("btn");
    CControlUI* chk = Find("chk");
    ASSERT_TRUE(btn && chk && btn->GetParent());
    btn->SetToolTip("Save the profile");
    btn->GetParent()->SetToolTip("The row");
    RestOn(btn);
    EXPECT_EQ(CTooltipWnd::Current(), "Save the profile");
    // Below the pointer, on a window of its own that keys and screenshots never go to.
    CWindowWnd* top = WindowsInZOrder().front();
    ASSERT_NE(top, &wnd);
    EXPECT_FALSE(top->TakesFocus());
    const Point p = btn->GetPos().Center();
    EXPECT_GT(top->GetWindowRect().top, 50 + p.y);

    const struct {
        const char* what;
        uint32_t msg;
    } ways[] = {{"click", WM_LBUTTONDOWN}, {"wheel", WM_MOUSEWHEEL}, {"key", WM_KEYDOWN}};
    for (const auto& w : ways) {
        RestOn(chk);  // a control without a tooltip of its own: none, unless its row has one
        RestOn(btn);
        ASSERT_EQ(CTooltipWnd::Current(), "Save the profile") << w.what;
        SendMessage(wnd.GetHWND(), w.msg, 0, MakeLParam(p.x, p.y));
        EXPECT_EQ(CTooltipWnd::Current(), "") << w.what;
    }
    // A control without one shows the tooltip of the layout around it.
    btn->SetToolTip("");
    RestOn(chk);
    RestOn(btn);
    EXPECT_EQ(CTooltipWnd::Current(), "The row");
    wnd.DestroyWindow();
    EXPECT_EQ(CTooltipWnd::Current(), "");
}

}  // namespace
