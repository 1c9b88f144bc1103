// Desktop capture on a private Xvfb: a key sent with XTest to another application's window
// arrives in the capture, that window does not get it while the keyboard is grabbed, and the
// grab ends with the capture, with the window's deactivation and after the idle time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "macros/DeviceHook.h"
#include "macros/X11DesktopCapture.h"
#include "platform/RegisteredMessages.h"
#include "ui/Window.h"
#include "ui/XvfbServer.h"

using namespace dravik;
using dravik::test::RunProgram;
using dravik::test::XClient;
using dravik::test::XvfbServer;

namespace {

class Target : public ui::CWindowWnd {
  public:
    int64_t HandleMessage(uint32_t msg, uint64_t wParam, int64_t lParam) override {
        if (msg >= 0xC000 && lParam)
            keys.emplace_back(static_cast<uint32_t>(wParam),
                              reinterpret_cast<const HookKeyRecord*>(lParam)->scanCode);
        return ui::CWindowWnd::HandleMessage(msg, wParam, lParam);
    }
    std::vector<std::pair<uint32_t, uint32_t>> keys;
};

// Another application: a mapped window with the input focus that counts its key presses.
class OtherApp {
  public:
    explicit OtherApp(XClient& x) : x_(x) {
        Display* d = x.Get();
        win_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 200, 100, 0, 0, 0);
        XSelectInput(d, win_, KeyPressMask | ExposureMask);
        XMapRaised(d, win_);
        XSync(d, False);
        XSetInputFocus(d, win_, RevertToParent, CurrentTime);
        XSync(d, False);
    }
    int KeyPresses() {
        int n = 0;
        XEvent ev;
        while (XCheckWindowEvent(x_.Get(), win_, KeyPressMask, &ev))
            ++n;
        return n;
    }

  private:
    XClient& x_;
    Window win_;
};

template <typename F>
bool WaitFor(F done, int ms = 3000) {
    for (int i = 0; i < ms / 10; ++i) {
        ui::RunFor(10);
        if (done())
            return true;
    }
    return done();
}

// Whether another client could take the keyboard now (it lets go at once).
bool KeyboardFree(XClient& x) {
    const int r = XGrabKeyboard(x.Get(), DefaultRootWindow(x.Get()), False, GrabModeAsync,
                                GrabModeAsync, CurrentTime);
    XUngrabKeyboard(x.Get(), CurrentTime);
    XSync(x.Get(), False);
    return r == GrabSuccess;
}

class X11CaptureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!server.Start(800, 600, why))
            GTEST_SKIP() << why;
        setenv("DISPLAY", server.Display().c_str(), 1);  // for xdotool
    }
    XvfbServer server;
};

}  // namespace

TEST_F(X11CaptureTest, KeysOfOtherWindowsArriveAndTheGrabEndsWithTheCapture) {
    XClient x(server.Display());
    ASSERT_TRUE(x.Ok());
    OtherApp other(x);
    Target target;
    target.Create(0, "target", 0, 0, 0, 0, 10, 10);
    {
        CDeviceHook hook(server.Display());
        ASSERT_EQ(hook.Install(kCaptureMacro, target.GetHWND(), 1, 1), 1);
        ASSERT_TRUE(hook.DesktopCaptureRunning());
        EXPECT_FALSE(hook.KeyboardGrabbed());  // our window is not active: no grab

        // Not grabbed: the key is seen and also reaches the focused application.
        ASSERT_EQ(RunProgram({"xdotool", "key", "a"}), 0);
        ASSERT_TRUE(WaitFor([&] { return target.keys.size() >= 2; }));
        EXPECT_EQ(target.keys[0], (std::pair<uint32_t, uint32_t>{0x100, 0x1E}));
        EXPECT_EQ(target.keys[1], (std::pair<uint32_t, uint32_t>{0x101, 0x1E}));
        EXPECT_TRUE(WaitFor([&] { return other.KeyPresses() == 1; }));

        hook.OnWindowActive(true);
        ASSERT_TRUE(WaitFor([&] { return hook.KeyboardGrabbed(); }));
        EXPECT_FALSE(KeyboardFree(x));
        ASSERT_EQ(RunProgram({"xdotool", "key", "c"}), 0);
        ASSERT_TRUE(WaitFor([&] { return target.keys.size() >= 4; }));
        EXPECT_EQ(target.keys[2], (std::pair<uint32_t, uint32_t>{0x100, 0x2E}));
        ui::RunFor(100);
        EXPECT_EQ(other.KeyPresses(), 0);  // grabbed: the other application got nothing

        hook.OnWindowActive(false);  // deactivated: the grab goes at once
        ASSERT_TRUE(WaitFor([&] { return !hook.KeyboardGrabbed(); }));
        EXPECT_TRUE(KeyboardFree(x));
        hook.OnWindowActive(true);
        ASSERT_TRUE(WaitFor([&] { return hook.KeyboardGrabbed(); }));

        hook.Uninstall();
        EXPECT_FALSE(hook.KeyboardGrabbed());
        EXPECT_FALSE(hook.DesktopCaptureRunning());
        EXPECT_TRUE(KeyboardFree(x));
        const size_t seen = target.keys.size();
        ASSERT_EQ(RunProgram({"xdotool", "key", "b"}), 0);
        EXPECT_TRUE(WaitFor([&] { return other.KeyPresses() == 1; }));
        EXPECT_EQ(target.keys.size(), seen);

        // A capture still running when the hook goes (window closed, exit) lets go as well.
        ASSERT_EQ(hook.Install(kCaptureSingleKey, target.GetHWND(), 1, 1), 1);
        ASSERT_TRUE(WaitFor([&] { return hook.KeyboardGrabbed(); }));
    }
    EXPECT_TRUE(KeyboardFree(x));
    ui::RunFor(20);  // desktop events still queued find no hook
    target.DestroyWindow();
}

TEST_F(X11CaptureTest, AnIdleGrabEndsAfterTheTimeOut) {
    XClient x(server.Display());
    ASSERT_TRUE(x.Ok());
    X11DesktopCapture capture(server.Display(), {});
    capture.SetIdleTimeoutMs(300);
    ASSERT_TRUE(capture.Start());
    capture.SetGrabWanted(true);
    ASSERT_TRUE(WaitFor([&] { return capture.GrabHeld(); }));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return !capture.GrabHeld(); }, 3000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_TRUE(KeyboardFree(x));
    ui::RunFor(500);
    EXPECT_FALSE(capture.GrabHeld());  // not taken again while the wish is unchanged
    capture.SetGrabWanted(false);
    capture.SetGrabWanted(true);  // a new activation takes it again
    EXPECT_TRUE(WaitFor([&] { return capture.GrabHeld(); }));
    capture.Stop();
    EXPECT_TRUE(KeyboardFree(x));
}
