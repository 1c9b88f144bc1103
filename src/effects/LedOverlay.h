#pragma once
// The per-LED effects a profile's light list lays over the mode effect: breathing, steady,
// colour cycle, flash and off, one record per LED. A null record (present 0) leaves its LED to
// the mode effect. The state is the device's own.
#include <array>
#include <cstdint>
#include <vector>

#include "effects/EffectSteps.h"

namespace dravik::effects {

class LedOverlay {
  public:
    LedOverlay() { Reset({}); }
    // Starts every LED's effect afresh (phases, indices, counters and flash times 0; step
    // lengths and flash periods from the records' speeds).
    void Reset(const std::vector<LightListEntry>& list);
    // One pass over min(records, buffer length, 170) LEDs; now in milliseconds of the coarse
    // clock.
    void Apply(ZoneBuffer& buf, const std::vector<LightListEntry>& list, uint32_t now);
    // True when a record animates (breathing, colour cycle or flash): the pass must run on
    // every tick.
    static bool Animates(const std::vector<LightListEntry>& list);
    // True when some record changes its LED at all.
    static bool Covers(const std::vector<LightListEntry>& list);

  private:
    using Bytes = std::array<uint8_t, kMaxLeds>;
    Bytes breathPhase_{}, breathIndex_{};
    Bytes flashOn_{}, flashIndex_{};
    Bytes cycleCounter_{}, cycleIndex_{}, cycleLength_{};
    std::array<uint32_t, kMaxLeds> flashPeriod_{}, flashTime_{};
};

}  // namespace dravik::effects
