// The frame pump wakes the UI thread at most once per coarse tick however often light threads
// ask, shows every request's frame in the end, and leaves the UI thread alone once they stop.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "effects/FramePump.h"
#include "effects/LightThread.h"
#include "ui/Window.h"

using namespace dravik;

TEST(FramePumpTest, ShowsAtMostOncePerTickAndNothingAfterTheLastRequest) {
    auto& pump = effects::FramePump::Instance();
    int shows = 0;
    std::set<uint64_t> ticks;
    bool twiceInATick = false;
    const int id = pump.Add([&] {
        ++shows;
        twiceInATick = twiceInATick || !ticks.insert(effects::TickIndex()).second;
    });
    // Two "devices" asking far more often than the clock ticks.
    std::atomic<bool> stop{false};
    auto asker = [&] {
        while (!stop.load()) {
            pump.Request();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    };
    std::thread a(asker), b(asker);
    const uint64_t first = effects::TickIndex();
    ui::RunFor(400);
    stop = true;
    a.join();
    b.join();
    const uint64_t last = effects::TickIndex();
    ui::RunFor(60);  // the request made last is shown
    const int afterRequests = shows;
    ui::RunFor(100);
    pump.Remove(id);

    EXPECT_FALSE(twiceInATick);
    EXPECT_LE(afterRequests, static_cast<int>(last - first) + 2);
    EXPECT_GE(afterRequests, 5);  // 400 ms are about 25 ticks
    EXPECT_EQ(shows, afterRequests);
}
