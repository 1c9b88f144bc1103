/*
 * Finds which 3-byte slot of the mouse's key image holds each key and remembers it per device in a
 * JSON file. ResolveKeySlots first uses a stored map for the same vid, pid and slot count.
 * Otherwise it searches the image for each key's factory function and stores the result only when
 * it is complete. A complete map gives every key its own slot below the slot count.
 */
#include "devices/MouseKeySlots.h"

#include <cstdio>
#include <string>

#include "platform/JsonFile.h"
#include "profiles/JsonFields.h"

namespace dravik {
namespace {

// Example: vid 0x00ab, pid 0x0cd0 and 16 slots give "00ab_0cd0_16", so a different slot count gets
// its own entry.
std::string DeviceKey(uint16_t vid, uint16_t pid, size_t slotCount) {
    char text[32];
    std::snprintf(text, sizeof text, "%04x_%04x_%zu", vid, pid, slotCount);
    return text;
}

}  // namespace

const std::array<KeyFunction, kMouseKeyCount>& MouseFactoryKeys() {
    static const std::array<KeyFunction, kMouseKeyCount> keys = {{
        {0x10, 0x01, 0x00},
        {0x10, 0x02, 0x00},
        {0x10, 0x04, 0x00},
        {0x10, 0x10, 0x00},
        {0x10, 0x08, 0x00},
        {0x13, 0x01, 0x00},
        {0x13, 0x02, 0x00},
        {0x13, 0x03, 0x00},
        {0xA0, 0x1B, 0x00},
        {0x16, 0x90, 0x01},
        {0x14, 0x78, 0x02},
    }};
    return keys;
}

// For each key the first slot matching all 3 factory bytes wins. Keys with no match keep
// kNoKeySlot, and stopping at kNoKeySlot keeps every found slot apart from that marker.
KeySlotMap LocateFactorySlots(const uint8_t* image, size_t slotCount) {
    KeySlotMap map;
    map.fill(kNoKeySlot);
    const auto& factory = MouseFactoryKeys();
    for (size_t j = 0; j < kMouseKeyCount; ++j) {
        for (size_t k = 0; k < slotCount && k < kNoKeySlot; ++k) {
            const uint8_t* s = image + 3 * k;
            if (s[0] == factory[j].type && s[1] == factory[j].param1 && s[2] == factory[j].param2) {
                map[j] = static_cast<uint8_t>(k);
                break;
            }
        }
    }
    return map;
}

// Fails on a missing slot, a slot beyond slotCount or a slot used twice. The 256 flags cover every
// uint8_t.
bool IsCompleteSlotMap(const KeySlotMap& map, size_t slotCount) {
    std::array<bool, 256> used{};
    for (uint8_t slot : map) {
        if (slot == kNoKeySlot || slot >= slotCount || used[slot])
            return false;
        used[slot] = true;
    }
    return true;
}

// Rejects an entry that is not an array, has the wrong length, holds a non-integer or out-of-range
// value, or is not a complete map.
std::optional<KeySlotMap> LoadKeySlotMap(const std::filesystem::path& folder, uint16_t vid,
                                         uint16_t pid, size_t slotCount) {
    const Json::Value root = platform::ReadJsonFile(folder / kKeySlotFile);
    const Json::Value& list = doc::Member(root, DeviceKey(vid, pid, slotCount).c_str());
    if (!list.isArray() || list.size() != kMouseKeyCount)
        return std::nullopt;
    KeySlotMap map;
    for (Json::ArrayIndex j = 0; j < kMouseKeyCount; ++j) {
        const auto v = doc::IntegerOf(list[j]);
        if (!v || *v < 0 || *v >= static_cast<int64_t>(slotCount) || *v >= kNoKeySlot)
            return std::nullopt;
        map[j] = static_cast<uint8_t>(*v);
    }
    if (!IsCompleteSlotMap(map, slotCount))
        return std::nullopt;
    return map;
}

// Entries of other devices are kept, and a root that is not an object is replaced. Returns what
// WriteJsonFile returns.
bool SaveKeySlotMap(const std::filesystem::path& folder, uint16_t vid, uint16_t pid,
                    size_t slotCount, const KeySlotMap& map) {
    Json::Value root = platform::ReadJsonFile(folder / kKeySlotFile);
    if (!root.isObject())
        root = Json::Value(Json::objectValue);
    Json::Value list(Json::arrayValue);
    for (uint8_t slot : map)
        list.append(doc::IntValue(slot));
    root[DeviceKey(vid, pid, slotCount)] = list;
    return platform::WriteJsonFile(folder / kKeySlotFile, root);
}

KeySlotMap ResolveKeySlots(const uint8_t* image, size_t slotCount,
                           const std::filesystem::path& folder, uint16_t vid, uint16_t pid) {
    if (auto stored = LoadKeySlotMap(folder, vid, pid, slotCount))
        return *stored;
    // An incomplete map is still returned, unsaved, with kNoKeySlot for the keys that were not
    // found.
    const KeySlotMap found = LocateFactorySlots(image, slotCount);
    if (IsCompleteSlotMap(found, slotCount))
        SaveKeySlotMap(folder, vid, pid, slotCount, found);
    return found;
}

}  // namespace dravik
