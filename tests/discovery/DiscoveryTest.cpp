#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "devices/OrvaneMouseDevice.h"
#include "discovery/DeviceScan.h"
#include "discovery/DeviceTables.h"
#include "macros/MacroLibrary.h"
#include "platform/Trace.h"
#include "protocol/CommandSet.h"
#include "recoil/ShootDownload.h"
#include "recoil/ShootPattern.h"
#include "support/AwaitResult.h"
#include "support/MainWndFixture.h"

using namespace dravik;
using dravik::test::MainWndFixture;

namespace {

TEST(DeviceTablesTest, PathsParseCaseInsensitiveHexAndMissingPartsAreZero) {
    struct Case {
        const char* path;
        uint16_t vid, pid, mi, col;
    } cases[] = {
        {R"(\\?\hid#vid_320f&pid_226e&mi_01&col02#virt-1-1-1)", 0x320F, 0x226E, 1, 2},
        {R"(\\?\HID#VID_0C76&PID_1630&MI_03#virt-2-0-0)", 0x0C76, 0x1630, 3, 0},
        {R"(\\?\hid#vid_320f&pid_0000&mi_0a&col04#x)", 0x320F, 0x0000, 10, 4},
        {"garbage", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        PathIdentity id = ParseDevicePath(c.path);
        EXPECT_EQ(id.vendorId, c.vid) << c.path;
        EXPECT_EQ(id.productId, c.pid) << c.path;
        EXPECT_EQ(id.interfaceNumber, c.mi) << c.path;
        EXPECT_EQ(id.collectionNumber, c.col) << c.path;
    }
}

TEST(DeviceTablesTest, PartnersAreMutualAndOptionRowsMatchTheirCanonicalRows) {
    const auto& rows = SupportedDevices();
    ASSERT_EQ(rows.size(), 11u);
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].hasPartner) {
            EXPECT_EQ(rows[rows[r].partnerRow].partnerRow, r) << r;
            EXPECT_EQ(CableKindOf(rows[r].kind), CableKindOf(rows[rows[r].partnerRow].kind));
        }
    ASSERT_EQ(DeviceOptions().size(), DevicePages().size());
}

// The scan pass on its own: claims, the one-entry-per-interface rule and liveness.
TEST(DeviceScanTest, OneInterfaceBindsOneEntryAndVanishedPathsAreReleased) {
    test::SimTestBus sim;
    DeviceList list;
    list.Reset();
    std::vector<std::string> log;
    int firstPass = 0;
    DeviceScanner scanner(
        list, {[&](int r) { log.push_back("+" + std::to_string(r)); },
               [&](int r) { log.push_back("-" + std::to_string(r)); }, [&] { ++firstPass; }});
    auto kb = sim.Plug("keyboard");
    ASSERT_TRUE(scanner.Pass());
    ASSERT_TRUE(scanner.Pass());  // the receiver rows share the values but not the interface
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"+0", "+1"}));
    EXPECT_EQ(firstPass, 1);
    auto kb2 = sim.Plug("keyboard");
    ASSERT_TRUE(scanner.Pass());
    EXPECT_EQ(list.Entry(2).kind, kKindKeyboardReceiver);
    EXPECT_TRUE(list.Entry(2).active);
    EXPECT_TRUE(list.Entry(3).active);
    EXPECT_NE(list.Entry(2).path, list.Entry(0).path);
    kb->Unplug();
    log.clear();
    ASSERT_TRUE(scanner.Pass());
    ASSERT_TRUE(scanner.Pass());
    // The first keyboard's rows are released; the second keeps the rows it is bound to.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"-0", "-1"}));
    EXPECT_TRUE(list.Entry(2).active);
    EXPECT_EQ(firstPass, 1);
}

