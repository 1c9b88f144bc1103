#pragma once
// DeviceWorker: the one thread that talks to one attached device. The UI thread queues jobs
// (block writes, key images, downloads, reads) and never waits for them; jobs run one at a time
// in submission order, each keeping the protocol's command order inside it. A queued write of a
// block that has not started yet is replaced by a newer write of the same block: the older value
// would be overwritten at once anyway, so a slider drag sends a handful of writes and the last
// value always arrives.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "platform/Event.h"
#include "platform/WorkerThread.h"

namespace dravik {

inline constexpr uint32_t kDeviceWorkerStopBoundMs = 2000;
// A write that may be replaced waits this long after its last replacement before it starts, so
// that a burst of changes (steps arriving back to back) ends in one write of the last value
// instead of one write started with an early value and a second one after it.
inline constexpr uint32_t kDeviceWorkerSettleMs = 10;

class DeviceWorker {
  public:
    explicit DeviceWorker(std::string name, uint32_t settleMs = kDeviceWorkerSettleMs);
    ~DeviceWorker();  // drops what is queued, then stops within its bound
    DeviceWorker(const DeviceWorker&) = delete;
    DeviceWorker& operator=(const DeviceWorker&) = delete;

    // Queues a job (the thread starts with the first one). A non-empty key names what the job
    // overwrites (a command and its address range): a queued, unstarted job with the same key is
    // removed and this one goes to the end, so no job ever runs before one queued earlier.
    void Submit(const std::string& key, std::function<void()> job);
    // Drops every job that has not started (the device went away); returns how many.
    size_t DropQueued();
    // Lets the queued jobs run for up to boundMs, drops what is left, then stops the thread
    // within kDeviceWorkerStopBoundMs (the exit path). Submit does nothing afterwards.
    void Finish(uint32_t boundMs);
    // Waits up to ms until nothing is queued or running; true when idle.
    bool WaitIdle(uint32_t ms) const;

    bool Running() const { return thread_.Running(); }
    // Counters for tests and the bench.
    uint64_t JobsRun() const;
    uint64_t JobsReplaced() const;

  private:
    struct Job {
        std::string key;
        std::function<void()> run;
        uint64_t readyAtMs = 0;  // keyed jobs: not started before this time
    };
    void Body(platform::WorkerThread& self);

    uint32_t settleMs_;
    mutable std::mutex mutex_;
    mutable std::condition_variable idle_;
    std::deque<Job> queue_;
    bool busy_ = false;
    bool finished_ = false;
    uint64_t run_ = 0, replaced_ = 0;
    platform::Event work_{platform::Event::Reset::Auto};
    platform::WorkerThread thread_;
};

}  // namespace dravik
