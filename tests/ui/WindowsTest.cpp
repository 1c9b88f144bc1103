#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "ui/DisplayBackend.h"
#include "ui/Window.h"

using namespace dravik;
using namespace dravik::ui;

namespace {

class EchoWindow : public CWindowWnd {
  public:
    int64_t HandleMessage(uint32_t msg, uint64_t wParam, int64_t lParam) override {
        if (msg == WM_USER + 1)
            return static_cast<int64_t>(wParam) * 2;
        if (msg == WM_USER + 2) {
            handledSlow = true;
            platform::SleepMs(static_cast<uint32_t>(wParam));
            return 1;
        }
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }
    std::atomic<bool> handledSlow{false};
};

// Headless, and tells the test each time another thread has queued work for the UI thread
// (the loop wakes its backend right after queueing).
class WakeSignallingBackend : public DisplayBackend {
  public:
    const char* Name() const override { return "headless"; }
    void Wake() override { queued.Set(); }
    platform::Event queued{platform::Event::Reset::Auto};
};

class SelfDeletingDialog : public CWindowWnd {
  public:
    explicit SelfDeletingDialog(bool* deleted) : deleted_(deleted) {}
    ~SelfDeletingDialog() override { *deleted_ = true; }
    void OnFinalMessage(HWND) override { delete this; }

  private:
    bool* deleted_;
};

}  // namespace

TEST(Windows, SendFromAWorkerBlocksUntilHandledAndFailsOnceTheWindowCloses) {
    ResetQuit();
    EchoWindow w;
    HWND h = w.Create(0, "echo", 0, 0, 0, 0, 100, 100);
    std::atomic<int> phase{0};
    int64_t got = 0;
    bool ok = false, okAfterClose = true;
    std::thread worker([&] {
        ok = SendMessageChecked(h, WM_USER + 1, 21, 0, &got);
        phase = 1;
        while (phase != 2)
            platform::SleepMs(1);
        uint64_t start = platform::NowMs();
        okAfterClose = SendMessageChecked(h, WM_USER + 1, 1, 0, nullptr);
        EXPECT_LT(platform::NowMs() - start, 2000u);  // fails at once, no waiting
        phase = 3;
    });
    while (phase != 1)
        PumpMessages(5);
    EXPECT_TRUE(ok);
    EXPECT_EQ(got, 42);
    w.DestroyWindow();
    phase = 2;
    worker.join();
    EXPECT_FALSE(okAfterClose);
}

TEST(Windows, ModalLoopReturnsTheCloseResultAndDisablesTheOwner) {
    ResetQuit();
    EchoWindow owner;
    HWND ownerHandle = owner.Create(0, "owner", WS_VISIBLE, 0, 0, 0, 200, 200);
    bool deleted = false;
    auto* dialog = new SelfDeletingDialog(&deleted);
    dialog->Create(ownerHandle, "dialog", 0, 0, 0, 0, 50, 50);
    bool ownerDisabledMeanwhile = false;
    PostTask([&] {
        ownerDisabledMeanwhile = !owner.IsEnabled();
        dialog->Close(7);
    });
    EXPECT_EQ(dialog->ShowModal(), 7u);
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(ownerDisabledMeanwhile);
    EXPECT_TRUE(owner.IsEnabled());
    owner.DestroyWindow();
}

TEST(Windows, PostToAGoneWindowFailsAndQuitEndsTheLoop) {
    ResetQuit();
    EchoWindow w;
    HWND h = w.Create(0, "w", 0, 0, 0, 0, 10, 10);
    w.DestroyWindow();
    EXPECT_FALSE(PostMessage(h, WM_USER + 1));
    EXPECT_FALSE(IsWindow(h));
    PostTask([] { PostQuitMessage(3); });
    EXPECT_EQ(MessageLoop(), 3);
    ResetQuit();
}

// A worker waiting on the UI thread when the window goes away or the loop quits: it gets false at
// once (not at its time-out), and what it queued never runs later, when its caller's frame (which
// the task refers to) is gone.
TEST(Windows, AWorkerWaitingWhenTheWindowClosesOrTheLoopQuitsGetsFalsePromptly) {
    enum class Call { Send, RunOnUiThread };
    enum class Ending { WindowDestroyed, LoopQuits };
    const struct {
        const char* name;
        Call call;
        Ending ending;
    } cases[] = {
        {"send, window destroyed", Call::Send, Ending::WindowDestroyed},
        {"send, loop quits", Call::Send, Ending::LoopQuits},
        {"task, loop quits", Call::RunOnUiThread, Ending::LoopQuits},
    };
    auto owned = std::make_unique<WakeSignallingBackend>();
    WakeSignallingBackend* backend = owned.get();
    SetDisplayBackend(std::move(owned));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetQuit();
        EchoWindow w;
        const HWND h = w.Create(0, "echo", 0, 0, 0, 0, 100, 100);
        std::atomic<bool> ran{false};
        std::atomic<int> result{-1};
        platform::Event returned(platform::Event::Reset::Manual);
        backend->queued.ResetEvent();
        std::thread worker([&] {
            if (c.call == Call::Send) {
                result = SendMessageChecked(h, WM_USER + 2, 0, 0, nullptr);
            } else {
                std::function<void()> task = [&ran] { ran = true; };  // on this frame
                result = RunOnUiThread(task, 30000);
            }
            returned.Set();
        });
        ASSERT_TRUE(backend->queued.Wait(10000));  // the worker's call is queued and waits
        const uint64_t start = platform::NowMs();
        if (c.ending == Ending::WindowDestroyed)
            w.DestroyWindow();
        else
            PostQuitMessage(0);
        const bool prompt = returned.Wait(5000);
        EXPECT_TRUE(prompt) << "still waiting after " << platform::NowMs() - start << " ms";
        if (!prompt) {
            PostQuitMessage(0);
            while (!returned.Wait(10))
                PumpMessages(10);  // let a hung call finish so the test can end
        }
        worker.join();
        EXPECT_EQ(result, 0);
        // The loop runs on: the abandoned work is skipped.
        ResetQuit();
        PumpMessages(0);
        EXPECT_FALSE(ran);
        EXPECT_FALSE(w.handledSlow);
        if (w.GetHWND())
            w.DestroyWindow();
    }
    SetDisplayBackend(nullptr);
    ResetQuit();
}