// The scan thread sleeps between its rescans, seconds apart: a plug and an unplug on the bus wake
// it at once, as udev's events do for hidraw devices.
TEST(DeviceScanTest, PlugAndUnplugWakeTheScanThread) {
    test::SimTestBus sim;
    DeviceList list;
    list.Reset();
    std::atomic<int> arrived{0}, removed{0};
    DeviceScanner scanner(list, {[&](int) { ++arrived; }, [&](int) { ++removed; }, nullptr});
    platform::WorkerThread thread("scan-test");
    thread.Start([&](platform::WorkerThread& self) { scanner.Run(self); });
    auto within = [](const std::function<bool()>& done, uint32_t ms) {
        const uint64_t end = platform::NowMs() + ms;
        while (!done() && platform::NowMs() < end)
            platform::SleepMs(5);
        return done();
    };
    platform::SleepMs(200);  // the first pass is done; the thread sleeps
    auto pad = sim.Plug("mousepad");
    EXPECT_TRUE(within([&] { return arrived > 0; }, kRescanPeriodMs / 2));
    const int bound = arrived;
    ASSERT_TRUE(pad->Unplug());
    EXPECT_TRUE(within([&] { return removed == bound; }, kRescanPeriodMs / 2));
    EXPECT_EQ(thread.Stop(1000), platform::WorkerThread::StopResult::Stopped);
}

class DiscoveryTest : public MainWndFixture {};

TEST_F(DiscoveryTest, CableAloneBindsCommandAndNotificationRowsWithOneTab) {
    Start();
    auto mouse = sim.Plug("mouse");
    ASSERT_TRUE(PumpUntil([&] { return TabVisible("mouse"); }, 2000));
    EXPECT_TRUE(Row(4).active);
    EXPECT_TRUE(Row(5).active);
    EXPECT_FALSE(Row(6).active);
    EXPECT_EQ(Disc().CountVisibleTabs(), 1);
    EXPECT_TRUE(TabSelected("mouse"));
    ASSERT_NE(Mouse(), nullptr);
    EXPECT_TRUE(Mouse()->Link().IsOpen());
    EXPECT_FALSE(Mouse()->Link().ReceiverMode());
    EXPECT_EQ(Mouse()->Link().ChunkSize(), 56);
    EXPECT_EQ(Mouse()->Link().Wired().DevicePath(), Row(4).path);
    EXPECT_TRUE(Mouse()->NotificationOpen(false));
    EXPECT_TRUE(Mouse()->ListenerRunning(false));
    EXPECT_TRUE(wnd->IsVisible());  // arrival restores the window
}

TEST_F(DiscoveryTest, CableTakesOverFromTheReceiverAndHandsBack) {
    Start();
    auto receiver = sim.Plug("mouse-receiver");
    // Through the receiver the tab appears once the mouse behind it answers.
    ASSERT_TRUE(PumpUntil([&] { return TabVisible("mouse"); }, 3000));
    EXPECT_TRUE(Mouse()->Link().ReceiverMode());
    EXPECT_EQ(Mouse()->Link().ChunkSize(), 24);
    auto cable = sim.Plug("mouse", receiver->Memory());
    ASSERT_TRUE(PumpUntil([&] { return !Mouse()->Link().ReceiverMode(); }, 2000));
    EXPECT_EQ(Mouse()->Link().ChunkSize(), 56);
    EXPECT_TRUE(Mouse()->Link().IsOpen());
    EXPECT_EQ(Disc().CountVisibleTabs(), 1);
    EXPECT_EQ(Disc().TabCount(), 2);  // mouse and keyboard pages only: no second mouse tab
    cable->Unplug();
    ASSERT_TRUE(PumpUntil([&] { return Mouse()->Link().ReceiverMode(); }, 2000));
    EXPECT_EQ(Mouse()->Link().ChunkSize(), 24);
    EXPECT_TRUE(Mouse()->Link().IsOpen());
    EXPECT_TRUE(TabVisible("mouse"));
    EXPECT_FALSE(Row(4).active);
    EXPECT_TRUE(Row(6).active);
}

