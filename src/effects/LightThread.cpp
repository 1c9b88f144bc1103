/*
 * Drives a device's light passes on the coarse tick clock. The body waits on the stop and wake
 * events until the tick the last pass asked for. It skips passes while the link is closed or
 * synchronised lighting is active, and otherwise hands the pass the ticks elapsed since the
 * previous pass. The pass's answer sets the next wait: 1 to 64 ticks, or the long idle check.
 * Start creates a fresh worker each time and counts it, and Stop bounds the join and drops the
 * worker.
 */
#include "effects/LightThread.h"

#include <algorithm>
#include <cmath>

#include "platform/Clock.h"
#include "platform/Trace.h"

namespace dravik::effects {
namespace {

constexpr uint32_t kLinkClosedWaitMs = 100;
// A pass waits at most this many ticks, so a changed setting shows within a second.
constexpr uint32_t kMaxWaitTicks = 64;

}  // namespace

uint64_t TickIndex() {
    // Flooring means the index moves on only at a tick boundary, never in the middle of a tick.
    return static_cast<uint64_t>(std::floor(double(platform::NowMs()) / platform::kTickStepMs));
}

uint32_t MsUntilTick(uint64_t tick) {
    const double at = std::ceil(double(tick) * platform::kTickStepMs);
    const double now = double(platform::NowMs());
    return at > now ? static_cast<uint32_t>(at - now) : 0;
}

LightThread::LightThread(std::string name, const char* exitTrace)
    : name_(std::move(name)), exitTrace_(exitTrace) {}

LightThread::~LightThread() {
    Stop(1000);
}

bool LightThread::Running() const {
    return worker_ && worker_->Running();
}

bool LightThread::Start(Client& client) {
    if (Running())
        return false;
    worker_ = std::make_unique<platform::WorkerThread>(name_);
    ++starts_;
    return worker_->Start([this, &client](platform::WorkerThread& self) { Body(self, client); });
}

void LightThread::Stop(uint32_t boundMs) {
    if (!worker_)
        return;
    worker_->Stop(boundMs, "线程退出：：对象处于激发状态\n",
                  "线程退出：：对象处于非激发状态，超时\n");
    worker_.reset();
}

void LightThread::Body(platform::WorkerThread& self, Client& client) {
    uint64_t last = TickIndex();
    uint32_t waitTicks = 1;
    for (;;) {
        // A wait of at least 1 ms means a tick that has already begun cannot produce a zero-length
        // wait and a spinning loop.
        const uint32_t waitMs = waitTicks == kLightIdle
                                    ? kLightIdleCheckMs
                                    : std::max<uint32_t>(MsUntilTick(last + waitTicks), 1);
        // Index 0 is the stop event; a wake or a time-out both fall through to a pass.
        if (platform::WaitAny({&self.StopEvent(), &wake_}, waitMs) == 0)
            break;
        if (!client.LightLinkOpen()) {
            if (self.SleepOrStop(kLinkClosedWaitMs))
                break;
            // The tick count restarts after the link reopens, so the first pass does not treat the
            // whole closed span as elapsed.
            last = TickIndex();
            waitTicks = 1;
            continue;
        }
        const uint64_t now = TickIndex();
        // The cap at 2^20 ticks keeps a long stall from overflowing the 32-bit count handed to the
        // pass.
        const uint32_t elapsed = static_cast<uint32_t>(std::min<uint64_t>(now - last, 1u << 20));
        last = now;
        if (client.LightSyncActive()) {
            waitTicks = 1;  // the synchronised engine fills the buffer
            continue;
        }
        const uint32_t next = client.LightPass(elapsed, platform::TickCount());
        waitTicks = next == kLightIdle ? kLightIdle : std::clamp<uint32_t>(next, 1, kMaxWaitTicks);
    }
    if (exitTrace_)
        platform::Trace(exitTrace_);
}

}  // namespace dravik::effects
