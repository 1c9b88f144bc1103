#include "macros/ScanCodeMap.h"

#include <array>
#include <utility>

#include "keys/KeyTables.h"

namespace dravik {

namespace {

// evdev codes 1-88 are the set-1 make codes themselves (KEY_ESC 1 … KEY_F12 88), with two
// exceptions the tables treat as extended: Num Lock (69), reported as 0x45 extended, while
// Pause has its own code below. Right Shift (54) is extended in the tables as well.
struct EvdevScan {
    uint16_t evdev;
    uint16_t scan;
};
constexpr std::array<EvdevScan, 27> kBeyondDirect = {{
    {89, 0x073},   // KEY_RO
    {92, 0x079},   // KEY_HENKAN
    {93, 0x070},   // KEY_KATAKANAHIRAGANA
    {94, 0x07B},   // KEY_MUHENKAN
    {96, 0x11C},   // KEY_KPENTER
    {97, 0x11D},   // KEY_RIGHTCTRL
    {98, 0x135},   // KEY_KPSLASH
    {99, 0x137},   // KEY_SYSRQ (Print Screen)
    {100, 0x138},  // KEY_RIGHTALT
    {102, 0x147},  // KEY_HOME
    {103, 0x148},  // KEY_UP
    {104, 0x149},  // KEY_PAGEUP
    {105, 0x14B},  // KEY_LEFT
    {106, 0x14D},  // KEY_RIGHT
    {107, 0x14F},  // KEY_END
    {108, 0x150},  // KEY_DOWN
    {109, 0x151},  // KEY_PAGEDOWN
    {110, 0x152},  // KEY_INSERT
    {111, 0x153},  // KEY_DELETE
    {119, 0x045},  // KEY_PAUSE
    {121, 0x07E},  // KEY_KPCOMMA
    {122, 0x072},  // KEY_HANGEUL
    {123, 0x071},  // KEY_HANJA
    {124, 0x07D},  // KEY_YEN
    {125, 0x15B},  // KEY_LEFTMETA
    {126, 0x15C},  // KEY_RIGHTMETA
    {127, 0x15D},  // KEY_COMPOSE (menu)
}};

}  // namespace

std::optional<uint16_t> ScanFromEvdev(uint32_t evdevCode) {
    if (evdevCode == 54)
        return 0x136;  // KEY_RIGHTSHIFT
    if (evdevCode == 69)
        return 0x145;  // KEY_NUMLOCK
    if (evdevCode >= 1 && evdevCode <= 88 && evdevCode != 84 && evdevCode != 85)
        return static_cast<uint16_t>(evdevCode);
    for (const EvdevScan& row : kBeyondDirect)
        if (row.evdev == evdevCode)
            return row.scan;
    return std::nullopt;
}

uint32_t VirtualKeyFromScan(uint16_t scan) {
    for (const ScanCodeRow& row : ScanCodeTable())
        if (row.scan == scan)
            return row.vk;
    return 0;
}

std::optional<uint16_t> ScanFromVirtualKey(uint32_t vk) {
    // The generic Shift/Ctrl/Alt codes stand for their left keys.
    if (vk == 0x10)
        vk = 0xA0;
    else if (vk == 0x11)
        vk = 0xA2;
    else if (vk == 0x12)
        vk = 0xA4;
    for (const ScanCodeRow& row : ScanCodeTable())
        if (row.vk == vk && vk != kVkNone)
            return row.scan;
    return std::nullopt;
}

}  // namespace dravik
