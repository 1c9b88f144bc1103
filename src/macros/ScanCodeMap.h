#pragma once
// Linux key codes to the scan codes the key tables are written in: scan-code set 1 make codes,
// with 0x100 added for keys reported as extended.
#include <cstdint>
#include <optional>

namespace dravik {

inline constexpr uint16_t kScanExtended = 0x100;
inline constexpr uint32_t kXKeycodeOffset = 8;  // X key code = evdev code + 8

// The set-1 scan code (+ 0x100 when extended) of an evdev key code; nothing for keys the tables
// do not know.
std::optional<uint16_t> ScanFromEvdev(uint32_t evdevCode);
inline std::optional<uint16_t> ScanFromXKeycode(uint32_t xKeycode) {
    if (xKeycode < kXKeycodeOffset)
        return std::nullopt;
    return ScanFromEvdev(xKeycode - kXKeycodeOffset);
}

// The virtual-key code of a scan code from the key tables (0 when none), and back.
uint32_t VirtualKeyFromScan(uint16_t scan);
std::optional<uint16_t> ScanFromVirtualKey(uint32_t vk);

}  // namespace dravik
