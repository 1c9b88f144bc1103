#pragma once
// What an input capture reports: the capture modes, the message of each mode, and the event
// records the editors read while handling a hook message (lParam points at one).
#include <cstddef>
#include <cstdint>
#include <string>

namespace dravik {

enum CaptureMode : int {
    kCaptureNone = 0,
    kCaptureSingleKey = 1,      // one key for the key-assignment editor
    kCaptureHitKey = 2,         // never installed
    kCaptureMacro = 4,          // record, appending
    kCaptureMacroPrevious = 8,  // record, inserting before the selected row
    kCaptureMacroLater = 16,    // record, inserting after the selected row
    kCaptureMacroSingle = 32,   // replace the selected row by one event
    kCaptureMouseSingleKey = 256,
    kCaptureMouseHitKey = 512,
    kCaptureMouseKbMacro = 1024,
};

inline constexpr uint32_t kMsgKeyDown = 0x100;
inline constexpr uint32_t kMsgKeyUp = 0x101;
inline constexpr uint32_t kMsgSysKeyDown = 0x104;
inline constexpr uint32_t kMsgSysKeyUp = 0x105;
inline constexpr uint32_t kMsgLButtonDown = 0x201;
inline constexpr uint32_t kMsgLButtonUp = 0x202;
inline constexpr uint32_t kMsgRButtonDown = 0x204;
inline constexpr uint32_t kMsgRButtonUp = 0x205;
inline constexpr uint32_t kMsgMButtonDown = 0x207;
inline constexpr uint32_t kMsgMButtonUp = 0x208;
inline constexpr uint32_t kMsgXButtonDown = 0x20B;
inline constexpr uint32_t kMsgXButtonUp = 0x20C;
inline constexpr uint32_t kXButtonBack = 1;
inline constexpr uint32_t kXButtonForward = 2;

inline constexpr uint32_t kKeyFlagExtended = 0x01;

// A keyboard event: wParam of the keyboard hook message is its message (0x100/0x101).
struct HookKeyRecord {
    uint32_t vkCode = 0;
    uint32_t scanCode = 0;  // set-1 make code, without the extended bit
    uint32_t flags = 0;     // bit 0: extended key
    uint32_t time = 0;      // milliseconds
    uint64_t extraInfo = 0;
};

// A mouse-button event: cursor position in screen coordinates and, at byte 20, the mouse data
// whose high 16 bits name the extra button (1 back, 2 forward).
struct HookMouseRecord {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t reserved[3] = {};
    uint32_t mouseData = 0;
    uint32_t time = 0;
};
static_assert(offsetof(HookMouseRecord, mouseData) == 20);

// The registered-message names of a mode's keyboard and mouse messages (empty when the mode has
// none).
std::string KeyboardMessageName(int mode);
std::string MouseMessageName(int mode);

}  // namespace dravik
