// A page taller than its window scrolls: stretching panels keep their natural height, the wheel,
// PageUp/PageDown, the bar's thumb and the automation driver bring what lies below into view, a
// grown window needs no scrolling, and the look review names a control the window cuts where
// nothing scrolls.
#include <gtest/gtest.h>

#include <algorithm>

#include "UiTestSupport.h"
#include "ui/Automation.h"
#include "ui/Container.h"
#include "ui/LookReview.h"

using namespace dravik;
using namespace dravik::ui;

namespace {

class ScrollWindow : public test::RecordingWindow {
  public:
    std::string GetSkinFile() override { return "XML_SCROLL"; }
};

class Scrolling : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetQuit();
        auto& rm = CResourceManager::GetInstance();
        rm.SetResourcePath(test::TestSkinPath());
        ASSERT_TRUE(rm.LoadResource("res.xml"));
        wnd.Create(0, "Test", WS_POPUP, 0, 0, 0, 300, 200);
        ASSERT_TRUE(wnd.GetPaintManager().GetRoot());
        wnd.ShowWindow(true);
        AutomationDriver::Settle();
        page = static_cast<CVerticalLayoutUI*>(Find("page"));
        wnd.log.clear();
    }
    void TearDown() override {
        if (wnd.GetHWND())
            wnd.DestroyWindow();
    }
    CControlUI* Find(const std::string& name) { return wnd.GetPaintManager().FindControl(name); }
    void Post(uint32_t msg, uint64_t wParam, Point at = {}) {
        PostMessage(wnd.GetHWND(), msg, wParam, MakeLParam(at.x, at.y));
        AutomationDriver::Settle();
    }
    bool Logged(const std::string& entry) {
        return std::find(wnd.log.begin(), wnd.log.end(), entry) != wnd.log.end();
    }

    ScrollWindow wnd;
    CVerticalLayoutUI* page = nullptr;
    AutomationDriver driver;
};

}  // namespace

TEST_F(Scrolling, ContentKeepsItsNaturalHeightAndTheBarTakesItsStrip) {
    // The page shows 160 px; it holds 8 + 32 + 8 + (4 + 32 + 100 + 32 + 4) + 8 + 32 + 8 = 268.
    EXPECT_EQ(page->GetPos().Height(), 160);
    EXPECT_EQ(Find("panel")->GetPos().Height(), 172);
    EXPECT_EQ(page->ScrollRange(), 108);
    EXPECT_EQ(page->ScrollOffset(), 0);
    EXPECT_EQ(Find("first")->GetPos().right, 300 - 8 - kScrollBarWidth);
    EXPECT_GT(Find("last")->GetPos().top, 200);

    // Grown, the window needs no scrolling: the bar goes, the panel takes the room.
    page->ScrollTo(50);
    wnd.MoveWindow(0, 0, 300, 400);
    AutomationDriver::Settle();
    EXPECT_EQ(page->ScrollRange(), 0);
    EXPECT_EQ(page->ScrollOffset(), 0);
    EXPECT_EQ(Find("first")->GetPos().right, 300 - 8);
    EXPECT_GT(Find("panel")->GetPos().Height(), 172);
}

TEST_F(Scrolling, WheelPageKeysAndThumbMoveTheView) {
    const Point over = Find("inner_a")->GetPos().Center();
    Post(WM_MOUSEWHEEL, static_cast<uint64_t>(static_cast<uint16_t>(-120)) << 16, over);
    EXPECT_EQ(page->ScrollOffset(), 48);
    EXPECT_EQ(Find("first")->GetPos().top, 40 + 8 - 48);
    Post(WM_MOUSEWHEEL, static_cast<uint64_t>(120) << 16, over);
    EXPECT_EQ(page->ScrollOffset(), 0);
    // A dimmed control under the pointer does not stop the page from scrolling.
    Find("inner_a")->SetEnabled(false);
    Post(WM_MOUSEWHEEL, static_cast<uint64_t>(static_cast<uint16_t>(-120)) << 16, over);
    EXPECT_EQ(page->ScrollOffset(), 48);
    Find("inner_a")->SetEnabled(true);

    Post(WM_KEYDOWN, 0x22);  // PageDown: to the end of the range
    EXPECT_EQ(page->ScrollOffset(), 108);
    Post(WM_KEYDOWN, 0x21);              // PageUp
    EXPECT_EQ(page->ScrollOffset(), 0);  // a page up from the end: the top

    // Dragging the thumb down its whole track reaches the end.
    page->ScrollTo(0);
    AutomationDriver::Settle();
    const Rect track{300 - kScrollBarWidth, 40, 300, 200};
    const Point grip{track.Center().x, track.top + 10};
    Post(WM_MOUSEMOVE, 0, grip);
    Post(WM_LBUTTONDOWN, 1, grip);
    Post(WM_MOUSEMOVE, 1, {grip.x, grip.y + 160});
    Post(WM_LBUTTONUP, 0, {grip.x, grip.y + 160});
    EXPECT_EQ(page->ScrollOffset(), 108);
    EXPECT_FALSE(Logged("click:page"));
}

TEST_F(Scrolling, TheDriverScrollsBeforeAClickAndRefusesWhatNoScrollingReaches) {
    EXPECT_EQ(driver.Click(Find("last")), std::nullopt);
    EXPECT_TRUE(Logged("click:last"));
    const Rect last = Find("last")->GetPos();
    EXPECT_GE(last.top, 40);
    EXPECT_LE(last.bottom, 200);
    EXPECT_EQ(driver.Click(Find("first")), std::nullopt);
    EXPECT_TRUE(Logged("click:first"));
    EXPECT_EQ(Find("first")->GetPos().top, 40);  // back up to the view's top

    // Half of it lies beyond the window's right edge, in a row that does not scroll.
    wnd.log.clear();
    auto err = driver.Click(Find("cut_btn"));
    ASSERT_TRUE(err.has_value());
    EXPECT_NE(err->find("not visible"), std::string::npos) << *err;
    EXPECT_FALSE(Logged("click:cut_btn"));
}

TEST_F(Scrolling, TheLookReviewNamesOnlyWhatTheWindowCutsWithoutScrolling) {
    const auto findings = ReviewLook(wnd.GetPaintManager());
    ASSERT_EQ(findings.size(), 1u) << ::testing::PrintToString(findings);
    EXPECT_NE(findings[0].find("control cut_btn is cut off by its window"), std::string::npos)
        << findings[0];
}
