/*
 * Lays per-LED effects from a light list over a buffer the mode effect has already filled. Each
 * LED has its own phase, index, counter and flash timer, kept in fixed arrays of 170. Reset must
 * run when the list changes so that step lengths and flash periods follow the records' speeds.
 * Apply makes one pass per effect kind, and each pass writes only the LEDs whose record has that
 * mode.
 */
#include "effects/LedOverlay.h"

#include <algorithm>

namespace dravik::effects {
namespace {

size_t Count(const ZoneBuffer& buf, const std::vector<LightListEntry>& list) {
    return std::min({list.size(), buf.Size(), kMaxLeds});
}

Rgb ColorOf(const LightListEntry& e) {
    return {e.red, e.green, e.blue};
}

}  // namespace

void LedOverlay::Reset(const std::vector<LightListEntry>& list) {
    breathPhase_.fill(0);
    breathIndex_.fill(0);
    flashOn_.fill(0);
    flashIndex_.fill(0);
    flashTime_.fill(0);
    cycleCounter_.fill(0);
    cycleIndex_.fill(0);
    for (size_t i = 0; i < kMaxLeds; ++i) {
        // Slots past the end of the list get the step length and flash period of speed 0.
        const uint8_t speed = i < list.size() ? list[i].speed : 0;
        cycleLength_[i] = StepThreshold(speed);
        flashPeriod_[i] = FlashPeriodMs(speed);
    }
}

bool LedOverlay::Animates(const std::vector<LightListEntry>& list) {
    return std::any_of(list.begin(), list.end(), [](const LightListEntry& e) {
        return e.present && (e.mode == 0 || e.mode == 2 || e.mode == 3);
    });
}

bool LedOverlay::Covers(const std::vector<LightListEntry>& list) {
    return std::any_of(list.begin(), list.end(),
                       [](const LightListEntry& e) { return e.present && e.mode <= 4; });
}

void LedOverlay::Apply(ZoneBuffer& buf, const std::vector<LightListEntry>& list, uint32_t now) {
    const size_t n = Count(buf, list);
    // Breathing.
    for (size_t i = 0; i < n; ++i) {
        const LightListEntry& e = list[i];
        if (!e.present || e.mode != 0)
            continue;
        const Rgb c = e.multiColor ? ColorWheel()[breathIndex_[i] % 192] : ColorOf(e);
        // The phase advances by speed + 4 per pass, so speed 0 takes 32 passes to reach 128 and
        // speed 4 takes 16. The wheel index moves one place per breath.
        int phase = breathPhase_[i] + ClampSetting(e.speed) + 4;
        if (phase >= 128) {
            phase = 0;
            if (++breathIndex_[i] >= 192)
                breathIndex_[i] = 0;
        }
        breathPhase_[i] = static_cast<uint8_t>(phase);
        buf.Set(i, PackEntry(c, static_cast<uint8_t>(
                                    BreathCurve()[breathPhase_[i]] * Level(e.brightness) >> 8)));
    }
    // Steady.
    for (size_t i = 0; i < n; ++i)
        if (list[i].present && list[i].mode == 1)
            buf.Set(i, PackEntry(ColorOf(list[i]), Level(list[i].brightness)));
    // Colour cycle.
    for (size_t i = 0; i < n; ++i) {
        const LightListEntry& e = list[i];
        if (!e.present || e.mode != 3)
            continue;
        // The wheel moves one place every cycleLength_ passes, so a full colour cycle lasts 192
        // times that many passes.
        if (++cycleCounter_[i] >= cycleLength_[i]) {
            cycleCounter_[i] = 0;
            if (++cycleIndex_[i] > 191)
                cycleIndex_[i] = 0;
        }
        buf.Set(i, PackEntry(ColorWheel()[cycleIndex_[i] % 192], Level(e.brightness)));
    }
    // Flash: every record keeps time, records with the flash effect show it.
    for (size_t i = 0; i < n; ++i) {
        const LightListEntry& e = list[i];
        // Time is kept for every record, flash or not, and the unsigned difference survives clock
        // wrap. The index moves 14 per flip and goes back to 0 after 182, which gives 14 colours.
        if (now - flashTime_[i] >= flashPeriod_[i]) {
            flashOn_[i] = !flashOn_[i];
            flashTime_[i] = now;
            flashIndex_[i] = static_cast<uint8_t>(flashIndex_[i] + 14);
            if (flashIndex_[i] > 191)
                flashIndex_[i] = 0;
        }
        if (!e.present || e.mode != 2)
            continue;
        if (!flashOn_[i]) {
            buf.Set(i, 0);
            continue;
        }
        const Rgb c = e.multiColor ? ColorWheel()[flashIndex_[i] % 192] : ColorOf(e);
        buf.Set(i, PackEntry(c, Level(e.brightness)));
    }
    // Off.
    for (size_t i = 0; i < n; ++i)
        if (list[i].present && list[i].mode == 4)
            buf.Set(i, 0);
}

}  // namespace dravik::effects