// A switch between cable and receiver whose new interface cannot be opened leaves the mouse on
// the connection it had, usable as before.
TEST_F(DiscoveryTest, ASwitchWhoseOpenFailsKeepsTheConnectionInUse) {
    Start();
    auto receiver = sim.Plug("mouse-receiver");
    ASSERT_TRUE(PumpUntil([&] { return TabVisible("mouse"); }, 10000));
    auto usable = [&](bool receiverMode) {
        DeviceLink& link = Mouse()->Link();
        return link.IsOpen() && link.ReceiverMode() == receiverMode &&
               BeginSession(link) == kResultSuccess && TabVisible("mouse");
    };
    ASSERT_TRUE(usable(true));
    // To the cable, which is not there (its row has no interface to open).
    EXPECT_FALSE(Disc().Switch(Mouse(), true));
    EXPECT_TRUE(usable(true));

    // Back from the cable to a receiver that went away before the window heard of it.
    auto cable = sim.Plug("mouse", receiver->Memory());
    ASSERT_TRUE(PumpUntil([&] { return !Mouse()->Link().ReceiverMode(); }, 10000));
    receiver->Unplug();
    EXPECT_FALSE(Disc().Switch(Mouse(), false));
    EXPECT_TRUE(usable(false));
}

TEST_F(DiscoveryTest, UnplugSelectedSelectsNextVisibleThenOverlayStaysOnPageZero) {
    Start();
    auto mouse = sim.Plug("mouse");
    ASSERT_TRUE(PumpUntil([&] { return TabSelected("mouse"); }, 2000));
    auto kb = sim.Plug("keyboard");
    auto pad = sim.Plug("mousepad");
    ASSERT_TRUE(PumpUntil([&] { return TabVisible("keyboard") && TabVisible("MousePad"); }, 2000));
    EXPECT_TRUE(TabSelected("mouse"));
    mouse->Unplug();
    ASSERT_TRUE(PumpUntil([&] { return !TabVisible("mouse"); }, 2000));
    EXPECT_TRUE(TabSelected("keyboard"));
    EXPECT_FALSE(Mouse()->Link().IsOpen());
    auto* pages =
        dynamic_cast<ui::CTabLayoutUI*>(wnd->GetPaintManager().FindControl("device_switch"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->GetCurSel(), Tab("keyboard")->GetPageIndex());
    kb->Unplug();
    ASSERT_TRUE(PumpUntil([&] { return !TabVisible("keyboard"); }, 2000));
    EXPECT_TRUE(TabSelected("MousePad"));
    pad->Unplug();
    ASSERT_TRUE(PumpUntil([&] { return Disc().CountVisibleTabs() == 0; }, 2000));
    EXPECT_EQ(pages->GetCurSel(), 0);
    EXPECT_TRUE(wnd->GetPaintManager().FindControl("No_device_Link")->IsVisible());
    EXPECT_EQ(Disc().SelectedDevice(), nullptr);
}

TEST_F(DiscoveryTest, SecondIdenticalMouseIsClaimedOnlyAfterTheFirstLeaves) {
    Start();
    auto first = sim.Plug("mouse");
    ASSERT_TRUE(PumpUntil([&] { return TabVisible("mouse"); }, 2000));
    const std::string firstPath = Row(4).path;
    auto second = sim.Plug("mouse");
    // A mouse pad plugged after it: the scan pass that finds the pad has seen the second mouse.
    auto pad = sim.Plug("mousepad");
    ASSERT_TRUE(PumpUntil([&] { return TabVisible("MousePad"); }, 10000));
    EXPECT_EQ(Row(4).path, firstPath);
    EXPECT_EQ(Disc().CountVisibleTabs(), 2);
    first->Unplug();
    ASSERT_TRUE(PumpUntil([&] { return Row(4).active && Row(4).path != firstPath; }, 2000));
    EXPECT_EQ(Row(4).path, sim.CommandPath(*second));
    ASSERT_TRUE(PumpUntil([&] { return TabVisible("mouse"); }, 2000));
    EXPECT_TRUE(Mouse()->Link().IsOpen());
}

TEST_F(DiscoveryTest, KeyboardClaimsCableRowFirstAndReceiverRowSecond) {
    Start();
    auto first = sim.Plug("keyboard");
    ASSERT_TRUE(PumpUntil([&] { return Row(0).active && Row(1).active; }, 2000));
    EXPECT_FALSE(Row(2).active);
    auto second = sim.Plug("keyboard-receiver");
    ASSERT_TRUE(PumpUntil([&] { return Row(2).active && Row(3).active; }, 2000));
    EXPECT_EQ(Row(0).path, sim.CommandPath(*first));
    EXPECT_EQ(Row(2).path, sim.CommandPath(*second));
    // The receiver row arrived second: the cable stays in use.
    EXPECT_FALSE(Keyboard()->Link().ReceiverMode());
    EXPECT_EQ(Keyboard()->Link().Wired().DevicePath(), Row(0).path);
}

TEST_F(DiscoveryTest, ReceiverDeviceAsleepHidesTheTabUntilItAnswersAgain) {
    Start();
    auto receiver = sim.Plug("mouse-receiver");
    ASSERT_TRUE(PumpUntil([&] { return TabVisible("mouse"); }, 3000));
    receiver->SetDeviceAwake(false);
    ASSERT_TRUE(PumpUntil([&] { return !TabVisible("mouse"); }, 4000));
    EXPECT_TRUE(Row(6).active);  // the receiver itself is still there
    EXPECT_TRUE(Mouse()->Link().IsOpen());
    receiver->SetDeviceAwake(true);
    ASSERT_TRUE(PumpUntil([&] { return TabVisible("mouse"); }, 4000));
    EXPECT_TRUE(TabSelected("mouse"));
}

TEST_F(DiscoveryTest, NotificationSettingsChangedReachesTheTab) {
    Start();
    auto mouse = sim.Plug("mouse");
    ASSERT_TRUE(PumpUntil([&] { return Mouse() && Mouse()->ListenerRunning(false); }, 2000));
    platform::TraceCapture trace;
    mouse->Notify(0x0401);
    ASSERT_TRUE(
        PumpUntil([&] { return trace.Contains("接收到自动添加设备的同步信息要求"); }, 2000));
    mouse->Unplug();
    ASSERT_TRUE(PumpUntil([&] { return !Mouse()->ListenerRunning(false); }, 2000));
    EXPECT_TRUE(trace.Contains("线程退出：：对象处于激发状态"));
    EXPECT_TRUE(trace.Contains("MS 设备同步线程设定退出"));
}

}  // namespace

