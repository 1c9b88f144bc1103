#pragma once
// A device's light thread: it runs the device's passes on the coarse tick clock (64 Hz), waking
// only at the ticks where a pass has work: every tick while something changes on every pass
// (per-LED overlay, light sequence), otherwise only when the mode step is due. It is started
// once per device connection and stopped on removal, within its bound, with its traces. A pass
// that shows a steady picture (a still colour, lights off) answers kLightIdle: the thread then
// sleeps until Wake(), which the device calls whenever its light settings change.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Event.h"
#include "platform/WorkerThread.h"

namespace dravik::effects {

// A pass's answer when nothing changes until a setting does.
inline constexpr uint32_t kLightIdle = UINT32_MAX;
// An idle thread still looks again after this long, in case a change came without a wake-up.
inline constexpr uint32_t kLightIdleCheckMs = 10000;

class LightThread {
  public:
    struct Client {
        virtual ~Client() = default;
        virtual bool LightLinkOpen() const = 0;
        virtual bool LightSyncActive() const = 0;
        // One pass. elapsedTicks: coarse ticks since the previous pass; now: the coarse clock
        // in milliseconds. Returns how many ticks may pass before the next pass (at least 1),
        // or kLightIdle.
        virtual uint32_t LightPass(uint32_t elapsedTicks, uint32_t now) = 0;
    };

    // exitTrace is written when the thread ends.
    LightThread(std::string name, const char* exitTrace);
    ~LightThread();

    // Starts the thread unless one runs already; true when it started one.
    bool Start(Client& client);
    // Stops it within boundMs, writing the outcome trace; nothing when none runs.
    void Stop(uint32_t boundMs);
    bool Running() const;
    // Any thread: the next pass runs now (an idle thread wakes).
    void Wake() { wake_.Set(); }
    // How many threads this object started (one per connection).
    uint32_t Starts() const { return starts_.load(); }

  private:
    void Body(platform::WorkerThread& self, Client& client);

    std::string name_;
    const char* exitTrace_;
    std::unique_ptr<platform::WorkerThread> worker_;
    std::atomic<uint32_t> starts_{0};
    platform::Event wake_{platform::Event::Reset::Auto};
};

// Coarse ticks since the clock's start.
uint64_t TickIndex();
// Milliseconds until tick index `tick` begins (0 when it has).
uint32_t MsUntilTick(uint64_t tick);

}  // namespace dravik::effects
