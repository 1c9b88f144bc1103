#pragma once
// Plays a user light: a sequence of steps (".light" file, "LEDEffectList"), each an effect with
// its own brightness, speed, colour and duration, in turn and round again. An empty sequence
// shows black. The player's position and clock are the device's own.
#include <cstdint>
#include <vector>

#include "effects/EffectSteps.h"

namespace dravik::effects {

class SequencePlayer {
  public:
    // Replaces the steps and starts again at step 0.
    void Load(std::vector<LightEffectFrame> steps);
    void Restart();
    // One pass of the light thread; now in milliseconds of the coarse clock.
    void Pass(ZoneBuffer& buf, uint32_t now);
    size_t CurrentStep() const { return current_; }
    bool Empty() const { return steps_.empty(); }

  private:
    void Draw(ZoneBuffer& buf, const LightEffectFrame& step, uint32_t now);

    std::vector<LightEffectFrame> steps_;
    size_t current_ = 0;
    bool started_ = false;
    uint32_t stepStart_ = 0;
    uint8_t counter_ = 0;
    EffectState fx_;
    uint8_t wheelIndex_ = 0;
};

}  // namespace dravik::effects
