/*
 * Replaces the entries with n zeroed atomics and counts one change, so the UI repaints the cleared
 * buffer.
 */
#include "effects/ZoneBuffer.h"

namespace dravik::effects {

void ZoneBuffer::Resize(size_t n) {
    entries_ = std::make_unique<std::atomic<uint32_t>[]>(n);
    for (size_t i = 0; i < n; ++i)
        entries_[i].store(0, std::memory_order_relaxed);
    size_ = n;
    changes_.fetch_add(1, std::memory_order_release);
}

}  // namespace dravik::effects
