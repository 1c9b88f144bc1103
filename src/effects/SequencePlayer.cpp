/*
 * Plays a list of effect steps in turn. Pass wraps the index, blacks out an empty list, times each
 * step from its first pass, draws it, and moves to the next step once more than the step's time
 * has elapsed. Draw picks the effect by mode; the animated effects use the shared pass counter and
 * the threshold for the step's speed to decide when to advance. Load and Restart reset all playing
 * state, including the effect and wheel positions.
 */
#include "effects/SequencePlayer.h"

namespace dravik::effects {
namespace {

// Passes between two wheel-colour steps by speed.
constexpr uint8_t kWheelSteps[5] = {5, 4, 3, 2, 1};

LightInfo InfoOf(const LightEffectFrame& s) {
    LightInfo li;
    li.light = s.brightness;
    li.speed = s.speed;
    li.fx = s.direction;
    li.multiColor = s.multiColor;
    li.red = s.red;
    li.green = s.green;
    li.blue = s.blue;
    return li;
}

}  // namespace

void SequencePlayer::Load(std::vector<LightEffectFrame> steps) {
    steps_ = std::move(steps);
    Restart();
}

void SequencePlayer::Restart() {
    current_ = 0;
    started_ = false;
    counter_ = 0;
    fx_ = EffectState{};
    wheelIndex_ = 0;
}

void SequencePlayer::Pass(ZoneBuffer& buf, uint32_t now) {
    if (current_ >= steps_.size())
        current_ = 0;
    if (steps_.empty()) {
        Off(buf);
        return;
    }
    if (!started_) {
        started_ = true;
        stepStart_ = now;
    }
    const LightEffectFrame step = steps_[current_];
    // The counter wraps from 255 straight back to 0, so it never holds 255.
    if (++counter_ == 255)
        counter_ = 0;
    Draw(buf, step, now);
    // Unsigned subtraction keeps this comparison correct across a wrap of the millisecond clock.
    // The step ends only when strictly more than its time has passed: a 1000 ms step started at
    // 5000 moves on at 6001.
    if (now - stepStart_ > step.time) {
        current_ = current_ + 1 >= steps_.size() ? 0 : current_ + 1;
        stepStart_ = now;
    }
}

void SequencePlayer::Draw(ZoneBuffer& buf, const LightEffectFrame& step, uint32_t now) {
    const LightInfo li = InfoOf(step);
    const uint8_t threshold = StepThreshold(step.speed);
    switch (step.mode) {
        case 0: {  // breathing: the phase moves on once per threshold of passes
            if (counter_ >= threshold) {
                counter_ = 0;
                // Each advance moves one entry along the 128-entry breath curve.
                fx_.position = Step(li.fx, 128, fx_.position, 1);
                // Each time the phase returns to 0, the wheel colour jumps 16 entries, so
                // multi-colour breathing cycles through 12 of the 192 colours.
                if (fx_.position == 0 && (fx_.colorIndex += 16) >= 192)
                    fx_.colorIndex = 0;
            }
            const Rgb c =
                li.multiColor ? ColorWheel()[fx_.colorIndex % 192] : Rgb{li.red, li.green, li.blue};
            buf.Fill(PackEntry(
                c, static_cast<uint8_t>(BreathCurve()[fx_.position % 128] * Level(li.light) >> 8)));
            break;
        }
        case 1:
            counter_ = 0;
            Static(buf, li);
            break;
        case 2:
            counter_ = 0;
            Blink(buf, li, fx_, now);
            break;
        case 4:
            if (counter_ >= threshold) {
                counter_ = 0;
                Wave(buf, li, fx_);
            }
            break;
        case 5:
            // Faster speeds need fewer passes per wheel step: 5 passes at speed 0, down to 1 at
            // speed 4.
            if (counter_ >= kWheelSteps[ClampSetting(step.speed)]) {
                counter_ = 0;
                if (++wheelIndex_ >= 192)
                    wheelIndex_ = 0;
            }
            buf.Fill(PackEntry(ColorWheel()[wheelIndex_], Level(li.light)));
            break;
        default:  // 3 and unknown effects draw nothing
            break;
    }
}

}  // namespace dravik::effects
