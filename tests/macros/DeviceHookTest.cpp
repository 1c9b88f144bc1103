// Key capture through our own windows: what the automation driver and the display deliver to a
// window reaches the capture's target instead while a capture is installed.
#include "macros/DeviceHook.h"

#include <gtest/gtest.h>

#include "platform/RegisteredMessages.h"
#include "ui/Window.h"

using namespace dravik;

namespace {

// One capture message the target received: its id, wParam, and a copy of the key or mouse record
// that lParam pointed at.
struct Seen {
    uint32_t msg;
    uint64_t wParam;
    HookKeyRecord key;
    HookMouseRecord button;
};

class LoggingWindow : public ui::CWindowWnd {
  public:
    int64_t HandleMessage(uint32_t msg, uint64_t wParam, int64_t lParam) override {
        // Messages at 0xC000 or above with a non-zero lParam are taken as capture messages; a name
        // containing "MSMACRO" marks a mouse record, and any other name a key record.
        if (msg >= 0xC000 && lParam) {
            Seen s{msg, wParam, {}, {}};
            if (platform::RegisteredMessageName(msg)->find("MSMACRO") != std::string::npos)
                s.button = *reinterpret_cast<const HookMouseRecord*>(lParam);
            else
                s.key = *reinterpret_cast<const HookKeyRecord*>(lParam);
            seen.push_back(s);
            // When a hook is set, each capture message goes back through Dispatch by name, and
            // dispatched counts the calls it accepted.
            if (hook)
                dispatched += hook->Dispatch(*platform::RegisteredMessageName(msg), wParam, lParam);
        } else if (msg < 0xC000 && msg != ui::WM_CREATE && msg != ui::WM_DESTROY) {
            // Ordinary messages apart from create and destroy, so a test can check what still
            // reached this window during a capture.
            plain.push_back(msg);
        }
        return ui::CWindowWnd::HandleMessage(msg, wParam, lParam);
    }
    std::vector<Seen> seen;
    std::vector<uint32_t> plain;
    CDeviceHook* hook = nullptr;
    int dispatched = 0;
};

class DeviceHookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        target.Create(0, "target", 0, 0, 0, 0, 10, 10);
        // The focus window's left edge is at x = 100, which a later test expects as 99 in the
        // button record.
        focus.Create(0, "focus", 0, 0, 100, 50, 10, 10);
        target.hook = &hook;
    }
    void TearDown() override {
        focus.DestroyWindow();
        target.DestroyWindow();
    }
    // Posts a press and a release to the focused window, then runs the message loop for 20 ms so
    // the messages are delivered before the checks.
    void Key(uint32_t vk) {
        ui::PostMessage(focus.GetHWND(), ui::WM_KEYDOWN, vk, 0);
        ui::PostMessage(focus.GetHWND(), ui::WM_KEYUP, vk, 0);
        ui::RunFor(20);
    }
    static uint32_t Msg(const char* name) { return platform::RegisterMessage(name); }

    CDeviceHook hook;  // no desktop display: our own windows only
    LoggingWindow target, focus;
};

}  // namespace

TEST_F(DeviceHookTest, KeysGoToTheCaptureNotToTheFocusedWindow) {
    EXPECT_FALSE(hook.SeesWholeDesktop());
    EXPECT_EQ(DesktopCaptureDisplay("headless"), "");
    // Single-key capture, which sends keys to the target window.
    ASSERT_EQ(hook.Install(kCaptureSingleKey, target.GetHWND(), 1, 1), 1);
    Key('A');
    ASSERT_EQ(target.seen.size(), 2u);
    EXPECT_EQ(target.seen[0].msg, Msg("WM_HOOK_KEY_SINGLEKEY_MSG"));
    EXPECT_EQ(target.seen[0].wParam, 0x100u);
    EXPECT_EQ(target.seen[1].wParam, 0x101u);
    // 'A' arrives as scan code 0x1E with no flags, and wParam keeps the down (0x100) and up
    // (0x101) messages.
    EXPECT_EQ(target.seen[0].key.scanCode, 0x1Eu);
    EXPECT_EQ(target.seen[0].key.flags, 0u);
    EXPECT_EQ(target.seen[1].key.scanCode, 0x1Eu);
    EXPECT_TRUE(focus.plain.empty());

    // Right Shift is reported as scan code 0x36 with the extended flag.
    Key(0xA1);  // right Shift: 0x36 extended
    EXPECT_EQ(target.seen[2].key.scanCode, 0x36u);
    EXPECT_EQ(target.seen[2].key.flags, kKeyFlagExtended);

    Key(0x14);  // Caps Lock is reported and still passes on
    EXPECT_EQ(target.seen.size(), 6u);
    // Caps Lock goes to the target (two more records, six in all) and also reaches the focused
    // window.
    EXPECT_EQ(focus.plain, (std::vector<uint32_t>{ui::WM_KEYDOWN, ui::WM_KEYUP}));

    hook.Uninstall();
    focus.plain.clear();
    Key('B');
    // After Uninstall the target gets nothing more, and 'B' reaches the focused window.
    EXPECT_EQ(target.seen.size(), 6u);
    EXPECT_EQ(focus.plain, (std::vector<uint32_t>{ui::WM_KEYDOWN, ui::WM_KEYUP}));
}

