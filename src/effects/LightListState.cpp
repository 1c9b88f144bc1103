/*
 * Every method takes the one mutex, so the UI thread's replacement of the light list or sequence
 * never interleaves with the light thread's overlay and sequence passes over the same data.
 * SetLightList works out the covers and animates flags once, so each pass reads stored flags
 * instead of scanning the list.
 */
#include "effects/LightListState.h"

namespace dravik::effects {

void LightListState::SetLightList(std::vector<LightListEntry> list) {
    std::lock_guard lock(lock_);
    list_ = std::move(list);
    covers_ = LedOverlay::Covers(list_);
    animates_ = LedOverlay::Animates(list_);
    overlay_.Reset(list_);
}

void LightListState::SetSequence(std::vector<LightEffectFrame> steps) {
    std::lock_guard lock(lock_);
    player_.Load(std::move(steps));
}

std::vector<LightListEntry> LightListState::LightList() const {
    std::lock_guard lock(lock_);
    // Returns a copy, which the caller can keep using after the lock is released.
    return list_;
}

void LightListState::ApplyOverlay(ZoneBuffer& buf, uint32_t now) {
    std::lock_guard lock(lock_);
    if (covers_)
        overlay_.Apply(buf, list_, now);
}

void LightListState::PlaySequence(ZoneBuffer& buf, uint32_t now) {
    std::lock_guard lock(lock_);
    player_.Pass(buf, now);
}

bool LightListState::OverlayAnimates() const {
    std::lock_guard lock(lock_);
    return animates_;
}

size_t LightListState::SequenceStep() const {
    std::lock_guard lock(lock_);
    return player_.CurrentStep();
}

}  // namespace dravik::effects
