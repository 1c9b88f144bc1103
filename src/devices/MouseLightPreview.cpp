// The mouse's light preview: the mouse runs its light effect itself; the page shows a software
// copy of it on the picture's LED buttons. A light thread steps the effect (and the profile's
// per-LED list and light sequence) into the page's colour buffer on the coarse tick clock; the UI
// thread shows the buffer whenever it changed (SendLightFrame).
#include <algorithm>

#include "controls/DeviceKeyButton.h"
#include "devices/OrvaneMouseDevice.h"

namespace dravik {
namespace {

// The seven LED groups of the mouse, LED numbers (-1: no further member).
constexpr int kMouseLedGroups[7][3] = {{0, 13, -1}, {1, 12, -1}, {2, 11, -1}, {3, 10, -1},
                                       {4, 9, -1},  {5, 8, -1},  {6, 14, 7}};

// Mode 9 and every mode above 10 play the user light sequence instead of a built-in effect; 10
// itself is lights off and 0 a still colour, which PreviewPass treats as steady.
bool IsSequenceMode(uint8_t mode) {
    return mode == 9 || mode > 10;
}

// Multiplies what LevelOf returns for brightness by level and drops the low 8 bits, so 256 acts as
// full scale: LevelOf 200 and level 128 give 25600 >> 8 = 100.
uint8_t Scaled(uint8_t brightness, uint8_t level) {
    return static_cast<uint8_t>(LevelOf(brightness) * level >> 8);
}

}  // namespace

bool COrvaneMouseDevice::PreviewRunning() const {
    return preview_.Running();
}

void COrvaneMouseDevice::StopPreview() {
    preview_.Stop(kPreviewStopBoundMs);
}

void COrvaneMouseDevice::StartPreview() {
    preview_.Start(previewClient_);  // one thread per connection: a running one goes on
}

// Runs one light pass and returns how many ticks the thread may wait before the next. Elapsed
// ticks pile up in passes_ until they reach the speed's threshold, then the effect steps once and
// the count restarts. Sequence modes and an animating overlay ask for every tick; steady modes
// without one return kLightIdle. Otherwise the wait is the rest of the threshold: threshold 5
// after a step gives 5, with passes_ at 2 it gives 3, and the min keeps it at 1 or more.
uint32_t COrvaneMouseDevice::PreviewPass(uint32_t elapsedTicks, uint32_t now) {
    const uint8_t mode = previewMode_.load();
    const uint32_t threshold = effects::StepThreshold(previewSpeed_.load());
    // The change count before the pass; a frame is requested only if this pass altered the buffer.
    const uint32_t before = zone_.Changes();
    // A still colour and lights off are painted once; the thread then sleeps until woken.
    const bool steady = mode == 0 || mode == 10;
    bool everyTick = false;
    passes_ += elapsedTicks;
    if (IsSequenceMode(mode)) {
        lights_.PlaySequence(zone_, now);
        everyTick = true;
    } else if (steady || passes_ >= threshold) {
        passes_ = 0;
        PreviewStep(mode);
    }
    // The overlay goes on after the effect so that it is painted over the effect's colours.
    lights_.ApplyOverlay(zone_, now);
    everyTick = everyTick || lights_.OverlayAnimates();
    if (zone_.Changes() != before)
        RequestFrame();
    if (steady && !everyTick)
        return effects::kLightIdle;
    return everyTick ? 1 : threshold - std::min(passes_, threshold - 1);
}

// Maps the mode number to one effect step, reading the light settings once. From PreviewPass the
// default branch is never reached, because sequence modes are caught there first.
void COrvaneMouseDevice::PreviewStep(uint8_t mode) {
    const LightInfo li = CurrentLightInfo();
    switch (mode) {
        case 0:
            EffectStatic();
            break;
        case 1:
            EffectBreathing();
            break;
        case 2:
            PreviewWave(li);
            break;
        case 3:
            EffectSpectrum();
            break;
        case 4:
            PreviewPairs(li, mode);
            break;
        case 5:
            EffectBreathingFourColours();
            break;
        case 6:
            EffectBlink();
            break;
        case 7:
            PreviewReactive(li);
            break;
        case 8:
            EffectBlinkFourColours();
            break;
        case 10:
            EffectOff();
            break;
        default:  // 9 and above 10: the user light sequence
            lights_.PlaySequence(zone_, ticks_());
            break;
    }
}

// Paints each LED of the group, skipping the -1 fillers and any LED at or beyond the zone size;
// group 6 paints LEDs 6, 14 and 7.
void COrvaneMouseDevice::PaintGroup(size_t group, Rgb color, uint8_t level) {
    for (int led : kMouseLedGroups[group])
        if (led >= 0 && static_cast<size_t>(led) < zone_.Size())
            zone_.Set(static_cast<size_t>(led), effects::PackEntry(color, level));
}

// Multi-colour walks the 192-entry colour wheel; one colour walks the 96-entry wave curve as
// brightness. Each group reads 7 entries further on, so with position_ 10 group 0 uses entry 11
// and group 2 entry 25.
void COrvaneMouseDevice::PreviewWave(const LightInfo& li) {
    std::lock_guard lock(previewMutex_);
    if (li.multiColor) {
        position_ = Step(li.fx, 192, position_, 1);
        for (size_t g = 0; g < 7; ++g)
            PaintGroup(g, ColorWheel()[(position_ + 1 + 7 * g) % 192], LevelOf(li.light));
    } else {
        position_ = Step(li.fx, 96, position_, 1);
        for (size_t g = 0; g < 7; ++g)
            PaintGroup(g, {li.red, li.green, li.blue},
                       Scaled(li.light, WaveCurve()[(position_ + 1 + 7 * g) % 96]));
    }
}

// Each group's brightness is its reactive level after MusicDecay. In multi-colour mode position_
// moves 12 wheel entries per group, 84 over the seven groups, and a group keeps its first LED's
// current colour while the tested reactive level (entry 0 or 6, chosen by fx) is non-zero.
void COrvaneMouseDevice::PreviewPairs(const LightInfo& li, uint8_t mode) {
    std::lock_guard lock(previewMutex_);
    position_ = Step(li.fx, 192, position_, 1);
    MusicMarkPeaks();
    MusicRotate(li.fx);
    for (size_t g = 0; g < 7; ++g) {
        MusicDecay(static_cast<int>(g), mode);
        Rgb color{li.red, li.green, li.blue};
        if (li.multiColor) {
            position_ = static_cast<uint8_t>((position_ + 12) % 192);
            const uint8_t test = li.fx ? fx_.reactive[0] : fx_.reactive[6];
            if (test != 0) {
                const uint32_t e = GetZoneColor(kMouseLedGroups[g][0]);
                color = {static_cast<uint8_t>(e), static_cast<uint8_t>(e >> 8),
                         static_cast<uint8_t>(e >> 16)};
            } else {
                color = ColorWheel()[position_];
            }
        }
        PaintGroup(g, color, Scaled(li.light, fx_.reactive[g]));
    }
}

// Hit state 1 raises an LED's level by 15 per step until it reaches 255 and turns to state 2,
// which lowers it by 15 per step down to 0; from 0 the rise takes 17 steps. The loop stops at the
// zone size or kMaxLights, whichever is smaller.
void COrvaneMouseDevice::PreviewReactive(const LightInfo& li) {
    std::lock_guard lock(previewMutex_);
    for (size_t i = 0; i < zone_.Size() && i < kMaxLights; ++i) {
        uint8_t& level = fx_.reactive[i];
        if (hit_[i] == 1) {
            level = static_cast<uint8_t>(std::min(level + 15, 255));
            if (level == 255)
                hit_[i] = 2;
        } else if (hit_[i] == 2) {
            level = static_cast<uint8_t>(std::max(level - 15, 0));
        }
        const Rgb color =
            li.multiColor ? ColorWheel()[wheel_[i] % 192] : Rgb{li.red, li.green, li.blue};
        zone_.Set(i, effects::PackEntry(color, Scaled(li.light, level)));
    }
}

void COrvaneMouseDevice::ClearReactive() {
    std::lock_guard lock(previewMutex_);
    MusicClear();
    hit_.fill(0);
    SetHitFlag(0, true);
}

uint8_t COrvaneMouseDevice::ReactiveLevel(int led) const {
    std::lock_guard lock(previewMutex_);
    return MusicLevel(led);
}

// LEDs outside 0..kMaxLights-1 report state 0.
uint8_t COrvaneMouseDevice::HitState(int led) const {
    std::lock_guard lock(previewMutex_);
    return led >= 0 && static_cast<size_t>(led) < kMaxLights ? hit_[led] : 0;
}

int32_t COrvaneMouseDevice::SendLightFrame() {
    auto show = [&](ui::CControlUI* control, int led) {
        auto* button = dynamic_cast<CDeviceKeyButtonUI*>(control);
        if (!button || !button->IsVisible())
            return;
        const uint32_t e = GetZoneColor(led);
        // The packed entry's bytes are reordered for the button: bits 0-7 stay, bits 16-23 move to
        // 8-15, bits 8-15 move to 16-23, and the top byte becomes the second argument. 0x80112233
        // gives colour 0x221133 with 128.
        button->SetLightColor((e & 0xFF) | ((e >> 16) & 0xFF) << 8 | ((e >> 8) & 0xFF) << 16,
                              static_cast<int32_t>(e >> 24), true);
    };
    // Each LED button repaints itself when its colour changed.
    for (size_t i = 0; i < previewButtons_.size(); ++i)
        show(previewButtons_[i], static_cast<int>(i));
    // The logo button shows LED extra_; -1 means it has none.
    if (logoButton_ && extra_ != -1)
        show(logoButton_, extra_);
    return COrvaneUSBDevice::SendLightFrame();
}

}  // namespace dravik
