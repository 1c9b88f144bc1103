/*
 * Lays out the device macro block from per-macro event lists, and works out which library macros a
 * page's keys need. BuildMacroBlock totals the size and rejects oversized input with a count
 * before filling the header, offset table and events in one pass. PlanMacroKeys copies the key
 * records and renumbers each macro function to a dense device number, whose position in used names
 * the library macro.
 */
#include "macros/MacroBlock.h"

#include <algorithm>

namespace dravik {

namespace {
// Writes the low 16 bits of value little-endian at at and at+1. The size check keeps every value
// written here below 65536.
void PutWord(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}
bool IsMacroFunction(uint8_t type) {
    return type == KF_MACRO_MODE || type == KF_MACRO_COUNT;
}
}  // namespace

MacroBlock BuildMacroBlock(const std::vector<std::vector<MacroEvent>>& macros, uint32_t capacity,
                           size_t perMacroLimit) {
    MacroBlock block;
    // Sizes are summed in 64 bits and checked before anything is laid out, so no field wraps.
    uint64_t total = kMacroBlockHeaderBytes + 6ull * macros.size();
    // Each macro costs 6 bytes (its 2-byte offset plus its 4-byte header) and 4 per event, so two
    // macros of 3 and 1 events give 16 + 12 + 16 = 44 bytes.
    for (const auto& events : macros) {
        if (perMacroLimit && events.size() > perMacroLimit) {
            block.result = static_cast<int32_t>(std::min<size_t>(events.size(), INT32_MAX));
            return block;
        }
        total += 4ull * events.size();
    }
    const uint64_t limit = std::min<uint64_t>(capacity, kMacroBlockMaxBytes);
    if (total > limit) {
        // Reports how many events too many, rounded up past the overflow: a total of 110 against a
        // limit of 100 gives 10 / 4 + 1 = 3.
        block.result = static_cast<int32_t>(std::min<uint64_t>((total - limit) / 4 + 1, INT32_MAX));
        return block;
    }
    std::vector<uint8_t>& out = block.bytes;
    out.assign(total, 0);
    out[0] = 0xAA;
    out[1] = 0x55;
    PutWord(out, 2, static_cast<uint32_t>(total));
    PutWord(out, 4, static_cast<uint32_t>(macros.size()));
    // The first header follows the offset table: with two macros it sits at 16 + 4 = 20, and the
    // second sits at 20 + 4 + 4·3 = 36 when the first has 3 events.
    size_t cursor = kMacroBlockHeaderBytes + 2 * macros.size();
    for (size_t i = 0; i < macros.size(); ++i) {
        PutWord(out, kMacroBlockHeaderBytes + 2 * i, static_cast<uint32_t>(cursor));
        PutWord(out, cursor, static_cast<uint32_t>(macros[i].size()));
        cursor += 4;
        for (const MacroEvent& e : macros[i]) {
            PutWord(out, cursor, e.delay);
            // The high bit marks a press; masking the type to 7 bits keeps it from setting that
            // bit.
            out[cursor + 2] = static_cast<uint8_t>((e.type & 0x7F) | (e.down ? 0x80 : 0));
            out[cursor + 3] = e.button;
            cursor += 4;
        }
    }
    return block;
}

MacroBlock BuildShootBlock(const std::vector<std::vector<MacroEvent>>& slots) {
    return BuildMacroBlock(slots, kMacroBlockMaxBytes, 0);
}

void MacroKeyPlan::DropMacros() {
    for (KeyRecord& record : records)
        if (IsMacroFunction(record.current.type))
            record.RestoreDefault();
    used.clear();
}

MacroKeyPlan PlanMacroKeys(std::span<const KeyRecord> keys, const std::map<int, int>& keyToSlot,
                           int noSlot, size_t librarySize) {
    MacroKeyPlan plan;
    plan.records.assign(keys.begin(), keys.end());
    // std::map yields keys in ascending order, so device numbers follow first use by key number:
    // keys 3→macro 5, 7→macro 2 and 9→macro 5 give used {5, 2} and param1 values 0, 1 and 0.
    for (const auto& [key, slot] : keyToSlot) {
        if (slot == noSlot || key < 0 || static_cast<size_t>(key) >= plan.records.size())
            continue;
        KeyRecord& record = plan.records[static_cast<size_t>(key)];
        if (!IsMacroFunction(record.current.type))
            continue;
        // A macro number outside the library gets the key's factory function instead of a device
        // number.
        if (record.current.param1 >= librarySize) {
            record.RestoreDefault();
            continue;
        }
        const int macro = record.current.param1;
        auto it = std::find(plan.used.begin(), plan.used.end(), macro);
        if (it == plan.used.end())
            it = plan.used.insert(plan.used.end(), macro);
        record.current.param1 = static_cast<uint8_t>(it - plan.used.begin());
    }
    return plan;
}

MacroKeyPlan PlanMacroKeys(std::span<const KeyRecord> keys, std::span<const uint8_t> slotOfKey,
                           uint8_t noSlot, size_t librarySize) {
    std::map<int, int> map;
    // Every key gets an entry; noSlot is widened to int just like the slot bytes, so the two
    // compare equal for the same byte value.
    for (size_t key = 0; key < slotOfKey.size(); ++key)
        map[static_cast<int>(key)] = slotOfKey[key];
    return PlanMacroKeys(keys, map, noSlot, librarySize);
}

}  // namespace dravik
