/*
 * Packs the light settings, polling rate, active stage, DPI stages and system settings into one
 * fixed MouseBlock byte image, and reads part of it back. BuildMouseBlock starts from zeroed
 * bytes, so offsets it does not set stay zero. ApplyMouseBlock restores the light and system
 * fields but not byte 0, fx, the active stage, the stages or the silent altitude. Speed is stored
 * as 4 minus speed in both directions, so it round-trips.
 */
#include "devices/MouseSettingsBlock.h"

#include <algorithm>

namespace dravik {

MouseBlock BuildMouseBlock(const MouseBlockSource& s) {
    MouseBlock b{};
    b[0] = s.byte0;
    const LightInfo& l = s.light;
    // A mode at or above the limit is written as 0.
    b[1] = l.selectItem >= kMouseModeLimit ? 0 : l.selectItem;
    b[2] = l.light;
    b[3] = static_cast<uint8_t>(4 - l.speed);
    b[4] = l.fx;
    b[5] = l.multiColor;
    b[6] = l.red;
    b[7] = l.green;
    b[8] = l.blue;
    b[11] = static_cast<uint8_t>(s.settings.pollingRate);
    b[12] = static_cast<uint8_t>(s.activeStage);
    const size_t stages = std::min(s.stages.size(), kMouseBlockStages);
    // Stage i takes 9 bytes from kMouseStageOffset + 9 * i; stages past kMouseBlockStages are
    // dropped.
    for (size_t i = 0; i < stages; ++i) {
        const auto bytes = s.stages[i].Bytes();
        std::copy(bytes.begin(), bytes.end(), b.begin() + kMouseStageOffset + 9 * i);
    }
    const MouseSystemSettings& w = s.settings;
    b[77] = static_cast<uint8_t>(w.bleSleep1);
    b[78] = static_cast<uint8_t>(w.bleSleep2);
    b[79] = static_cast<uint8_t>(w.deviceSleep1);
    b[80] = static_cast<uint8_t>(w.deviceSleep2);
    b[81] = static_cast<uint8_t>(w.keyDebounceTime);
    b[82] = static_cast<uint8_t>(w.silentAltitude);
    b[83] = static_cast<uint8_t>(w.linearCalibration);
    b[84] = static_cast<uint8_t>(w.ripple);
    return b;
}

// Index of code in modeCodes, or code itself when absent: with codes {0, 3, 5}, code 5 gives 2 and
// code 4 gives 4.
uint8_t ModeIndexOfCode(uint8_t code, const std::vector<int>& modeCodes) {
    for (size_t i = 0; i < modeCodes.size() && i < 256; ++i)
        if (modeCodes[i] == code)
            return static_cast<uint8_t>(i);
    return code;
}

void ApplyMouseBlock(const MouseBlock& b, LightInfo& light, MouseSystemSettings& w) {
    light.selectItem = b[1];
    light.light = b[2];
    light.speed = static_cast<uint8_t>(4 - b[3]);
    light.multiColor = b[5];
    light.red = b[6];
    light.green = b[7];
    light.blue = b[8];
    w.pollingRate = b[11];
    w.linearCalibration = b[83];
    w.ripple = b[84];
    w.keyDebounceTime = b[81];
    w.bleSleep1 = b[77];
    w.bleSleep2 = b[78];
    w.deviceSleep1 = b[79];
    w.deviceSleep2 = b[80];
}

}  // namespace dravik
