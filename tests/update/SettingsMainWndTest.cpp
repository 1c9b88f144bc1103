// The settings window and the firmware check as the main window runs them, with emulated devices.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/SettingsStore.h"
#include "support/MainWndFixture.h"
#include "update/FirmwareUpdate.h"
#include "update/SetWnd.h"
#include "update/UpdateInfoListItem.h"
#include "update/VersionTable.h"

using namespace dravik;
using dravik::test::MainWndFixture;
using dravik::test::ScopedEnv;

namespace {

// Extends the main-window fixture with an isolated configuration and cache, plus helpers that act
// on modal windows from queued tasks.
class SettingsMainWndTest : public MainWndFixture {
  protected:
    void SetUp() override {
        MainWndFixture::SetUp();
        // The XDG variables point at the test home, so settings and cache written here stay out of
        // the user's own directories.
        setenv("XDG_CONFIG_HOME", (home.Path() / "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home.Path() / "cache").c_str(), 1);
        platform::SettingsStore store;
        // This recorded version is what the settings window later shows as the "AP" row's V1.2.6.
        ASSERT_TRUE(RecordInstalledVersion(store, "1.2.6"));
    }
    // Runs action on the first window of the class once it is there (modal windows run nested
    // loops, so the test acts from queued tasks, as a user acts from outside).
    void WhenWindow(const std::string& cls, std::function<bool(ui::CWindowWnd*)> action,
                    int triesLeft = 400) {
        // Capturing by value is needed because the task runs later, after this call has returned.
        ui::PostTask([this, cls, action, triesLeft] {
            for (ui::CWindowWnd* w : ui::WindowsInZOrder())
                if (w->GetWindowClassName() == cls && action(w))
                    return;
            if (triesLeft > 0) {
                // The sleep runs on the UI thread between tries, so 400 tries wait at least 2 s on
                // top of the pumping.
                platform::SleepMs(5);
                WhenWindow(cls, action, triesLeft - 1);
                return;
            }
            ADD_FAILURE() << "the awaited state of " << cls << " did not come";
            // After reporting the failure, closing the windows ends any modal loops that would
            // otherwise keep the test running.
            for (ui::CWindowWnd* w : ui::WindowsInZOrder())
                if (w->GetWindowClassName() == cls)
                    w->Close(0);  // so that the test ends
        });
    }
    void AnswerMessageBox(uint32_t result) {
        WhenWindow("MsgWnd", [result](ui::CWindowWnd* w) {
            // The result becomes the message box's answer: 0 declines the update in one test and 1
            // accepts it in another.
            w->Close(result);
            return true;
        });
    }
};

TEST_F(SettingsMainWndTest, RowsFollowTheConnectedDevicesAndASecondOpeningDoesNothing) {
    Start();
    auto mouse = sim.Plug("mouse");
    auto kb = sim.Plug("keyboard");
    ASSERT_TRUE(PumpUntil([&] { return TabVisible("mouse") && TabVisible("keyboard"); }, 3000));
    std::vector<std::pair<std::string, std::string>> rows;
    int windows = 0;
    bool done = false;
    ui::PostMessage(wnd->GetHWND(), kMsgOpenSettings, 0, 0);
    WhenWindow("SetWnd", [&](ui::CWindowWnd* w) {
        auto* set = dynamic_cast<CSetWnd*>(w);
        // Fewer than three rows means the filler is still adding rows; returning false makes
        // WhenWindow try again.
        if (set->RowCount() < 3)
            return false;                                         // the filler is still at work
        // SendMessage is synchronous, so the second open has been handled before the windows are
        // counted.
        ui::SendMessage(wnd->GetHWND(), kMsgOpenSettings, 0, 0);  // already open: nothing
        for (ui::CWindowWnd* o : ui::WindowsInZOrder())
            windows += o->GetWindowClassName() == "SetWnd";
        auto& pm = set->GetPaintManager();
        for (int i = 0; i < 3; ++i) {
            auto* row = pm.FindControl("update_row_" + std::to_string(i));
            auto part = [&](const char* name) {
                // Looks up the named part among the row's descendants; the first match wins.
                return row->FindFirst([&](ui::CControlUI* c) { return c->GetName() == name; })
                    ->GetText();
            };
            rows.emplace_back(part("check_name_select"), part("OldRev"));
        }
        set->StopWorkers();  // stopping twice (here and at the close) is harmless
        set->Close(0);
        done = true;
        return true;
    });
    // The action runs inside the settings window's nested loop, so the outer loop waits here on
    // the flag that it sets.
    ASSERT_TRUE(PumpUntil([&] { return done; }, 5000));
    EXPECT_EQ(windows, 1);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], std::make_pair(std::string("MS"), std::string("V0130")));
    EXPECT_EQ(rows[1], std::make_pair(std::string("KB"), std::string("V0130")));
    EXPECT_EQ(rows[2], std::make_pair(std::string("AP"), std::string("V1.2.6")));
    // Lets the close finish before checking that no SetWnd remains.
    Pump(50);
    for (ui::CWindowWnd* o : ui::WindowsInZOrder())
        EXPECT_NE(o->GetWindowClassName(), "SetWnd");
}

TEST_F(SettingsMainWndTest, DecliningTheUpdateEndsTheProgramTheOrderlyWay) {
    Start();
    auto mouse = sim.Plug("mouse");
    ASSERT_TRUE(PumpUntil([&] { return TabVisible("mouse"); }, 3000));
    const ui::HWND main = wnd->GetHWND();
    ui::PostMessage(main, kMsgFirmwareVersion, 0, 0x125);
    AnswerMessageBox(0);
    // The decline ends the program through a normal quit, so this loop returns its code.
    const int code = ui::MessageLoop();  // ends with the program's quit
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(ui::IsWindow(main));                      // the window was closed ...
    EXPECT_EQ(wnd->ThreadSlot(kScanThreadSlot), nullptr);  // ... and its threads stopped
}

TEST_F(SettingsMainWndTest, AcceptedUpdateSuspendsTheSelectedDevicesLinkWhileTheUpdaterRuns) {
    // ScopedEnv sets these variables for the updater run in this test; the updater's log file
    // marks that it has started.
    ScopedEnv log("DRAVIK_UPDATER_LOG", (home.Path() / "updater.log").string());
    ScopedEnv hold("DRAVIK_UPDATER_HOLD", "0.4");
    Start();
    auto mouse = sim.Plug("mouse");
    ASSERT_TRUE(PumpUntil([&] { return TabVisible("mouse"); }, 3000));
    ASSERT_EQ(wnd->SelectedDevice(), Mouse());
    bool suspendedAfterAccept = false;
    ui::PostMessage(wnd->GetHWND(), kMsgFirmwareVersion, 0, 0x100);
    AnswerMessageBox(1);
    ASSERT_TRUE(
        PumpUntil([&] { return std::filesystem::exists(home.Path() / "updater.log"); }, 3000));
    suspendedAfterAccept = Mouse()->Link().IsSuspended();
    EXPECT_TRUE(suspendedAfterAccept);
    EXPECT_FALSE(Disc().LinkConfirmed());
    // The link comes back once the updater has ended, within 5 s.
    ASSERT_TRUE(PumpUntil([&] { return !Mouse()->Link().IsSuspended(); }, 5000));
    EXPECT_TRUE(ui::IsWindow(wnd->GetHWND()));  // accepting does not end the program
}

}  // namespace
