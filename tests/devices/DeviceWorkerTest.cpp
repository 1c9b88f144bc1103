// The device worker's queue: order, replacement of unstarted writes of the same block, drops
// for a gone device and the bounded stop; and, end to end against the emulated mouse, a slider
// drag that ends with the last value in the mouse's memory after a handful of writes.
#include "devices/DeviceWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "devices/MouseTestSupport.h"
#include "platform/Clock.h"
#include "ui/BasicControls.h"

using namespace dravik;

namespace {

// A job that holds the worker until released, so that later jobs stay queued.
struct Gate {
    std::atomic<bool> entered{false}, open{false};
    std::function<void()> Job() {
        return [this] {
            entered = true;
            while (!open)
                platform::SleepMs(1);
        };
    }
};

TEST(DeviceWorkerTest, JobsRunInOrderAndAQueuedWriteOfTheSameBlockIsReplaced) {
    DeviceWorker worker("test-worker");
    Gate gate;
    std::mutex m;
    std::vector<std::string> ran;
    auto job = [&](std::string name) {
        return [&, name] {
            std::lock_guard lock(m);
            ran.push_back(name);
        };
    };
    worker.Submit("", gate.Job());
    while (!gate.entered)
        platform::SleepMs(1);
    worker.Submit("block@0", job("a1"));
    worker.Submit("keys", job("k"));
    worker.Submit("block@0", job("a2"));  // a1 has not started: replaced, goes after k
    worker.Submit("block@128", job("b"));
    worker.Submit("block@0", job("a3"));
    worker.Submit("", job("x"));
    worker.Submit("", job("y"));  // jobs without a key are never replaced
    gate.open = true;
    ASSERT_TRUE(worker.WaitIdle(5000));
    EXPECT_EQ(ran, (std::vector<std::string>{"k", "b", "a3", "x", "y"}));
    EXPECT_EQ(worker.JobsReplaced(), 2u);

    // A running write is never replaced: the newer one runs after it.
    Gate second;
    worker.Submit("block@0", second.Job());
    while (!second.entered)
        platform::SleepMs(1);
    worker.Submit("block@0", job("after"));
    second.open = true;
    ASSERT_TRUE(worker.WaitIdle(5000));
    EXPECT_EQ(ran.back(), "after");
}

TEST(DeviceWorkerTest, DroppedJobsNeverRunAndFinishStopsWithinItsBound) {
    DeviceWorker worker("test-worker");
    Gate gate;
    std::atomic<int> ran{0};
    worker.Submit("", gate.Job());
    while (!gate.entered)
        platform::SleepMs(1);
    for (int i = 0; i < 5; ++i)
        worker.Submit("", [&] { ++ran; });
    EXPECT_EQ(worker.DropQueued(), 5u);
    gate.open = true;
    ASSERT_TRUE(worker.WaitIdle(5000));
    EXPECT_EQ(ran, 0);

    // At exit the queued jobs get their bound; what is left then is dropped, and the thread stops.
    Gate stuck;
    worker.Submit("", stuck.Job());
    worker.Submit("", [&] { ++ran; });
    const uint64_t start = platform::NowMs();
    std::thread release([&] {
        platform::SleepMs(300);
        stuck.open = true;
    });
    worker.Finish(100);
    release.join();
    EXPECT_LT(platform::NowMs() - start, 100 + kDeviceWorkerStopBoundMs + 500);
    EXPECT_FALSE(worker.Running());
    EXPECT_EQ(ran, 0);
    worker.Submit("", [&] { ++ran; });  // nothing runs after Finish
    EXPECT_FALSE(worker.Running());
}

class MouseDragTest : public test::MouseFixture {};

// Fifty steps of a DPI slider, each handled as the slider's release delivers it: the handler
// returns at once, only a few block writes reach the mouse, and its memory ends with the last
// value, by cable and through the receiver.
TEST_F(MouseDragTest, AFiftyStepDragEndsWithTheLastValueInTheMouse) {
    for (bool viaReceiver : {false, true}) {
        SCOPED_TRACE(viaReceiver ? "receiver" : "cable");
        if (viaReceiver) {
            TearDown();
            SetUp();
        }
        ASSERT_TRUE(Build(test::MousePicturePage() +
                          "<HorizontalLayout><Slider name=\"DPI_slider_1\" min=\"0\" "
                          "max=\"255\"/><Edit name=\"DPI_edit_1\"/></HorizontalLayout>"));
        ASSERT_TRUE(viaReceiver ? AttachReceiver() : AttachCable());
        ASSERT_EQ(device->ReadFromDevice(), 1);
        device->StopPreview();
        auto* slider = dynamic_cast<ui::CSliderUI*>(
            device->FindFirst([](ui::CControlUI* c) { return c->GetName() == "DPI_slider_1"; }));
        ASSERT_NE(slider, nullptr);
        Active().ClearRequests();
        for (int step = 1; step <= 50; ++step) {
            slider->SetValue(50 + step);  // inside the sensor's range (0..104)
            ui::TNotifyUI msg;
            msg.sType = "valuechanged";
            msg.pSender = slider;
            device->OnPageNotify(msg, "DPI_slider_", 1);
        }
        ASSERT_TRUE(device->Worker().WaitIdle(10000));
        // Stage 1 of block 0: enabled, then the X code of the last step.
        EXPECT_EQ(Area(sim::Area::Profile, 14 + 9 + 2, 1)[0], 100);
        const size_t sessions = Active().RequestCount(kCmdBeginSession);
        EXPECT_GE(sessions, 1u);
        EXPECT_LT(sessions, 50u / 4);
        device->FlushPendingSaves();
        EXPECT_EQ(device->Profile().ReadDpiStages()[1].dpiX, 100);
    }
}

// Unplugged while writes are queued and one runs: the running job ends (its reads fail once the
// link is closed), the queued ones are dropped, and the worker is idle again in bounded time.
TEST_F(MouseDragTest, UnplugDuringQueuedWritesDropsThemAndTheWorkerSettles) {
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachReceiver());
    ASSERT_EQ(device->ReadFromDevice(), 1);
    device->StopPreview();
    sim::Fault slow;
    slow.kind = sim::Fault::Kind::Delay;
    slow.command = kCmdWriteProfileBlock;
    slow.delayMs = 300;
    receiver->InjectFault(slow);
    device->QueueWriteToDevice();
    const uint64_t start = platform::NowMs();
    while (receiver->RequestCount(kCmdWriteProfileBlock) == 0 && platform::NowMs() - start < 3000)
        platform::SleepMs(1);
    for (int i = 0; i < 3; ++i) {
        auto stages = device->GetStages();
        stages[0].dpiX = static_cast<uint16_t>(40 + i);
        device->SetStages(stages);
        device->QueueWriteToDevice();
    }
    receiver->Unplug();
    EXPECT_EQ(device->Worker().DropQueued(), 1u);  // the three replaced one another
    device->Link().Detach();
    EXPECT_TRUE(device->Worker().WaitIdle(kReceiverTimeoutMs + 1000));
    EXPECT_EQ(device->Worker().JobsRun(), 1u);
}

}  // namespace
