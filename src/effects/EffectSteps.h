#pragma once
// The software light effects every device shares. A step reads the device's light settings,
// advances the device's own effect state and writes the device's colour buffer; nothing here is
// process-wide, so two devices never step each other's effects. Brightness and speed are clamped
// to 0..4 before any table is indexed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "effects/LightTables.h"
#include "effects/ZoneBuffer.h"
#include "profiles/ProfileRecords.h"

namespace dravik::effects {

inline constexpr size_t kMaxLeds = 170;
inline constexpr size_t kReactiveLevels = 176;
inline constexpr size_t kHitRingSize = 23;

// Position, colour index, flash phase and reactive levels of one device's mode effect.
struct EffectState {
    uint8_t position = 0;    // P
    uint8_t colorIndex = 0;  // C
    uint8_t flashOn = 0;     // F
    uint8_t frameCounter = 0;
    uint32_t lastToggle = 0;  // T, in ticks of the coarse clock (milliseconds)
    std::array<uint8_t, kReactiveLevels> reactive{};
    std::array<uint8_t, kHitRingSize> ring{};
};

inline uint8_t ClampSetting(uint8_t v) {
    return v > 4 ? 4 : v;
}
// Passes between two steps of an effect at a speed (28, 23, 18, 13, 7).
inline uint8_t StepThreshold(uint8_t speed) {
    return kStepThresholds[ClampSetting(speed)];
}
// Milliseconds between two flips of a flash at a speed.
inline uint32_t FlashPeriodMs(uint8_t speed) {
    return StepThreshold(speed) * 200u;
}
inline uint8_t Level(uint8_t brightness) {
    return kLevelTable[ClampSetting(brightness)];
}

// The shared mode steps; each fills every entry of the buffer.
void Breathing(ZoneBuffer& buf, const LightInfo& li, EffectState& st);
void BreathingFourColours(ZoneBuffer& buf, const LightInfo& li, EffectState& st);
void Static(ZoneBuffer& buf, const LightInfo& li);
void Spectrum(ZoneBuffer& buf, const LightInfo& li, EffectState& st);
void Blink(ZoneBuffer& buf, const LightInfo& li, EffectState& st, uint32_t now);
void BlinkFourColours(ZoneBuffer& buf, const LightInfo& li, EffectState& st, uint32_t now);
void Off(ZoneBuffer& buf);

// The headset and pad steps. mode is the device's mode code (it picks the fade curve).
void Wave(ZoneBuffer& buf, const LightInfo& li, EffectState& st);
void Ripple(ZoneBuffer& buf, const LightInfo& li, EffectState& st, int mode);
// pairs: the device's LED pairs; members at or beyond the buffer's length are skipped.
using LedPair = std::pair<int, int>;
void PairGroups(ZoneBuffer& buf, const LightInfo& li, EffectState& st, const LedPair* pairs,
                size_t pairCount, int mode);
inline constexpr std::array<LedPair, 7> kHeadsetPairs = {LedPair{1, 14}, {2, 13}, {3, 12}, {4, 11},
                                                         {5, 10},        {6, 9},  {7, 8}};

// Fades the reactive level of one LED by one step (mode 0, mode 29 and other modes have their
// own curves); a level of 0 stays 0.
void Decay(EffectState& st, size_t index, int mode);
// Rotates the first count ring flags one place: up (each to the next higher index, the last to
// the first) or down.
void RotateRing(EffectState& st, size_t count, bool up);

}  // namespace dravik::effects
