// Key capture in the main window: message 1054 starts and ends it, and the keys the automation
// driver sends arrive at the routine registered for the capture's message, not at the window.
#include <gtest/gtest.h>

#include "macros/DeviceHook.h"
#include "support/MainWndFixture.h"
#include "ui/ScriptRunner.h"

using namespace dravik;

namespace {
class MainWndCaptureTest : public test::MainWndFixture {};
}  // namespace

TEST_F(MainWndCaptureTest, KeysDuringACaptureReachTheCaptureRoutine) {
    Start();
    ASSERT_NE(wnd->Hook(), nullptr);
    std::vector<std::pair<uint32_t, uint32_t>> captured;
    wnd->Hook()->SetKeyRoutine("WM_HOOK_KEY_SINGLEKEY_MSG",
                               [&](uint32_t message, const HookKeyRecord& r) {
                                   captured.emplace_back(message, r.scanCode | (r.flags << 8));
                               });
    // The automation driver's `key` action, as a script gives it.
    auto key = [&](const char* name) {
        ui::ScriptRunner runner;
        const ui::ScriptResult r = runner.RunText(std::string("key ") + name + "\n");
        EXPECT_EQ(r.status, 0) << r.message;
        Pump(30);
    };
    key("A");
    EXPECT_TRUE(captured.empty());  // no capture yet

    Send(kMsgInputHook, 1, 0);  // the key edit got the focus
    EXPECT_EQ(wnd->Hook()->Mode(), kCaptureSingleKey);
    const int before = wnd->HookMessagesDispatched();
    key("A");
    key("RCtrl");
    EXPECT_EQ(captured, (std::vector<std::pair<uint32_t, uint32_t>>{
                            {0x100, 0x1E}, {0x101, 0x1E}, {0x100, 0x11D}, {0x101, 0x11D}}));
    EXPECT_EQ(wnd->HookMessagesDispatched(), before + 4);

    Send(kMsgInputHook, 0, 0);  // focus left the edit
    EXPECT_FALSE(wnd->Hook()->Installed());
    key("B");
    EXPECT_EQ(captured.size(), 4u);

    Send(kMsgInputHook, 1, 0);
    wnd->DestroyWindow();  // closing ends the capture
    EXPECT_FALSE(wnd->Hook()->Installed());
}
