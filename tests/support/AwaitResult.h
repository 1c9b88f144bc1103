#pragma once
// Device jobs run on the device's worker and hand their outcome to the UI thread. A test starts
// one with a callback and runs the UI loop until the outcome has arrived (nothing after ms).
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/Clock.h"
#include "ui/Window.h"

namespace dravik::test {

template <class R>
std::optional<R> AwaitResult(const std::function<void(std::function<void(R)>)>& start,
                             uint32_t ms = 10000) {
    std::optional<R> result;
    start([&result](R r) { result = r; });
    const uint64_t end = platform::NowMs() + ms;
    while (!result && platform::NowMs() < end)
        ui::PumpMessages(5);
    return result;
}

}  // namespace dravik::test