namespace {

// The device picture is repainted when one of its LED colours changed, and not otherwise: a
// window whose picture stands still does not repaint itself many times a second.
TEST_F(DiscoveryTest, ThePictureRepaintsOnlyWhenAnLedColourChanges) {
    Start();
    auto mouse = sim.Plug("mouse");
    ASSERT_TRUE(PumpUntil([&] { return TabSelected("mouse") && Mouse()->Link().IsOpen(); }, 2000));
    Send(ui::WM_ACTIVATE, 1, 0);  // the picture follows the device only in an active window
    ASSERT_TRUE(Mouse()->GetWindowActive());
    ui::CPaintManagerUI& pm = wnd->GetPaintManager();
    // The first read (500 ms after arrival) and the first power poll change the page; the next
    // poll is ten seconds away.
    Pump(900);
    Mouse()->SetSyncActive(true);  // the mouse's light preview pauses: only the test paints
    for (int i = 0; i < Mouse()->GetLightCount(); ++i)
        Mouse()->SetZoneColor(i, 0x00102030);
    Pump(100);
    pm.TakeInvalidRect();
    Pump(200);  // some forty frame ticks with nothing new to show
    EXPECT_FALSE(pm.IsDirty());
    Mouse()->SetZoneColor(3, 0x00FF0000);
    ASSERT_TRUE(PumpUntil([&] { return pm.IsDirty(); }, 500));
}

}  // namespace

