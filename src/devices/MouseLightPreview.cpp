// The mouse's light preview: the mouse runs its light effect itself; the page shows a software
// copy of it on the picture's LED buttons. A worker thread steps the effect into the page's
// colour buffer on the coarse tick clock; the tab's frame timer shows it (SendLightFrame).
#include <algorithm>

#include "controls/DeviceKeyButton.h"
#include "devices/OrvaneMouseDevice.h"
#include "platform/Clock.h"
#include "platform/Trace.h"

namespace dravik {
namespace {

// The seven LED groups of the mouse, LED numbers (-1: no further member).
constexpr int kMouseLedGroups[7][3] = {{0, 13, -1}, {1, 12, -1}, {2, 11, -1}, {3, 10, -1},
                                       {4, 9, -1},  {5, 8, -1},  {6, 14, 7}};
constexpr uint32_t kLinkClosedWaitMs = 100;
constexpr uint32_t kTickWaitMs = 16;  // one step of the coarse tick clock, rounded up

uint32_t Pack(Rgb c, uint8_t level) {
    return uint32_t{c.r} | uint32_t{c.g} << 8 | uint32_t{c.b} << 16 | uint32_t{level} << 24;
}

uint8_t Scaled(uint8_t brightness, uint8_t level) {
    return static_cast<uint8_t>(LevelOf(brightness) * level >> 8);
}

}  // namespace

bool COrvaneMouseDevice::PreviewRunning() const {
    return preview_ && preview_->Running();
}

void COrvaneMouseDevice::StopPreview() {
    if (!preview_)
        return;
    preview_->Stop(kPreviewStopBoundMs, "线程退出：：对象处于激发状态\n",
                   "线程退出：：对象处于非激发状态，超时\n");
    preview_.reset();
}

void COrvaneMouseDevice::StartPreview() {
    StopPreview();
    preview_ = std::make_unique<platform::WorkerThread>("mouse-light-preview");
    preview_->Start([this](platform::WorkerThread& self) { PreviewBody(self); });
}

void COrvaneMouseDevice::PreviewBody(platform::WorkerThread& self) {
    uint32_t lastTick = platform::TickCount();
    while (!self.SleepOrStop(kTickWaitMs)) {
        if (!link_.IsOpen()) {
            if (self.SleepOrStop(kLinkClosedWaitMs))
                break;
            continue;
        }
        if (SyncActive())
            continue;
        const uint32_t now = platform::TickCount();
        if (now != lastTick) {
            ++passes_;
            lastTick = now;
        }
        const uint8_t mode = previewMode_.load();
        const uint8_t speed = std::min<uint8_t>(previewSpeed_.load(), 4);
        if (passes_ >= kStepThresholds[speed]) {
            passes_ = 0;
            PreviewStep(mode);
        }
    }
    platform::Trace("MS灯光线程设定退出");
}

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
        default:
            // User light sequences come with the software effects; until then they show the
            // steady colour.
            EffectStatic();
            break;
    }
}

void COrvaneMouseDevice::PaintGroup(size_t group, Rgb color, uint8_t level) {
    for (int led : kMouseLedGroups[group])
        if (led >= 0 && static_cast<size_t>(led) < zoneSize_)
            SetZoneColor(led, Pack(color, level));
}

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
            const uint8_t test = li.fx ? musicLevels_[0] : musicLevels_[6];
            if (test != 0) {
                const uint32_t e = GetZoneColor(kMouseLedGroups[g][0]);
                color = {static_cast<uint8_t>(e), static_cast<uint8_t>(e >> 8),
                         static_cast<uint8_t>(e >> 16)};
            } else {
                color = ColorWheel()[position_];
            }
        }
        PaintGroup(g, color, Scaled(li.light, musicLevels_[g]));
    }
}

void COrvaneMouseDevice::PreviewReactive(const LightInfo& li) {
    std::lock_guard lock(previewMutex_);
    for (size_t i = 0; i < zoneSize_ && i < kMaxLights; ++i) {
        uint8_t& level = musicLevels_[i];
        if (hit_[i] == 1) {
            level = static_cast<uint8_t>(std::min(level + 15, 255));
            if (level == 255)
                hit_[i] = 2;
        } else if (hit_[i] == 2) {
            level = static_cast<uint8_t>(std::max(level - 15, 0));
        }
        const Rgb color =
            li.multiColor ? ColorWheel()[wheel_[i] % 192] : Rgb{li.red, li.green, li.blue};
        SetZoneColor(static_cast<int>(i), Pack(color, Scaled(li.light, level)));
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
        button->SetLightColor((e & 0xFF) | ((e >> 16) & 0xFF) << 8 | ((e >> 8) & 0xFF) << 16,
                              static_cast<int32_t>(e >> 24), true);
    };
    // The preview picture is repainted only when one of its colours changed since it was last
    // shown, so a still effect costs nothing.
    bool changed = previewShown_.size() != previewButtons_.size();
    previewShown_.resize(previewButtons_.size());
    for (size_t i = 0; i < previewButtons_.size(); ++i) {
        show(previewButtons_[i], static_cast<int>(i));
        const uint32_t e = GetZoneColor(static_cast<int>(i));
        changed = changed || previewShown_[i] != e;
        previewShown_[i] = e;
    }
    if (previewPanel_ && GetWindowActive() && changed)
        previewPanel_->Invalidate();
    if (logoButton_ && extra_ != -1)
        show(logoButton_, extra_);
    return COrvaneUSBDevice::SendLightFrame();
}

}  // namespace dravik
