#pragma once
// Which control groups of the lighting editor a light mode uses, per device kind, as data: one
// row per kind and set of mode indices. The editor applies a row with ShowModeControls.
#include <cstdint>
#include <vector>

namespace dravik::lighting {

// Bits of ModeRow::enabled: the groups whose enable state a row sets.
enum ModeGroup : uint16_t {
    kMultiColor = 1 << 0,  // "deng_7color_check"
    kColor = 1 << 1,       // "deng_color_layout"
    kPalette = 1 << 2,     // "colorpallet_layout"
    kBrightness = 1 << 3,  // "deng_light_layout"
    kSpeed = 1 << 4,       // "deng_speed_layout"
    kDirection = 1 << 5,   // "deng_fx_layout"
};
inline constexpr uint16_t kAllGroups =
    kMultiColor | kColor | kPalette | kBrightness | kSpeed | kDirection;

struct ModeRange {
    int first, last;  // inclusive; last 255 stands for "and above"
};

struct ModeRow {
    std::vector<ModeRange> modes;
    uint16_t enabled = 0;   // ModeGroup bits that are enabled; the others are disabled
    bool sameMode = false;  // "deng_same_mode" may show (with several devices)
    // Keyboard extras; the defaults are what the keyboard sets before every row.
    bool colorAreaDisabled = false;  // "light_color_layout"
    bool speedHidden = false;        // "deng_speed_layout"
    bool subModeShown = false;       // "light_combo_ZZCCmodeSelectLayout"
    bool customShown = false;        // "lightcustom_layout"
    bool audioShown = false;         // "light_combo_AudiomodeSelectLayout", colour tab page 1
    const char* fxlText = nullptr;   // direction texts (text keys); nullptr keeps the defaults
    const char* fxrText = nullptr;
};

// The rows of a kind (1 keyboard, 2 mouse, 3 mouse pad, 7 headset); nullptr for other kinds.
const std::vector<ModeRow>* ModeRowsOfKind(int kind);
// The row for a kind and mode index; nullptr when the kind has no table or the index is below
// 0 (nothing selected).
const ModeRow* FindModeRow(int kind, int mode);

// Default direction texts of the keyboard (set before each keyboard row).
inline constexpr const char* kKeyboardFxlDefault = "light_set_right_to_left_text";
inline constexpr const char* kKeyboardFxrDefault = "light_set_left_to_right_text";

}  // namespace dravik::lighting