// The no-device page covers the pages only while no device page can be shown: a second device of
// any kind, the mouse's receiver beside its cable, a restore and a second launch all leave the
// working page uncovered; each kind alone shows its page without the overlay.
TEST_F(DiscoveryTest, NoDeviceOverlayNeverCoversAWorkingPage) {
    auto overlayVisible = [&] {
        return wnd->GetPaintManager().FindControl("No_device_Link")->IsVisible();
    };
    struct Case {
        const char* first;
        const char* tab;
        std::vector<const char*> later;
    } cases[] = {
        {"mouse", "mouse", {"mouse-receiver", "keyboard", "mousepad", "headset"}},
        {"keyboard", "keyboard", {"mouse", "headset"}},
        {"mousepad", "MousePad", {"keyboard-receiver"}},
        {"headset", "HD", {"mousepad"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        TearDown();
        SetUp();
        Start();
        EXPECT_TRUE(overlayVisible());
        // Nothing attached yet: no power bar with a reading of nothing above the page.
        EXPECT_FALSE(wnd->GetPaintManager().FindControl("device_power_switch")->IsVisible());
        std::vector<std::shared_ptr<sim::SimDevice>> plugged{sim.Plug(c.first)};
        ASSERT_TRUE(PumpUntil([&] { return TabSelected(c.tab); }, 5000));
        ASSERT_TRUE(PumpUntil([&] { return !overlayVisible(); }, 2000));
        for (const char* later : c.later) {
            SCOPED_TRACE(later);
            const int before = Disc().CountVisibleTabs();
            plugged.push_back(later == std::string("mouse-receiver")
                                  ? sim.Plug(later, plugged[0]->Memory())
                                  : sim.Plug(later));
            PumpUntil([&] { return Disc().CountVisibleTabs() > before; }, 3000);
            Pump(700);  // the arrival's connect timer and its reads
            EXPECT_TRUE(TabSelected(c.tab));
            EXPECT_FALSE(overlayVisible());
        }
        // A second launch restores the window; the page stays uncovered.
        Send(Messages().productIdentity, 0, 0);
        Pump(50);
        EXPECT_FALSE(overlayVisible());
        for (auto& d : plugged)
            d->Unplug();
        ASSERT_TRUE(PumpUntil([&] { return Disc().CountVisibleTabs() == 0; }, 3000));
        EXPECT_TRUE(overlayVisible());
    }
}

// After a hand-over from the cable to the receiver (with the receiver there from the start, and
// after receiver → cable → receiver), key saves, macro downloads and recoil patterns still reach
// the mouse's memory.
TEST_F(DiscoveryTest, AfterAHandOverKeysMacrosAndRecoilStillReachTheMouse) {
    for (bool receiverFirst : {false, true}) {
        SCOPED_TRACE(receiverFirst ? "receiver, cable, receiver" : "cable and receiver");
        TearDown();
        SetUp();
        Start();
        std::shared_ptr<sim::SimDevice> cable, receiver;
        if (receiverFirst) {
            receiver = sim.Plug("mouse-receiver");
            ASSERT_TRUE(PumpUntil([&] { return TabVisible("mouse"); }, 5000));
            Pump(700);  // the connect timer's read
            cable = sim.Plug("mouse", receiver->Memory());
            ASSERT_TRUE(PumpUntil([&] { return !Mouse()->Link().ReceiverMode(); }, 3000));
        } else {
            cable = sim.Plug("mouse");
            ASSERT_TRUE(PumpUntil([&] { return TabVisible("mouse"); }, 5000));
            receiver = sim.Plug("mouse-receiver", cable->Memory());
            ASSERT_TRUE(PumpUntil([&] { return Row(6).active; }, 3000));
        }
        auto* mouse = dynamic_cast<COrvaneMouseDevice*>(Mouse());
        ASSERT_NE(mouse, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return mouse->ImageValid(); }, 3000));
        cable->Unplug();
        ASSERT_TRUE(PumpUntil([&] { return Mouse()->Link().ReceiverMode(); }, 3000));
        Pump(100);

        CMacroLibrary library(mouse->UserDataFolder());
        library.Load();
        ASSERT_TRUE(library.Add());
        ASSERT_EQ(library.SaveMacro(0, {{10, 0x04, true, 30}, {10, 0x04, false, 0}}), 0);
        mouse->LoadLightResources();  // the page learns the library's macro names
        auto keys = mouse->GetKeys();
        ASSERT_EQ(keys.size(), 11u);
        keys[1].current.SetFunction({KF_MACRO_MODE, 0, 1});
        mouse->SetKeys(keys);
        std::vector<std::string> told;  // instead of the modal message box
        mouse->SetMessageSink([&](const std::string& key, int) { told.push_back(key); });
        EXPECT_EQ(test::AwaitResult<int32_t>([&](auto done) { mouse->SaveKeysToDevice(done); }), 0);
        EXPECT_EQ(told, std::vector<std::string>{});

        const auto image = receiver->Memory()->Bytes(sim::Area::Image);
        ASSERT_GE(image.size(), 6u);
        EXPECT_EQ(std::vector<uint8_t>(image.begin() + 3, image.begin() + 6), test::Hex("700001"));
        const auto macro = receiver->Memory()->Bytes(sim::Area::Macro);
        ASSERT_GE(macro.size(), 2u);
        EXPECT_EQ(std::vector<uint8_t>(macro.begin(), macro.begin() + 2), test::Hex("AA55"));

        const auto block = recoil::BuildCheckedShootBlock(
            std::vector<std::vector<MacroEvent>>(recoil::kShootSlotCount));
        ASSERT_FALSE(block.empty());
        EXPECT_EQ(recoil::SendShootBlock(mouse->Link(), block), recoil::ShootSend::Sent);
        const auto shoot = receiver->Memory()->Bytes(sim::Area::Shoot);
        ASSERT_GE(shoot.size(), 2u);
        EXPECT_EQ(std::vector<uint8_t>(shoot.begin(), shoot.begin() + 2), test::Hex("AA55"));
        receiver->Unplug();  // the bus outlives the round
    }
}

