/*
 * Runs queued device jobs on one thread that starts with the first Submit. Submit adds jobs under
 * the mutex and signals work_. Body takes the front job once its readyAtMs has passed and runs it
 * outside the lock, with busy_ set; WaitIdle, DropQueued and Finish use busy_ and idle_ to tell
 * when the queue and the thread are both idle.
 */
#include "devices/DeviceWorker.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/Trace.h"

namespace dravik {

DeviceWorker::DeviceWorker(std::string name, uint32_t settleMs)
    : settleMs_(settleMs), thread_(std::move(name)) {}

DeviceWorker::~DeviceWorker() {
    Finish(0);
}

void DeviceWorker::Submit(const std::string& key, std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        // After Finish, new jobs are discarded without notice.
        if (finished_)
            return;
        if (!key.empty()) {
            auto same = std::find_if(queue_.begin(), queue_.end(),
                                     [&](const Job& j) { return j.key == key; });
            if (same != queue_.end()) {
                queue_.erase(same);
                ++replaced_;
            }
        }
        // Keyed jobs get a settle time. With settleMs 10, a job submitted at 1000 ms is due at
        // 1010; if it is resubmitted at 1005, the old job is removed and the new one is due at
        // 1015. Unkeyed jobs are due at once.
        queue_.push_back(Job{key, std::move(job), key.empty() ? 0 : platform::NowMs() + settleMs_});
    }
    if (!thread_.Running())
        thread_.Start([this](platform::WorkerThread& self) { Body(self); });
    work_.Set();
}

size_t DeviceWorker::DropQueued() {
    std::lock_guard lock(mutex_);
    const size_t dropped = queue_.size();
    queue_.clear();
    if (!busy_)
        idle_.notify_all();
    return dropped;
}

void DeviceWorker::Finish(uint32_t boundMs) {
    {
        std::lock_guard lock(mutex_);
        if (finished_ && !thread_.Running())
            return;
    }
    // A bound of 0, as the destructor passes, drops queued jobs without waiting for them.
    if (boundMs > 0 && !WaitIdle(boundMs))
        platform::Trace("%s: device jobs left unfinished at exit\n", thread_.Name().c_str());
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
        queue_.clear();
    }
    thread_.Stop(kDeviceWorkerStopBoundMs);
}

bool DeviceWorker::WaitIdle(uint32_t ms) const {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, std::chrono::milliseconds(ms),
                          [&] { return queue_.empty() && !busy_; });
}

uint64_t DeviceWorker::JobsRun() const {
    std::lock_guard lock(mutex_);
    return run_;
}

uint64_t DeviceWorker::JobsReplaced() const {
    std::lock_guard lock(mutex_);
    return replaced_;
}

void DeviceWorker::Body(platform::WorkerThread& self) {
    for (;;) {
        Job job;
        uint32_t waitMs = platform::kInfinite;
        {
            std::lock_guard lock(mutex_);
            const uint64_t now = platform::NowMs();
            if (!queue_.empty() && !self.StopRequested()) {
                // Only the front job's time is checked, so an unkeyed job queued behind a settling
                // one waits for it too.
                if (queue_.front().readyAtMs > now) {
                    waitMs = static_cast<uint32_t>(queue_.front().readyAtMs - now);
                } else {
                    job = std::move(queue_.front());
                    queue_.pop_front();
                    busy_ = true;
                }
            }
        }
        // The job runs without the lock, so Submit and DropQueued can proceed meanwhile; an empty
        // run means no job was taken.
        if (job.run) {
            job.run();
            std::lock_guard lock(mutex_);
            busy_ = false;
            ++run_;
            if (queue_.empty())
                idle_.notify_all();
            continue;
        }
        // Nothing to start yet: sleep until a job arrives, the first one is due, or the owner
        // stops the thread.
        if (platform::WaitAny({&self.StopEvent(), &work_}, waitMs) == 0)
            return;
    }
}

}  // namespace dravik
