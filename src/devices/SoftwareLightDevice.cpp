// The light thread of the devices whose LEDs the program animates (mouse pad, headset): the
// shared effect steps on the device's own buffer and state, then the per-LED overlay.
#include "devices/OrvaneDevices.h"

namespace dravik {
namespace {

bool IsSequenceMode(uint8_t mode) {
    return mode == 5 || mode > 8;
}

}  // namespace

int32_t COrvaneSoftwareLightDevice::ReadFromDevice() {
    light_.Start(client_);  // a running thread goes on: one per connection
    return 1;
}

void COrvaneSoftwareLightDevice::RunModeStep(uint8_t mode, uint32_t now) {
    const LightInfo li = CurrentLightInfo();
    switch (mode) {
        case 0:
            effects::Wave(zone_, li, fx_);
            break;
        case 1:
            effects::Spectrum(zone_, li, fx_);
            break;
        case 2:
            effects::Breathing(zone_, li, fx_);
            break;
        case 3:
            effects::Static(zone_, li);
            break;
        case 4:
            effects::Blink(zone_, li, fx_, now);
            break;
        case 6:
            effects::Ripple(zone_, li, fx_, mode);
            break;
        case 7:
            effects::PairGroups(zone_, li, fx_, effects::kHeadsetPairs.data(),
                                effects::kHeadsetPairs.size(), mode);
            break;
        case 8:
            effects::Off(zone_);
            break;
        default:
            lights_.PlaySequence(zone_, now);
            break;
    }
}

uint32_t COrvaneSoftwareLightDevice::LightPass(uint32_t elapsedTicks, uint32_t now) {
    const LightInfo li = CurrentLightInfo();
    const uint32_t threshold = effects::StepThreshold(li.speed);
    const uint32_t before = zone_.Changes();
    // A still colour and lights off are painted once; the thread then sleeps until woken.
    const bool steady = li.selectItem == 3 || li.selectItem == 8;
    bool everyTick = false;
    passes_ += elapsedTicks;
    if (IsSequenceMode(li.selectItem)) {
        lights_.PlaySequence(zone_, now);
        everyTick = true;
    } else if (steady || passes_ >= threshold) {
        passes_ = 0;
        RunModeStep(li.selectItem, now);
    }
    lights_.ApplyOverlay(zone_, now);
    everyTick = everyTick || lights_.OverlayAnimates();
    if (zone_.Changes() != before)
        RequestFrame();
    if (steady && !everyTick)
        return effects::kLightIdle;
    return everyTick ? 1 : threshold - std::min(passes_, threshold - 1);
}

}  // namespace dravik
