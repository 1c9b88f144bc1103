/*
 * Maps a capture mode to the name under which its hook message is registered, one function for
 * keyboard messages and one for mouse messages. A mode with no message of that kind gets an empty
 * name.
 */
#include "macros/HookRecords.h"

namespace dravik {

std::string KeyboardMessageName(int mode) {
    switch (mode) {
        case kCaptureSingleKey:
            return "WM_HOOK_KEY_SINGLEKEY_MSG";
        case kCaptureHitKey:
            return "WM_HOOK_KEY_HITKEY_MSG";
        case kCaptureMacro:
            return "WM_HOOK_KEY_KBMACRO_MSG";
        case kCaptureMacroPrevious:
            return "WM_HOOK_KEY_KBMACROPREVIOUS_MSG";
        case kCaptureMacroLater:
            return "WM_HOOK_KEY_KBMACROLATER_MSG";
        case kCaptureMacroSingle:
            return "WM_HOOK_KEY_KBMACROSINGLE_MSG";
        case kCaptureMouseSingleKey:
            return "WM_HOOK_MOU_SINGLEKEY_MSG";
        case kCaptureMouseHitKey:
            return "WM_HOOK_MOU_HITKEY_MSG";
        case kCaptureMouseKbMacro:
            return "WM_HOOK_MOU_KBMACRO_MSG";
        default:
            return {};
    }
}

// Only the four macro-recording modes have a mouse message. The single-key, hit-key and
// mouse-button modes fall to the empty default.
std::string MouseMessageName(int mode) {
    switch (mode) {
        case kCaptureMacro:
            return "WM_HOOK_KEY_MSMACRO_MSG";
        case kCaptureMacroPrevious:
            return "WM_HOOK_KEY_MSMACROPREVIOUS_MSG";
        case kCaptureMacroLater:
            return "WM_HOOK_KEY_MSMACROLATER_MSG";
        case kCaptureMacroSingle:
            return "WM_HOOK_KEY_MSMACROSINGLE_MSG";
        default:
            return {};
    }
}

}  // namespace dravik
