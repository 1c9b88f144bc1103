#pragma once
// A device's colour buffer (one 32-bit entry per LED: R in bits 0-7, G 8-15, B 16-23, level
// 24-31). The light thread, the synchronised-lighting thread and the UI thread share it without
// a lock: every entry is read and written whole, and every write that changes an entry counts
// one change, so the UI builds and paints a frame only when the buffer moved since the last one.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "effects/LightTables.h"

namespace dravik::effects {

inline uint32_t PackEntry(Rgb c, uint8_t level) {
    return uint32_t{c.r} | uint32_t{c.g} << 8 | uint32_t{c.b} << 16 | uint32_t{level} << 24;
}

inline Rgb EntryColor(uint32_t e) {
    return {static_cast<uint8_t>(e), static_cast<uint8_t>(e >> 8), static_cast<uint8_t>(e >> 16)};
}

class ZoneBuffer {
  public:
    // Sized once, before any thread uses the buffer; every entry 0.
    void Resize(size_t n);
    size_t Size() const { return size_; }
    // 0 for an index past the end.
    uint32_t Get(size_t i) const {
        return i < size_ ? entries_[i].load(std::memory_order_relaxed) : 0;
    }
    // Ignored past the end; true when the entry changed.
    bool Set(size_t i, uint32_t value) {
        if (i >= size_ || entries_[i].exchange(value, std::memory_order_relaxed) == value)
            return false;
        changes_.fetch_add(1, std::memory_order_release);
        return true;
    }
    void Fill(uint32_t value) {
        for (size_t i = 0; i < size_; ++i)
            Set(i, value);
    }
    // Grows by one with every write that changed an entry.
    uint32_t Changes() const { return changes_.load(std::memory_order_acquire); }

  private:
    std::unique_ptr<std::atomic<uint32_t>[]> entries_;
    size_t size_ = 0;
    std::atomic<uint32_t> changes_{0};
};

}  // namespace dravik::effects
