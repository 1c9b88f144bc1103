/*
 * End-to-end tests of the main window through MainWndFixture, which supplies simulated devices
 * (`sim`), message sending, pumping, recorded broadcasts and lookups for tabs and devices. Pure
 * helpers (tray menu placement, DPI per monitor) are checked directly. The rest starts the window,
 * plugs simulated devices, and then drives it with Notify or window messages. The tests cover
 * routing tables, tab and page selection, light control, power suspend, game mode, DPI handling,
 * the tray, a blocked data folder and thread shutdown. MessageBoxCloser closes modal message boxes
 * from queued tasks, so tests that raise them do not block.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/RegisteredMessages.h"
#include "platform/Trace.h"
#include "support/MainWndFixture.h"
#include "ui/BasicControls.h"
#include "ui/Screen.h"

using namespace dravik;
using dravik::test::MainWndFixture;

namespace {

// The cursor is always (500, 300). Each case expects the point pushed just past the taskbar: the
// top bar ending at 40 gives y 41, the left bar ending at 60 gives x 61, the bottom bar starting
// at 1040 gives y 1020, and the right bar starting at 1860 gives x 1859. An empty rect leaves the
// point alone.
TEST(TrayMenuPlacementTest, FollowsTheTaskbarEdge) {
    struct Case {
        ui::Rect taskbar;
        ui::Point point;
        uint32_t alignment;
    } cases[] = {
        {{0, 0, 1920, 40}, {500, 41}, 12},         // along the top
        {{0, 0, 60, 1080}, {61, 300}, 18},         // along the left
        {{0, 1040, 1920, 1080}, {500, 1020}, 24},  // along the bottom
        {{1860, 0, 1920, 1080}, {1859, 300}, 24},  // along the right
        {{0, 0, 0, 0}, {500, 300}, 6},             // no taskbar known
    };
    for (const auto& c : cases) {
        MenuPlacement p = TrayMenuPlacement({500, 300}, c.taskbar);
        EXPECT_EQ(p.point, c.point) << c.taskbar.left << "," << c.taskbar.top;
        EXPECT_EQ(p.alignment, c.alignment);
    }
}

// Both dimensions must reach 1920x1080 for 144; a screen smaller in either one gets 96.
TEST(DpiTest, LargeMonitorsGet144) {
    EXPECT_EQ(DpiForMonitor({1920, 1080}), 144);
    EXPECT_EQ(DpiForMonitor({1366, 768}), 96);
    EXPECT_EQ(DpiForMonitor({1500, 1080}), 96);
    EXPECT_EQ(DpiForMonitor({1920, 960}), 96);
}

// Closes every message box as it opens and keeps its text (modal boxes run nested loops, so this
// acts from queued tasks).
struct MessageBoxCloser {
    // Text of each closed box, in the order the boxes were found.
    std::vector<std::string> told;
    // Set to false to make every task still queued return at once.
    bool alive = true;
    // Each task reschedules itself until `left` reaches 0; the shared_ptr captured in the lambda
    // keeps the object alive after the test's local copy goes away.
    static void Run(std::shared_ptr<MessageBoxCloser> self, int left) {
        ui::PostTaskAfter(5, [self, left] {
            if (!self->alive)
                return;
            for (ui::CWindowWnd* w : ui::WindowsInZOrder())
                if (w->GetWindowClassName() == "MsgWnd") {
                    auto* impl = dynamic_cast<ui::WindowImplBase*>(w);
                    ui::CControlUI* text =
                        impl ? impl->GetPaintManager().FindControl("MessageText") : nullptr;
                    // A box without a "MessageText" control is still closed and recorded as an
                    // empty string.
                    self->told.push_back(text ? text->GetText() : "");
                    w->Close(0);
                }
            if (left > 0)
                Run(self, left - 1);
        });
    }
};

class MainWndTest : public MainWndFixture {
  protected:
    // The sender is a stack object carrying only a name, so handlers may use it only during the
    // call.
    void Notify(const std::string& type, const std::string& name) {
        ui::CControlUI sender;
        sender.SetName(name);
        ui::TNotifyUI msg;
        msg.sType = type;
        msg.pSender = &sender;
        wnd->Notify(msg);
    }
    // Turns each match into "owner#number", with number -1 for routes that carry no index;
    // firstOnly is passed through to Lookup.
    std::vector<std::string> Owners(const RouteTable& t, const std::string& name, bool firstOnly) {
        std::vector<std::string> out;
        for (const auto& m : t.Lookup(name, firstOnly))
            out.push_back(t.Rows()[m.row].owner + "#" + std::to_string(m.number));
        return out;
    }
};

// These rows show that "key_" matching ignores case while the macro inset button's route does not.
// They also show that "DPI_color_option_" and "color_option_" reach different owners. Finally, a
// route needing an index does not match a name that ends before the digits.
TEST_F(MainWndTest, RoutesMatchNamesPrefixesAndCase) {
    Start();
    struct Case {
        const RouteTable* table;
        const char* name;
        bool firstOnly;
        std::vector<std::string> owners;
    } cases[] = {
        {&wnd->ClickRoutes(), "key_7", false, {"key-assignment editor / keyboard paint#7"}},
        {&wnd->ClickRoutes(), "KEY_7", false, {"key-assignment editor / keyboard paint#7"}},
        {&wnd->ClickRoutes(), "key_Op_tab", false, {}},
        {&wnd->ClickRoutes(), "DPI_color_option_2", false, {"mouse performance page#2"}},
        {&wnd->ClickRoutes(), "color_option_2", false, {"lighting editor#2"}},
        {&wnd->ClickRoutes(), "MACRO_BTN_SAVE", false, {"macro editor#-1"}},
        {&wnd->ClickRoutes(), "macro_inset_moveleftkey_btn", false, {"macro editor#-1"}},
        {&wnd->ClickRoutes(), "MACRO_INSET_MOVELEFTKEY_BTN", false, {}},
        {&wnd->ClickRoutes(), "profile_fun_spread_BTN", false, {}},
        {&wnd->SelectRoutes(), "Key_Op_Tab", true, {"device page (function page)#-1"}},
        {&wnd->SelectRoutes(), "DPI_enable_check_3", true, {"mouse performance page#3"}},
        {&wnd->SelectRoutes(), "DPI_enable_check_", true, {}},
        {&wnd->ValueRoutes(), "DPI_slider_4", true, {"mouse performance page#4"}},
        {&wnd->ValueRoutes(), "6533_eq_hz_slider_9", true, {"headset editors#9"}},
        {&wnd->MoveValueRoutes(), "DPI_slider_1", true, {"mouse performance page#1"}},
        {&wnd->KillFocusRoutes(), "DPI_edit_0", true, {"mouse performance page#0"}},
        {&wnd->ComboRoutes(), "Device_Profile_Combo", true, {"profile list#-1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Owners(*c.table, c.name, c.firstOnly), c.owners) << c.name;
}

TEST_F(MainWndTest, TabRoutesSelectFunctionPagesAndNeighbours) {
    Start();
    auto mouse = sim.Plug("mouse");
    auto kb = sim.Plug("keyboard");
    ASSERT_TRUE(PumpUntil([&] { return TabVisible("mouse") && TabVisible("keyboard"); }, 2000));
    ASSERT_EQ(wnd->SelectedDevice(), Mouse());
    Notify("selectchanged", "KEY_op_tab");
    EXPECT_EQ(Mouse()->GetFunctionPage(), 2);
    Notify("selectchanged", "system_Op_tab");
    EXPECT_EQ(Mouse()->GetFunctionPage(), 4);
    // Previous and next move one tab and stop at either end; the last line confirms the
    // discovery's selected tab follows the window's choice.
    Notify("click", "device_select_prev");  // at the first tab: nothing
    EXPECT_EQ(wnd->SelectedDevice(), Mouse());
    Notify("click", "device_select_next");
    EXPECT_EQ(wnd->SelectedDevice(), Keyboard());
    Notify("click", "device_select_next");  // no wrap-around
    EXPECT_EQ(wnd->SelectedDevice(), Keyboard());
    EXPECT_EQ(Disc().SelectedTabIndex(), Disc().TabIndexOf(Tab("keyboard")));
}

// Clicking the status toggles light control and broadcasts the new state. The outside light
// message is ignored unless wParam is 1. When it is accepted, it sets the state, updates the label
// and the devices, and sends the keyboard one resume request, but adds no broadcast.
TEST_F(MainWndTest, LightControlToggleBroadcastsAndOutsideRequestDoesNot) {
    Start();
    auto kb = sim.Plug("keyboard");
    ASSERT_TRUE(PumpUntil([&] { return TabVisible("keyboard"); }, 2000));
    ASSERT_EQ(broadcasts.size(), 1u);  // the start-up announcement (1, 1)
    EXPECT_EQ(broadcasts[0], std::make_tuple(std::string(kGuidMessageNames[1]), 1ull, 1ll));
    auto* status = wnd->GetPaintManager().FindControl("control_light_status");
    Notify("click", "control_light_status");
    EXPECT_EQ(wnd->LightControl(), 0);
    EXPECT_EQ(status->GetText(), "不控制灯光");
    ASSERT_EQ(broadcasts.size(), 2u);
    EXPECT_EQ(broadcasts[1], std::make_tuple(std::string(kGuidMessageNames[1]), 1ull, 0ll));
    EXPECT_EQ(Keyboard()->GetLightControl(), 0);
    EXPECT_EQ(Mouse()->GetLightControl(), 0);
    kb->ClearRequests();
    const uint32_t bf17 = Messages().lightSet;
    Send(bf17, 0, 1);  // wParam must be 1
    EXPECT_EQ(wnd->LightControl(), 0);
    Send(bf17, 1, 1);
    EXPECT_EQ(wnd->LightControl(), 1);
    EXPECT_EQ(status->GetText(), "控制灯光");
    EXPECT_EQ(broadcasts.size(), 2u);
    EXPECT_EQ(Keyboard()->GetLightControl(), 1);
    size_t resumes = 0;
    for (const auto& r : kb->Requests())
        resumes += r[3] == 0x1C;
    EXPECT_EQ(resumes, 1u);  // the cable keyboard resumes its light control
}

TEST_F(MainWndTest, SuspendDropsGameAndHookMessagesUntilResume) {
    Start();
    auto mouse = sim.Plug("mouse");
    ASSERT_TRUE(PumpUntil([&] { return TabVisible("mouse"); }, 2000));
    const uint32_t hook = Messages().hookMessages[0];
    const uint32_t hitKey = Messages().hookMessages[1];  // WM_HOOK_KEY_HITKEY_MSG is ignored
    const uint32_t game = Messages().gameMessages[2];
    // While suspended, light control is off and hook and game messages are dropped: nothing is
    // dispatched and no game timer starts. After resume, light control returns and the messages
    // are handled again.
    Send(kWmPowerBroadcast, kPbtApmSuspend, 0);
    EXPECT_FALSE(wnd->SystemAwake());
    EXPECT_EQ(Mouse()->GetLightControl(), 0);
    Send(hook, 0, 0);
    Send(game, 1, 3);
    EXPECT_EQ(wnd->HookMessagesDispatched(), 0);
    EXPECT_FALSE(wnd->GameModeTimerPending());
    Send(kWmPowerBroadcast, kPbtApmResumeAutomatic, 0);
    EXPECT_EQ(Mouse()->GetLightControl(), 1);
    Send(hook, 0, 0);
    Send(hitKey, 0, 0);
    Send(game, 1, 3);
    // Only `hook` counts; `hitKey` is excluded from the dispatch count.
    EXPECT_EQ(wnd->HookMessagesDispatched(), 1);
    EXPECT_TRUE(wnd->GameModeTimerPending());
}

TEST_F(MainWndTest, GameModeKeepsTheOldModeAndReturnsToIt) {
    Start();
    auto mouse = sim.Plug("mouse");
    ASSERT_TRUE(PumpUntil([&] { return TabSelected("mouse"); }, 2000));
    auto* common = dynamic_cast<COrvaneDeviceCommon*>(Mouse());
    ASSERT_NE(common, nullptr);
    struct Case {
        uint8_t mode;
        uint64_t wParam;
        uint8_t old;   // expected OldLedmode afterwards
        uint8_t back;  // the mode after the timer
    } cases[] = {{25, 0, 1, 1}, {7, 0, 7, 7}, {0, 0, 1, 1}, {7, 1, 9, 9}};
    const uint32_t game = Messages().gameMessages[0];
    for (const auto& c : cases) {
        LightInfo li;
        li.selectItem = c.mode;
        li.oldLedMode = 9;
        Mouse()->StoreLightInfo(li);
        Send(game, c.wParam, 0x103);  // only the low byte is the mode
        // lParam 0x103 has low byte 3, so the game mode applied is 3 in every case.
        EXPECT_EQ(common->GetLightInfo().selectItem, 3) << int(c.mode);
        EXPECT_EQ(common->GetLightInfo().oldLedMode, c.old) << int(c.mode);
        Send(ui::WM_TIMER, kTimerGameModeEnd, 0);
        EXPECT_EQ(common->GetLightInfo().selectItem, c.back) << int(c.mode);
    }
    LightInfo before = common->GetLightInfo();
    Send(game, 3, 5);  // another wParam changes nothing, the timer still starts
    EXPECT_EQ(common->GetLightInfo(), before);
    EXPECT_TRUE(wnd->GameModeTimerPending());
}

// The timer starts and ends even with no device selected.
TEST_F(MainWndTest, GameMessageWithoutSelectedDeviceChangesNothing) {
    Start();
    Send(Messages().gameMessages[0], 0, 3);
    EXPECT_TRUE(wnd->GameModeTimerPending());
    Send(ui::WM_TIMER, kTimerGameModeEnd, 0);
    EXPECT_FALSE(wnd->GameModeTimerPending());
}

// Each display change recomputes the DPI from the screen size, and the paint manager takes the
// same value.
TEST_F(MainWndTest, DpiFollowsTheMonitorOnDisplayChange) {
    Start();
    ui::SetScreenSize({1366, 768});
    Send(ui::WM_DISPLAYCHANGE, 0, 0);
    EXPECT_EQ(wnd->Dpi(), 96);
    ui::SetScreenSize({1920, 1080});
    Send(ui::WM_DISPLAYCHANGE, 0, 0);
    EXPECT_EQ(wnd->Dpi(), 144);
    EXPECT_EQ(wnd->GetPaintManager().GetDPI(), 144);
}

// WM_DPICHANGED with a huge DPI overflowed the window's size (UBSan) and broke the
// window's scale afterwards; a DPI no screen has is ignored.
TEST_F(MainWndTest, DpiChangeOutOfRangeIsIgnored) {
    Start();
    const int before = wnd->GetPaintManager().GetDPI();
    const ui::Rect rect = wnd->GetWindowRect();
    // All six values are rejected, 481 among them; 120 packed into both the low and high words is
    // then accepted.
    for (uint64_t w : {uint64_t{0xFFFF}, uint64_t{0xFFFE}, uint64_t{0x7FFFFFFFFFFFFFFF},
                       uint64_t{1}, uint64_t{0}, uint64_t{481}})
        Send(kWmDpiChanged, w, 0);
    EXPECT_EQ(wnd->GetPaintManager().GetDPI(), before);
    EXPECT_EQ(wnd->GetWindowRect().Width(), rect.Width());
    Send(kWmDpiChanged, 120 | (120 << 16), 0);
    EXPECT_EQ(wnd->GetPaintManager().GetDPI(), 120);
}

// With a file where $XDG_DATA_HOME/Dravik belongs, profiles and the list were written
// into the working directory without a word. Now nothing is written and the user is told once.
TEST_F(MainWndTest, AFolderThatCannotBeMadeIsToldOnceAndNothingLandsInTheWorkingDirectory) {
    std::filesystem::create_directories(home.Path() / "data");
    // A plain file where the product's data folder must go, so the folder cannot be made.
    std::ofstream(home.Path() / "data" / "Dravik") << "in the way";
    std::filesystem::create_directories(home.Path() / "cwd");
    const auto oldCwd = std::filesystem::current_path();
    // Any stray write would land in this empty directory, which is counted at the end.
    std::filesystem::current_path(home.Path() / "cwd");
    auto boxes = std::make_shared<MessageBoxCloser>();
    // 600 rounds at 5 each keep boxes closing for the whole start-up and pump below.
    MessageBoxCloser::Run(boxes, 600);
    Start();
    auto mouse = sim.Plug("mouse");
    EXPECT_TRUE(PumpUntil([&] { return TabSelected("mouse"); }, 3000));
    Pump(300);
    const std::string blocker = (home.Path() / "data" / "Dravik").string();
    // Stops the closer before the checks so no task touches it afterwards.
    boxes->alive = false;
    // Exactly one box, whose text names the blocking path.
    ASSERT_EQ(boxes->told.size(), 1u) << (boxes->told.empty() ? "" : boxes->told.back());
    EXPECT_NE(boxes->told[0].find(blocker), std::string::npos) << boxes->told[0];
    size_t written = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(home.Path() / "cwd"))
        ++written;
    // The working directory is restored before the final check.
    std::filesystem::current_path(oldCwd);
    EXPECT_EQ(written, 0u) << "files were written into the working directory";
}

TEST_F(MainWndTest, TrayToggleHidesAndRestores) {
    Start();
    ASSERT_TRUE(PumpUntil([&] { return wnd->IsVisible(); }, 2000));
    // A left-button release on the tray icon toggles visibility each time, and the restored window
    // is not left topmost.
    Send(kTrayIconMessage, 0, ui::WM_LBUTTONUP);
    EXPECT_FALSE(wnd->IsVisible());
    Send(kTrayIconMessage, 0, ui::WM_LBUTTONUP);
    EXPECT_TRUE(wnd->IsVisible());
    EXPECT_FALSE(wnd->IsTopmost());
}

TEST_F(MainWndTest, TearDownStopsEveryThreadWithinItsBound) {
    Start();
    auto mouse = sim.Plug("mouse");
    ASSERT_TRUE(PumpUntil([&] { return Mouse() && Mouse()->ListenerRunning(false); }, 2000));
    platform::TraceCapture trace;
    const uint64_t start = platform::NowMs();
    // Destroying the window must stop every thread within a second and clear the scan thread's
    // slot. It must leave the expected shutdown traces and no timeout trace.
    wnd->DestroyWindow();
    EXPECT_LT(platform::NowMs() - start, 1000u);
    EXPECT_TRUE(trace.Contains("退出测试"));
    EXPECT_TRUE(trace.Contains("抓取设备线程设定退出"));
    EXPECT_TRUE(trace.Contains("同步灯光线程设定退出"));
    EXPECT_EQ(trace.Count("所有对象处于激发状态"), 2u);  // slots 0 and 8; the others hold none
    EXPECT_FALSE(trace.Contains("超时"));
    EXPECT_EQ(wnd->ThreadSlot(kScanThreadSlot), nullptr);
}

}  // namespace
