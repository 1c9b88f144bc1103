// Feeds arbitrary bytes as an imported recoil pattern: the check must not crash; a pattern it
// accepts has 180 events whose bullets write back to the same bullets, and four copies make a
// block of exactly 2920 bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "recoil/ShootDownload.h"
#include "recoil/ShootPattern.h"

using namespace dravik;
using namespace dravik::recoil;

#define CHECK(cond)           \
    do {                      \
        if (!(cond))          \
            __builtin_trap(); \
    } while (0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PatternRead pattern = ReadPatternText(std::string(reinterpret_cast<const char*>(data), size));
    if (!pattern.Ok())
        return 0;
    CHECK(pattern.events.size() == kShootEventsPerSlot);
    Json::Value copy = pattern.document;
    for (int b = 0; b < kShootBulletCount; ++b)
        SetBullet(copy, b, BulletOf(pattern.events, b));
    const PatternRead again = CheckPatternDocument(copy);
    CHECK(again.Ok());
    for (int b = 0; b < kShootBulletCount; ++b)
        CHECK(BulletOf(again.events, b) == BulletOf(pattern.events, b));
    const auto block =
        BuildCheckedShootBlock({pattern.events, pattern.events, pattern.events, pattern.events});
    CHECK(block.size() == 2920);
    return 0;
}
