#pragma once
// The keyboard's 45-byte settings block (one per device profile, 25 bytes apart): the light mode
// and its options, the custom colour group and the keyboard flags. Key repeat stays on the host
// and is not part of it. Built from the profile's records when writing, read back into them.
#include <array>
#include <cstddef>
#include <cstdint>

#include "lighting/LightModeList.h"
#include "profiles/ProfileRecords.h"

namespace dravik {

inline constexpr size_t kKeyboardBlockSize = 45;
inline constexpr size_t kKeyboardBlockStride = 25;
// The two modes whose frames the program streams; the block carries 0xFE for them.
inline constexpr uint8_t kKeyboardMusicMode = 29;
inline constexpr uint8_t kKeyboardHostMode = 30;
inline constexpr uint8_t kHostDrivenCode = 0xFE;
inline constexpr uint8_t kKeyboardCustomMode = 20;
inline constexpr uint8_t kKeyboardCustomGroups = 5;
inline constexpr uint8_t kKeyboardTopLevel = 4;  // brightness and speed run 0..4

using KeyboardBlock = std::array<uint8_t, kKeyboardBlockSize>;

bool IsHostDrivenMode(uint8_t modeIndex);
// A custom group the keyboard has (0..4); a larger one would address past the five banks.
bool IsValidCustomGroup(uint8_t group);
// Brightness and speed of profiles, imports and device blocks index 5-entry tables.
LightInfo ClampLightLevels(LightInfo light);

KeyboardBlock BuildKeyboardBlock(const LightInfo& light, const KeyboardSystemSettings& settings,
                                 const lighting::LightModeList& modes, uint8_t byte0);

// Takes a block read from the keyboard into the records. A mode code of 0xFE keeps the mode
// index the program has (the keyboard runs one of the host-driven modes); brightness and speed
// are clamped, and a custom group past the fifth keeps the current one. Repeat and repeat delay
// keep their values.
void ApplyKeyboardBlock(const KeyboardBlock& block, const lighting::LightModeList& modes,
                        LightInfo& light, KeyboardSystemSettings& settings);

}  // namespace dravik