TEST_F(DeviceHookTest, RecordingModesReportButtonsAndTheirRoutinesGetTheRecords) {
    std::vector<std::pair<uint32_t, uint32_t>> keys, buttons;
    hook.SetKeyRoutine("WM_HOOK_KEY_KBMACROLATER_MSG", [&](uint32_t m, const HookKeyRecord& r) {
        keys.emplace_back(m, r.scanCode);
    });
    hook.SetButtonRoutine(
        "WM_HOOK_KEY_MSMACROLATER_MSG",
        [&](uint32_t m, const HookMouseRecord& r) { buttons.emplace_back(m, r.mouseData >> 16); });
    // Macro-later capture reports both keys and mouse buttons, each through the routine set for
    // its name.
    ASSERT_EQ(hook.Install(kCaptureMacroLater, target.GetHWND(), 1, 1), 1);
    Key('Z');
    ui::PostMessage(focus.GetHWND(), ui::WM_LBUTTONDOWN, 0, ui::MakeLParam(-1, -1));
    ui::PostMessage(focus.GetHWND(), 0x20B, 2u << 16, ui::MakeLParam(-1, -1));  // forward
    ui::RunFor(20);
    // 'Z' is scan code 0x2C, once for down and once for up.
    EXPECT_EQ(keys, (std::vector<std::pair<uint32_t, uint32_t>>{{0x100, 0x2C}, {0x101, 0x2C}}));
    // The high word of mouseData is the extra button number: 0 for the left button and 2 for the
    // forward button.
    EXPECT_EQ(buttons, (std::vector<std::pair<uint32_t, uint32_t>>{{0x201, 0}, {0x20B, 2}}));
    // Four dispatches: two keys and two buttons.
    EXPECT_EQ(target.dispatched, 4);
    // Buttons still reach the window (the user must be able to stop recording).
    EXPECT_EQ(focus.plain, (std::vector<uint32_t>{ui::WM_LBUTTONDOWN, 0x20B}));
    ASSERT_GE(target.seen.size(), 3u);
    EXPECT_EQ(target.seen[2].msg, Msg("WM_HOOK_KEY_MSMACROLATER_MSG"));
    // Record 2 is the left-button press, placed at x = 99.
    EXPECT_EQ(target.seen[2].button.x, 99);  // the window's left edge - 1

    // A hook message from elsewhere carries no record of ours: nothing is read through it.
    HookKeyRecord forged{};
    // Neither a record the hook did not produce nor an arbitrary number is accepted, so the key
    // routine still has only its two entries.
    EXPECT_FALSE(
        hook.Dispatch("WM_HOOK_KEY_KBMACROLATER_MSG", 0x100, reinterpret_cast<int64_t>(&forged)));
    EXPECT_FALSE(hook.Dispatch("WM_HOOK_KEY_KBMACROLATER_MSG", 0x100, 12345));
    EXPECT_EQ(keys.size(), 2u);

    // Single-key capture has no mouse message.
    ASSERT_EQ(hook.Install(kCaptureSingleKey, target.GetHWND(), 1, 1), 1);
    const size_t before = target.seen.size();
    ui::PostMessage(focus.GetHWND(), ui::WM_LBUTTONDOWN, 0, ui::MakeLParam(-1, -1));
    ui::RunFor(20);
    // A left click during single-key capture adds no capture message.
    EXPECT_EQ(target.seen.size(), before);
}
