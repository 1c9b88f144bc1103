/*
 * Drives the UI toolkit end to end against the skin in the test resources. Most tests use a fresh
 * RecordingWindow built from res.xml, act on its controls through an AutomationDriver as a user
 * would, and check positions, state and the notifications the window recorded as "type:name"
 * strings. SetUp registers two factory tags before the resources load so the builder can resolve
 * them. It clears the log once the window has settled, so each test sees only what it caused
 * itself. Changes made from code are checked to stay silent and user actions to notify; a few
 * tests build their own paint manager or windows to cover float layout and DPI inheritance.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "UiTestSupport.h"
#include "platform/Clock.h"
#include "ui/Automation.h"
#include "ui/ComboWnd.h"
#include "ui/Container.h"
#include "ui/ListControls.h"
#include "ui/Screen.h"

using namespace dravik;
using namespace dravik::ui;
using dravik::test::RecordingWindow;

namespace {

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clears any quit left over from an earlier test, so the pumping and nested loops in this
        // one are not ended at once.
        ResetQuit();
        // Both tags make a label marked "factory", so the user data shows which path created a
        // control; they must be registered before LoadResource builds the layout.
        CControlFactory::GetInstance().RegistControl("FactoryThing", [] {
            auto* c = new CLabelUI;
            c->SetUserData("factory");
            return c;
        });
        CControlFactory::GetInstance().RegistControl("CallbackThing", [] {
            auto* c = new CLabelUI;
            c->SetUserData("factory");
            return c;
        });
        auto& rm = CResourceManager::GetInstance();
        rm.SetResourcePath(test::TestSkinPath());
        ASSERT_TRUE(rm.LoadResource("res.xml"));
        // The layout is asked for at 400 x 300, which is the root rectangle that the layout test
        // expects.
        wnd.Create(0, "Test", WS_POPUP, 0, 0, 0, 400, 300);
        ASSERT_TRUE(wnd.GetPaintManager().GetRoot());
        wnd.ShowWindow(true);
        AutomationDriver::Settle();
        // Settling first and then clearing drops the notifications from creating and showing the
        // window.
        wnd.log.clear();
    }
    void TearDown() override {
        // A test may already have destroyed the window, so it is destroyed only while it still has
        // a handle.
        if (wnd.GetHWND())
            wnd.DestroyWindow();
        CControlFactory::GetInstance().Clear();
    }
    // Returns null for a name that is not in the tree; the tests for dropped tags rely on this.
    CControlUI* Find(const std::string& name) { return wnd.GetPaintManager().FindControl(name); }
    template <typename T>
    T* As(const std::string& name, const char* iface) {
        // The interface is looked up by its string name; a missing control or a null interface
        // both give null to the caller.
        CControlUI* c = Find(name);
        return c ? static_cast<T*>(c->GetInterface(iface)) : nullptr;
    }

    // Records every notification the window receives; Of filters that log by type.
    RecordingWindow wnd;
    AutomationDriver driver;
};

}  // namespace

TEST_F(UiTest, BuilderResolvesTagsInOrderAndDropsUnknownOnes) {
    // The window's callback wins over the factory; sub-layouts see only the factory.
    EXPECT_EQ(Find("from_callback")->GetUserData(), "callback");
    // The sub-layout's tag resolves through the factory even where its name says it should not
    // exist, because the callback is not consulted there.
    EXPECT_EQ(Find("sub_factory")->GetUserData(), "factory");
    EXPECT_EQ(Find("sub_callback_should_not_exist")->GetUserData(), "factory");
    EXPECT_EQ(Find("sub_label")->GetText(), "inside");
    // An unknown tag is dropped together with everything under it, so its child is not found
    // either.
    EXPECT_EQ(Find("ghost"), nullptr);
    EXPECT_EQ(Find("ghost_child"), nullptr);
    EXPECT_EQ(wnd.GetPaintManager().GetFont(3)->size, 18);
    EXPECT_EQ(CControlFactory::GetInstance().RegisteredNames(),
              (std::vector<std::string>{"FactoryThing", "CallbackThing"}));
}

TEST_F(UiTest, LayoutPlacesFixedAndStretchChildrenAndScalesWithDpi) {
    AutomationDriver::Settle();
    EXPECT_EQ(Find("root")->GetPos(), (Rect{0, 0, 400, 300}));
    EXPECT_EQ(Find("row")->GetPos(), (Rect{10, 10, 390, 50}));
    EXPECT_EQ(Find("btn")->GetPos(), (Rect{10, 10, 90, 50}));
    EXPECT_EQ(Find("opt_a")->GetPos().left, 94);
    EXPECT_EQ(Find("slider")->GetPos().top, 55);
    // The filler stretches over what the fixed children leave.
    EXPECT_EQ(Find("filler")->GetPos().bottom, 290);
    wnd.GetPaintManager().SetDPI(144);
    AutomationDriver::Settle();
    // At 144 DPI every coordinate is scaled by 144/96 = 1.5: (10, 10, 90, 50) becomes (15, 15,
    // 135, 75).
    EXPECT_EQ(Find("btn")->GetPos(), (Rect{15, 15, 135, 75}));
}

TEST_F(UiTest, ClickNotifiesAndDisabledContainerBlocksInput) {
    driver.Click(Find("btn"));
    // The click lands on a control under a disabled container, so no "click" is recorded for it.
    driver.Click(Find("deadbtn"));
    EXPECT_EQ(wnd.Of({"click"}), (std::vector<std::string>{"click:btn"}));
    EXPECT_FALSE(Find("deadbtn")->IsEffectivelyEnabled());
}

TEST_F(UiTest, OptionGroupNotifiesOnlyTheNewlySelectedAndCheckBoxEveryToggle) {
    auto* a = As<COptionUI>("opt_a", "Option");
    auto* b = As<COptionUI>("opt_b", "Option");
    // The first click selects opt_b and notifies; the option that loses its selection does not
    // notify.
    driver.Click(b);
    driver.Click(b);  // already selected: nothing changes
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(a->IsSelected());
    driver.Click(Find("chk"));
    driver.Click(Find("chk"));
    EXPECT_EQ(wnd.Of({"selectchanged"}),
              (std::vector<std::string>{"selectchanged:opt_b", "selectchanged:chk",
                                        "selectchanged:chk"}));
    // The false second argument suppresses the notification, but the group still deselects b, as
    // the next two checks show.
    a->Selected(true, false);  // from code, silently
    EXPECT_FALSE(b->IsSelected());
    EXPECT_EQ(wnd.Of({"selectchanged"}).size(), 3u);
}

TEST_F(UiTest, SliderNotifiesWhileDraggingAndOnReleaseButNotFromCode) {
    auto* s = As<CSliderUI>("slider", "Slider");
    // A value set from code changes the slider without any notification.
    s->SetValue(500);
    EXPECT_TRUE(wnd.Of({"valuechanged", "movevaluechanged"}).empty());
    // Driver actions are asserted false when they go through, and the value check that follows
    // confirms the change.
    ASSERT_FALSE(driver.Set(s, "730"));
    EXPECT_EQ(s->GetValue(), 730);
    auto seen = wnd.Of({"valuechanged", "movevaluechanged"});
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), "movevaluechanged:slider");
    EXPECT_EQ(seen.back(), "valuechanged:slider");
    // A press and release without moving still ends in one "valuechanged".
    wnd.log.clear();
    Point thumb = s->GetThumbRect().Center();
    // The x offsets are relative to the slider's left edge and both points are the thumb's centre,
    // so the press and the release happen at the same spot.
    driver.Drag(s, thumb.x - s->GetPos().left, 5, thumb.x - s->GetPos().left, 5);
    EXPECT_EQ(wnd.Of({"valuechanged", "movevaluechanged"}),
              (std::vector<std::string>{"valuechanged:slider"}));
    EXPECT_EQ(s->GetValue(), 730);
}

TEST_F(UiTest, EditTypingReturnAndLeavingNotifyInOrder) {
    auto* e = As<CEditUI>("edit", "Edit");
    e->SetText("x");  // from code: silent
    driver.Click(e);
    // Each typed character adds its own "textchanged", which is why two are expected for "ab".
    driver.Type("ab");
    driver.Key("Enter", "");
    // Clicking another control moves focus away from the edit, and that produces "killfocus".
    driver.Click(Find("btn"));
    EXPECT_EQ(e->GetText(), "xab");
    EXPECT_EQ(wnd.Of({"textchanged", "return", "killfocus"}),
              (std::vector<std::string>{"textchanged:edit", "textchanged:edit", "return:edit",
                                        "killfocus:edit"}));
    driver.Set(e, "123456789");  // cut to maxchar 5
    EXPECT_EQ(e->GetText(), "12345");
}

TEST_F(UiTest, ListAndComboSelectionNotifyAsUsersAndStaySilentFromCode) {
    auto* list = As<CListUI>("list", "List");
    auto* combo = As<CComboUI>("combo", "Combo");
    // Selections made from code with these flags produce neither "itemselect" nor "itemclick".
    list->SelectItem(1, false, false);
    combo->SelectItem(0, false, false);
    EXPECT_TRUE(wnd.Of({"itemselect", "itemclick"}).empty());
    ASSERT_FALSE(driver.Choose(list, 3));  // below the fold: scrolled into view, then clicked
    ASSERT_FALSE(driver.Choose(combo, 1));
    // Only the list reports an "itemclick", from its item li3, and that comes before the list's
    // "itemselect"; the combo reports only "itemselect".
    EXPECT_EQ(wnd.Of({"itemselect", "itemclick"}),
              (std::vector<std::string>{"itemclick:li3", "itemselect:list", "itemselect:combo"}));
    // The combo's choice was made in its drop-down, which closed again.
    for (CWindowWnd* w : WindowsInZOrder())
        EXPECT_NE(w->GetWindowClassName(), "ComboWnd");
    EXPECT_EQ(list->GetCurSel(), 3);
    EXPECT_TRUE(list->HasScrollBar());
    EXPECT_EQ(combo->GetText(), "one");
    // The "value" property is the selected index, while the text is that entry's label.
    EXPECT_EQ(driver.Property(combo, "value"), "1");
    EXPECT_EQ(driver.Property(list, "count"), "4");
    // The entry already chosen, chosen again: no new selection, and the drop-down goes too.
    ASSERT_FALSE(driver.Choose(combo, 1));
    EXPECT_EQ(wnd.Of({"itemselect"}).size(), 2u);
    for (CWindowWnd* w : WindowsInZOrder())
        EXPECT_NE(w->GetWindowClassName(), "ComboWnd");
}

TEST_F(UiTest, NotificationsReachTheVirtualWindowPumpByName) {
    CNotifyPump page;
    std::vector<std::string> pageClicks;
    page.OnNotifyType("click", [&](TNotifyUI& m) { pageClicks.push_back(m.pSender->GetName()); });
    // The pump is a local object, so it is registered here and removed at the end, before it goes
    // out of scope.
    ASSERT_TRUE(wnd.AddVirtualWnd("page", &page));
    driver.Click(Find("pagebtn"));
    driver.Click(Find("btn"));
    // The page's pump sees only the click on pagebtn and not the one on btn, which belongs outside
    // the page.
    EXPECT_EQ(pageClicks, (std::vector<std::string>{"pagebtn"}));
    wnd.RemoveVirtualWnd("page");
}

TEST_F(UiTest, ControlAndWindowTimersFireUntilKilled) {
    CControlUI* btn = Find("btn");
    ASSERT_TRUE(btn->SetTimer(1032, 20));
    ASSERT_TRUE(SetTimer(wnd.GetHWND(), 77, 20));
    // Pumps in 10 ms slices until the condition holds or 10 s have passed, and then returns the
    // condition as it stands.
    auto pumpUntil = [](const std::function<bool()>& done) {
        const uint64_t end = platform::NowMs() + 10000;
        while (!done() && platform::NowMs() < end)
            PumpMessages(10);
        return done();
    };
    ASSERT_TRUE(
        pumpUntil([&] { return wnd.Of({"timer"}).size() >= 2 && wnd.TimerCount(77) >= 2; }));
    // The control timer is delivered as a notification from btn, while the window timer is only
    // counted.
    EXPECT_EQ(wnd.Of({"timer"}).front(), "timer:btn");
    ASSERT_TRUE(btn->KillTimer(1032));
    const size_t fired = wnd.Of({"timer"}).size();
    // The window timer goes on: two more of its rounds, and the killed one stays silent.
    const size_t windowFired = wnd.TimerCount(77);
    // Two more rounds of the window timer show that pumping went on long enough for the killed
    // timer to fire, had it still been live.
    ASSERT_TRUE(pumpUntil([&] { return wnd.TimerCount(77) >= windowFired + 2; }));
    EXPECT_EQ(wnd.Of({"timer"}).size(), fired);
    EXPECT_TRUE(KillTimer(wnd.GetHWND(), 77));
    // The timer has already been killed, so killing it a second time fails.
    EXPECT_FALSE(KillTimer(wnd.GetHWND(), 77));
}

TEST_F(UiTest, ScriptLookupFollowsTheNameRules) {
    // Lookups for actions take a path separated by "/" and ignore case.
    EXPECT_EQ(driver.FindForAction("ROW/BTN"), Find("btn"));
    EXPECT_EQ(driver.FindForAction("page/btn"), nullptr);  // no btn inside page
    // Hidden controls cannot be found for actions but can be found for queries, so a script can
    // still read their state.
    EXPECT_EQ(driver.FindForAction("hidden_label"), nullptr);
    EXPECT_EQ(driver.FindForQuery("hidden_label"), Find("hidden_label"));
    EXPECT_EQ(driver.Property(Find("hidden_label"), "visible"), "false");
}

TEST(Layout, FloatControlsFollowTheirParentWithRelativePositions) {
    CPaintManagerUI pm;
    CDialogBuilder builder;
    pm.AttachDialog(builder.CreateFromText(
        "<Container>"
        "<Control name=\"fixed\" float=\"true\" pos=\"10,10,30,30\"/>"
        "<Control name=\"corner\" float=\"true\" pos=\"80,80,100,100\" "
        "relativepos=\"100,100,0,0\"/>"
        "<Control name=\"stretch\" float=\"true\" pos=\"0,50,100,60\" relativepos=\"0,0,100,0\"/>"
        "</Container>"));
    // At the base size of 100 x 100 each pos applies exactly as written.
    pm.SetClientSize({100, 100});
    pm.LayoutIfNeeded();
    EXPECT_EQ(pm.FindControl("corner")->GetPos(), (Rect{80, 80, 100, 100}));
    pm.SetClientSize({200, 150});
    pm.LayoutIfNeeded();
    EXPECT_EQ(pm.FindControl("fixed")->GetPos(), (Rect{10, 10, 30, 30}));
    // relativepos moves an edge by its percentage of the growth: the client grows by 100 x 50, so
    // corner moves from 80 to 80 + 100 = 180 across and from 80 to 80 + 50 = 130 down.
    EXPECT_EQ(pm.FindControl("corner")->GetPos(), (Rect{180, 130, 200, 150}));
    // Only the right edge follows the growth at 100%, so it goes from 100 to 200.
    EXPECT_EQ(pm.FindControl("stretch")->GetPos(), (Rect{0, 50, 200, 60}));
}

TEST_F(UiTest, DropDownIsSizedOnceForItsOwnersDpiAndStaysOnTheScreen) {
    auto* combo = As<CComboUI>("combo", "Combo");
    ASSERT_TRUE(combo);
    // The DPI is raised before the drop-down opens, so its size must come from the owner's DPI.
    wnd.GetPaintManager().SetDPI(144);
    AutomationDriver::Settle();
    // The combo ends 10 pixels above the screen's bottom, and the window reaches past its
    // right edge: the list cannot open below the combo nor start at its left.
    const Size screen = ScreenSize();
    const Rect r = wnd.GetWindowRect();
    wnd.MoveWindow(screen.cx - r.Width() + 40, screen.cy - combo->GetPos().bottom - 10, r.Width(),
                   r.Height());
    AutomationDriver::Settle();
    ASSERT_FALSE(driver.Click(combo));
    CComboWnd* drop = nullptr;
    // Keeps the last ComboWnd in the z-order list as the open drop-down.
    for (CWindowWnd* w : WindowsInZOrder())
        if (w->GetWindowClassName() == "ComboWnd")
            drop = static_cast<CComboWnd*>(w);
    ASSERT_TRUE(drop);
    int shown = 0;
    // Only visible items count toward the drop-down's height.
    for (int i = 0; i < combo->GetCount(); ++i)
        shown += combo->GetItemAt(i)->IsVisible() ? 1 : 0;
    const Rect at = drop->GetWindowRect();
    EXPECT_EQ(drop->GetPaintManager().GetDPI(), 144);
    EXPECT_EQ(at.Width(), combo->GetPos().Width());
    // Visible items are capped at 8 and the product is divided as an integer: with 10 shown, 8 *
    // 26 * 144 / 96 + 2 = 314.
    EXPECT_EQ(at.Height(), std::min(shown, 8) * 26 * 144 / 96 + 2);
    EXPECT_GE(at.left, 0);
    EXPECT_GE(at.top, 0);
    EXPECT_LE(at.right, screen.cx);
    EXPECT_LE(at.bottom, screen.cy);
    // Above the combo, where there was room.
    EXPECT_LE(at.bottom, combo->GetPos().top + wnd.GetWindowRect().top);
    drop->Close(IDCANCEL);
    AutomationDriver::Settle();
}

TEST_F(UiTest, AnOwnedWindowTakesItsOwnersDpiAndScalesItsLayoutSizeOnce) {
    wnd.GetPaintManager().SetDPI(144);
    RecordingWindow owned;
    // An owner handle is passed here, which is where the owned window gets its DPI from.
    ASSERT_TRUE(owned.Create(wnd.GetHWND(), "Owned", WS_POPUP, 0, 0, 0, 400, 300));
    EXPECT_EQ(owned.GetPaintManager().GetDPI(), 144);
    // The layout says 400 x 300 at 96 DPI.
    EXPECT_EQ(owned.GetWindowRect().Width(), 600);
    EXPECT_EQ(owned.GetWindowRect().Height(), 450);
    owned.DestroyWindow();
    // Without an owner a window starts at 96 DPI, at the layout's size.
    RecordingWindow alone;
    ASSERT_TRUE(alone.Create(0, "Alone", WS_POPUP, 0, 0, 0, 400, 300));
    EXPECT_EQ(alone.GetPaintManager().GetDPI(), 96);
    EXPECT_EQ(alone.GetWindowRect().Width(), 400);
    alone.DestroyWindow();
}
