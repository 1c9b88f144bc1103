#pragma once
// A device's per-LED light list and user light sequence, with the lock that guards them: the UI
// thread replaces them when a profile is loaded, the light thread runs the overlay and the
// player over them on every pass.
#include <cstdint>
#include <mutex>
#include <vector>

#include "effects/LedOverlay.h"
#include "effects/SequencePlayer.h"

namespace dravik::effects {

class LightListState {
  public:
    // UI thread. Replacing the list starts the overlay afresh; replacing the steps restarts the
    // sequence at step 0.
    void SetLightList(std::vector<LightListEntry> list);
    void SetSequence(std::vector<LightEffectFrame> steps);
    std::vector<LightListEntry> LightList() const;

    // Light thread.
    void ApplyOverlay(ZoneBuffer& buf, uint32_t now);
    void PlaySequence(ZoneBuffer& buf, uint32_t now);
    // Whether the overlay must run on every tick (some record animates).
    bool OverlayAnimates() const;
    size_t SequenceStep() const;

  private:
    mutable std::mutex lock_;
    std::vector<LightListEntry> list_;
    bool covers_ = false;
    bool animates_ = false;
    LedOverlay overlay_;
    SequencePlayer player_;
};

}  // namespace dravik::effects
