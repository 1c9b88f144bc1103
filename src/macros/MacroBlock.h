#pragma once
// The macro block a mouse or keyboard plays macros from, and the walk over a page's keys that
// decides which library macros go into it and under which device numbers.
//
// Block (little-endian): AA 55, total size, macro count N, 10 reserved bytes, N offsets of the
// macro headers, then per macro a header {event count, 2 reserved bytes} and 4 bytes per event
// {delay low, delay high, type | 0x80 for "down", button}.
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "keys/KeyFunction.h"
#include "macros/MacroEvent.h"

namespace dravik {

inline constexpr size_t kMacroBlockHeaderBytes = 16;
inline constexpr size_t kMouseMacroEventLimit = 64;
inline constexpr uint32_t kMacroBlockMaxBytes = 65535;  // the size field is 16 bits

struct MacroBlock {
    // 0 built; k > 0 the macros do not fit: the event count of the first macro over the
    // per-macro limit, or ((total − limit) div 4) + 1 where the limit is the device's capacity
    // and never more than 65535.
    int32_t result = 0;
    std::vector<uint8_t> bytes;  // empty unless result is 0
};

// Builds the block from the events of each macro in device-number order. perMacroLimit 0 means
// no per-macro limit (keyboard); capacity is the device's macro memory in bytes.
MacroBlock BuildMacroBlock(const std::vector<std::vector<MacroEvent>>& macros, uint32_t capacity,
                           size_t perMacroLimit);

// The recoil patterns' block: the same layout with one entry per slot (0-3), no capacity or
// per-slot limit beyond the 16-bit size field (result as above when that is exceeded).
MacroBlock BuildShootBlock(const std::vector<std::vector<MacroEvent>>& slots);

// Which library macros a page's keys use and the key records as the device gets them.
struct MacroKeyPlan {
    std::vector<int> used;           // library macro numbers; position = device macro number
    std::vector<KeyRecord> records;  // copy of the keys, macro functions renumbered

    // After a download that did not succeed: every key of the copy that plays a macro gets its
    // factory function, so the device never plays a macro it does not hold.
    void DropMacros();
};

// Walks keyToSlot in key order; keys whose slot is noSlot are skipped. A macro function (0x70,
// 0x71) whose macro number is below librarySize gets the macro's device number (appended on
// first use); one beyond the library falls back to the key's factory function.
MacroKeyPlan PlanMacroKeys(std::span<const KeyRecord> keys, const std::map<int, int>& keyToSlot,
                           int noSlot, size_t librarySize);
// The same for a slot array indexed by key (the mouse's key-slot map).
MacroKeyPlan PlanMacroKeys(std::span<const KeyRecord> keys, std::span<const uint8_t> slotOfKey,
                           uint8_t noSlot, size_t librarySize);

}  // namespace dravik
