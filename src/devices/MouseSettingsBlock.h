#pragma once
// The mouse's 86-byte settings block (one per device profile slot, 128 bytes apart): lighting,
// polling rate, the seven DPI stages, sleep times, debounce and sensor options. Built from the
// profile's records when writing, and read back into them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "profiles/ProfileRecords.h"

namespace dravik {

inline constexpr size_t kMouseBlockSize = 86;
inline constexpr size_t kMouseBlockStride = 128;
inline constexpr size_t kMouseBlockStages = 7;
inline constexpr size_t kMouseStageOffset = 14;
inline constexpr uint8_t kMouseModeLimit = 12;  // light modes at or above are written as 0

using MouseBlock = std::array<uint8_t, kMouseBlockSize>;

// What the block is built from.
struct MouseBlockSource {
    LightInfo light;
    std::vector<DpiStage> stages;  // stages beyond the seventh are not written
    MouseSystemSettings settings;
    int activeStage = 0;
    uint8_t byte0 = 0;
};

MouseBlock BuildMouseBlock(const MouseBlockSource& source);

// Block byte 1 as the page's mode index: the position of the first mode-list code equal to it,
// else the byte as it stands.
uint8_t ModeIndexOfCode(uint8_t code, const std::vector<int>& modeCodes);

// Takes the light part and the settings words the block carries into the records (mode already
// translated into byte 1). Fx, the light's other bytes, SilentAltitude, the pointer words and
// the stages keep their values.
void ApplyMouseBlock(const MouseBlock& block, LightInfo& light, MouseSystemSettings& settings);

}  // namespace dravik
