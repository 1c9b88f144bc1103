/*
 * Maps a profile's light and system records to the keyboard's settings block and back, byte by
 * byte. Bytes not assigned stay 0 when building and are ignored when applying.
 */
#include "devices/KeyboardBlock.h"

#include <algorithm>

namespace dravik {

bool IsHostDrivenMode(uint8_t modeIndex) {
    return modeIndex == kKeyboardMusicMode || modeIndex == kKeyboardHostMode;
}

bool IsValidCustomGroup(uint8_t group) {
    return group < kKeyboardCustomGroups;
}

LightInfo ClampLightLevels(LightInfo light) {
    light.light = std::min(light.light, kKeyboardTopLevel);
    light.speed = std::min(light.speed, kKeyboardTopLevel);
    if (!IsValidCustomGroup(light.customGroup))
        light.customGroup = 0;
    return light;
}

KeyboardBlock BuildKeyboardBlock(const LightInfo& source, const KeyboardSystemSettings& s,
                                 const lighting::LightModeList& modes, uint8_t byte0) {
    const LightInfo l = ClampLightLevels(source);
    KeyboardBlock b{};
    b[0] = byte0;
    const int code = modes.CodeOfIndex(l.selectItem);
    // A host-driven mode, whether found by index or by code, is sent as 0xFE; any other code is
    // clamped to 0..255.
    b[1] = IsHostDrivenMode(l.selectItem) || code == kKeyboardMusicMode || code == kKeyboardHostMode
               ? kHostDrivenCode
               : static_cast<uint8_t>(std::clamp(code, 0, 255));
    b[2] = l.light;
    // Speed is stored inverted: speed 1 gives 3, and speed 4 gives 0.
    b[3] = static_cast<uint8_t>(kKeyboardTopLevel - l.speed);
    b[4] = l.fx;
    b[5] = l.multiColor;
    b[6] = l.red;
    b[7] = l.green;
    b[8] = l.blue;
    b[18] = l.zzccLedMode;
    b[19] = static_cast<uint8_t>(s.wFlag);
    b[20] = static_cast<uint8_t>(s.key6Flag);
    b[21] = static_cast<uint8_t>(s.winFlag);
    b[22] = static_cast<uint8_t>(s.pollingRate);
    b[25] = l.customGroup;
    return b;
}

void ApplyKeyboardBlock(const KeyboardBlock& b, const lighting::LightModeList& modes,
                        LightInfo& light, KeyboardSystemSettings& s) {
    if (b[1] != kHostDrivenCode)
        light.selectItem = static_cast<uint8_t>(std::clamp(modes.IndexOfCode(b[1]), 0, 255));
    light.light = std::min(b[2], kKeyboardTopLevel);
    // This reverses the build step after clamping: byte 3 gives speed 1, while byte 9 is taken as
    // 4 and gives speed 0.
    light.speed = static_cast<uint8_t>(kKeyboardTopLevel - std::min(b[3], kKeyboardTopLevel));
    light.fx = b[4];
    light.multiColor = b[5];
    light.red = b[6];
    light.green = b[7];
    light.blue = b[8];
    light.zzccLedMode = b[18];
    if (IsValidCustomGroup(b[25]))
        light.customGroup = b[25];
    s.wFlag = b[19];
    s.key6Flag = b[20];
    s.winFlag = b[21];
    s.pollingRate = b[22];
}

}  // namespace dravik
