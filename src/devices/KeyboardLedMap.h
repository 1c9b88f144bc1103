#pragma once
// Which LED of the keyboard lies under each of the program's 170 keys. Each key has a constant
// 3-byte identifier (its factory key function); the keyboard reports, per LED position, the
// identifier of the key above it in its layout table.
#include <array>
#include <cstddef>
#include <cstdint>

namespace dravik {

inline constexpr size_t kKeyboardKeys = 170;
inline constexpr uint8_t kNoLed = 255;
inline constexpr size_t kLedTableSize = 512;  // the layout and aux tables, and a frame

using KeyIdentifier = std::array<uint8_t, 3>;
using LedMap = std::array<uint8_t, kKeyboardKeys>;

const std::array<KeyIdentifier, kKeyboardKeys>& KeyboardKeyIdentifiers();

// The LED count the device reports, as every table may use it: 3 bytes per LED must fit a
// 512-byte table, and 255 means "no LED", so a count beyond 170 names no further position.
size_t UsableLedCount(size_t reported);

// For each key, the first position k < ledCount whose 3 bytes in layout equal the key's
// identifier; kNoLed when there is none, for keys without an identifier, and everywhere when
// the count does not fit the table.
LedMap BuildLedMap(const uint8_t* layout, size_t layoutSize, size_t ledCount);
LedMap EmptyLedMap();

}  // namespace dravik
