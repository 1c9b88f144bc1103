#pragma once
// Where each of the mouse's eleven keys sits in its key image. A key is found by its factory
// function; once a key's function has been rewritten that search can no longer find it (and a
// swap of two keys would find each in the other's slot), so the first complete map of a device
// is kept in the user folder and preferred over the search from then on.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "keys/KeyFunction.h"

namespace dravik {

inline constexpr size_t kMouseKeyCount = 11;
inline constexpr uint8_t kNoKeySlot = 0xAA;
inline constexpr const char* kKeySlotFile = "key_slots.json";

using KeySlotMap = std::array<uint8_t, kMouseKeyCount>;

// The factory function of each key, by key index.
const std::array<KeyFunction, kMouseKeyCount>& MouseFactoryKeys();

// For each key the first of slotCount 3-byte slots of image holding its factory function;
// kNoKeySlot where none does.
KeySlotMap LocateFactorySlots(const uint8_t* image, size_t slotCount);
// Every key has a slot below slotCount and no two keys share one.
bool IsCompleteSlotMap(const KeySlotMap& map, size_t slotCount);

// The stored map of a device (vid, pid, slot count) in folder; nullopt when there is none or it
// is not complete for that slot count.
std::optional<KeySlotMap> LoadKeySlotMap(const std::filesystem::path& folder, uint16_t vid,
                                         uint16_t pid, size_t slotCount);
bool SaveKeySlotMap(const std::filesystem::path& folder, uint16_t vid, uint16_t pid,
                    size_t slotCount, const KeySlotMap& map);

// The map to use after an image read: the stored map when the device has one; else the factory
// search, which is stored when it is complete.
KeySlotMap ResolveKeySlots(const uint8_t* image, size_t slotCount,
                           const std::filesystem::path& folder, uint16_t vid, uint16_t pid);

}  // namespace dravik
