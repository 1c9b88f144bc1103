/*
 * Keeps the show callbacks in a mutex-guarded map and posts one UI task for each burst of
 * requests. An atomic pending flag folds the requests together, and the tick of the last round
 * delays a request made within that same tick.
 */
#include "effects/FramePump.h"

#include <algorithm>
#include <vector>

#include "effects/LightThread.h"
#include "ui/Window.h"

namespace dravik::effects {

FramePump& FramePump::Instance() {
    static FramePump pump;
    return pump;
}

int FramePump::Add(std::function<void()> show) {
    std::lock_guard lock(lock_);
    shows_[nextId_] = std::move(show);
    return nextId_++;
}

void FramePump::Remove(int id) {
    std::lock_guard lock(lock_);
    shows_.erase(id);
}

void FramePump::Request() {
    // Only the first request since the last round posts a task. Later requests find pending
    // already set and return.
    if (pending_.exchange(true, std::memory_order_acq_rel))
        return;
    const uint64_t tick = TickIndex();
    const uint64_t last = lastRunTick_.load(std::memory_order_acquire);
    // With no round yet, or a newer tick, the task runs at once. Otherwise it waits until the next
    // tick, at least 1 ms.
    if (last == ~uint64_t{0} || tick > last)
        ui::PostTask([] { Instance().Run(); });
    else
        ui::PostTaskAfter(std::max<uint32_t>(MsUntilTick(last + 1), 1), [] { Instance().Run(); });
}

void FramePump::Run() {
    // Cleared first: a change made while the frames are shown asks for the next round.
    lastRunTick_.store(TickIndex(), std::memory_order_release);
    pending_.store(false, std::memory_order_release);
    std::vector<int> ids;
    {
        std::lock_guard lock(lock_);
        for (const auto& [id, show] : shows_)
            ids.push_back(id);
    }
    // The ids are copied so a show may add or remove callbacks. Each one is looked up again, and
    // it runs without the lock held.
    for (int id : ids) {
        std::function<void()> show;
        {
            std::lock_guard lock(lock_);
            auto it = shows_.find(id);
            if (it == shows_.end())
                continue;  // removed by an earlier show
            show = it->second;
        }
        show();
    }
}

}  // namespace dravik::effects