// A receiver whose mouse does not answer at start: the link query waits out its time-outs on the
// device's worker, and the window keeps handling its messages meanwhile.
TEST_F(DiscoveryTest, AReceiverThatDoesNotAnswerLeavesTheWindowResponsive) {
    Start();
    auto receiver = sim.Plug("mouse-receiver");
    sim::Fault silent;
    silent.kind = sim::Fault::Kind::NoAnswer;
    silent.command = kCmdQueryReceiverLink;
    silent.times = 1000;
    receiver->InjectFault(silent);
    // The connect timer has asked the receiver: its query now waits for an answer, and the
    // loop that saw it go out was not held by it.
    const uint64_t asked = platform::NowMs();
    ASSERT_TRUE(PumpUntil([&] { return receiver->RequestCount(kCmdQueryReceiverLink) > 0; }, 3000));
    EXPECT_LT(platform::NowMs() - asked, kReceiverTimeoutMs);
    for (int i = 0; i < 3; ++i) {
        bool handled = false;
        ui::PostTask([&] { handled = true; });
        const uint64_t start = platform::NowMs();
        EXPECT_TRUE(PumpUntil([&] { return handled; }, kReceiverTimeoutMs));
        EXPECT_LT(platform::NowMs() - start, kReceiverTimeoutMs / 5);
        Pump(300);
    }
    EXPECT_FALSE(TabVisible("mouse"));
    receiver->Unplug();
}

// At exit the queued writes of every device get one shared bound: a write the mouse is slow to
// answer is cut off at its next exchange instead of holding the exit past the bound.
TEST_F(DiscoveryTest, ExitFinishesDeviceWritesWithinOneSharedBound) {
    Start();
    auto mouse = sim.Plug("mouse");
    auto* page = dynamic_cast<COrvaneMouseDevice*>(Mouse());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return page->ImageValid(); }, 5000));
    ASSERT_TRUE(page->Worker().WaitIdle(5000));
    sim::Fault slow;
    slow.kind = sim::Fault::Kind::Delay;
    slow.command = kCmdWriteProfileBlock;
    slow.delayMs = 3000;
    mouse->InjectFault(slow);
    page->QueueWriteToDevice();
    page->QueueWriteToDevice();  // replaces the first while it waits to start
    ASSERT_TRUE(PumpUntil([&] { return mouse->RequestCount(kCmdWriteProfileBlock) > 0; }, 3000));
    const uint64_t start = platform::NowMs();
    Disc().FinishDeviceWork(300);
    EXPECT_TRUE(page->Worker().WaitIdle(1000));
    EXPECT_LT(platform::NowMs() - start, 1500u);
    mouse->Unplug();
}
