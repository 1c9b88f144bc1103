/*
 * Maps recorded keyboard and mouse input to macro events and maps macro events back to the
 * language keys that name them. Mouse buttons and moves come from the fixed mouse-event table, and
 * keys come from the shared keyboard key table. A recorded mouse message becomes a row index
 * through MouseRowOfMessage and then an event through EventOfMouseRow, while KeyEventOf does the
 * same for keys in one step. MacroEventNameKey works the other way: it searches the table region
 * that matches the event's type and returns the name stored at the same index.
 */
#include "macroeditor/MacroEventNames.h"

#include <array>
#include <string_view>

#include "macros/HookRecords.h"

namespace dravik {
namespace {

// EventOfMouseRow and the move lookup in MacroEventNameKey read these rows by param1 and param2,
// not by the first column. Two pairs of rows share a first-column value, so MouseRowOfMessage
// picks rows with explicit cases instead.
constexpr std::array<KeyCodeRow, 15> kMouseEventRows = {{
    {0x201, 0x10, 0x01, 0x81, 0},
    {0x202, 0x10, 0x01, 0x01, 0},
    {0x204, 0x10, 0x02, 0x81, 0},
    {0x205, 0x10, 0x02, 0x01, 0},
    {0x207, 0x10, 0x04, 0x81, 0},
    {0x208, 0x10, 0x04, 0x01, 0},
    {0x20B, 0x10, 0x10, 0x81, 0},
    {0x20C, 0x10, 0x10, 0x01, 0},
    {0x20B, 0x10, 0x08, 0x81, 0},
    {0x20C, 0x10, 0x08, 0x01, 0},
    {0x004, 0x15, 0x00, 0x84, 0},
    {0x004, 0x15, 0x00, 0x04, 0},
    {0x005, 0x15, 0x00, 0x85, 0},
    {0x005, 0x15, 0x00, 0x05, 0},
    {0x20A, 0x12, 0x00, 0x00, 0},
}};

// Index i names row i of kMouseEventRows, so both arrays must keep the same order; a press row and
// its release row share one name.
constexpr std::array<std::string_view, 15> kMouseEventNames = {
    "mouse_key_left",        "mouse_key_left",          "mouse_key_right",
    "mouse_key_right",       "mouse_key_middle",        "mouse_key_middle",
    "mouse_key_forward",     "mouse_key_forward",       "mouse_key_back",
    "mouse_key_back",        "mouse_move_to_left_text", "mouse_move_to_right_text",
    "mouse_move_to_up_text", "mouse_move_to_down_text", "mouse_cursor_text",
};

// Type byte that a keyboard-table row must carry for MacroEventNameKey to accept it.
constexpr uint8_t kKeyboardKeyType = 0x20;
// Keyboard-table rows below this index are searched only for modifiers and rows from it onward
// only for ordinary keys.
constexpr size_t kModifierRows = 8;
constexpr uint8_t kDownBit = 0x80;

}  // namespace

// Built once on first call from the two constexpr arrays, so every caller gets the same object.
const KeyCodeTable& MacroMouseEventTable() {
    static const KeyCodeTable table{kMouseEventRows, kMouseEventNames};
    return table;
}

// at() throws for a row of 15 or more; for example, param2 0x81 gives type 0x01 with down set, and
// 0x01 gives the same type released.
MacroEvent EventOfMouseRow(size_t row) {
    const KeyCodeRow& r = kMouseEventRows.at(row);
    MacroEvent e;
    e.type = static_cast<uint8_t>(r.param2 & 0x7F);
    e.button = r.param1;
    e.down = (r.param2 & kDownBit) != 0;
    return e;
}

// Press and release rows sit in pairs, so the extra buttons add 1 for the release: forward up
// gives 7 and back down gives 8.
std::optional<size_t> MouseRowOfMessage(uint32_t message, uint32_t mouseData) {
    switch (message) {
        case kMsgLButtonDown:
            return 0;
        case kMsgLButtonUp:
            return 1;
        case kMsgRButtonDown:
            return 2;
        case kMsgRButtonUp:
            return 3;
        case kMsgMButtonDown:
            return 4;
        case kMsgMButtonUp:
            return 5;
        case kMsgXButtonDown:
        case kMsgXButtonUp: {
            const uint32_t which = mouseData >> 16;
            const size_t up = message == kMsgXButtonUp ? 1 : 0;
            if (which == kXButtonForward)
                return 6 + up;
            if (which == kXButtonBack)
                return 8 + up;
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// A row with param2 set becomes a keyboard key, one with only param1 set becomes a modifier, and a
// row with neither records nothing.
std::optional<MacroEvent> KeyEventOf(uint32_t scanCode, uint32_t flags, bool down) {
    const std::optional<size_t> row = CaptureKeyboardRow(scanCode, flags);
    if (!row)
        return std::nullopt;
    const KeyCodeRow& r = KeyboardKeyTable()[*row];
    MacroEvent e;
    e.down = down;
    if (r.param2 != 0) {
        e.type = kMacroKeyboardKey;
        e.button = r.param2;
    } else if (r.param1 != 0) {
        e.type = kMacroModifierKey;
        e.button = r.param1;
    } else {
        return std::nullopt;
    }
    return e;
}

// Reverse of the builders above: each type searches only its own region of a table, and the first
// matching row gives the name, or an empty string when none matches.
std::string MacroEventNameKey(const MacroEvent& e) {
    const KeyCodeTable& keys = KeyboardKeyTable();
    switch (e.type) {
        case kMacroKeyboardKey:
            for (size_t i = kModifierRows; i < keys.size(); ++i)
                if (keys[i].type == kKeyboardKeyType && keys[i].param1 == 0 &&
                    keys[i].param2 == e.button)
                    return std::string(keys.NameAt(i));
            return {};
        case kMacroModifierKey:
            for (size_t i = 0; i < kModifierRows && i < keys.size(); ++i)
                if (keys[i].type == kKeyboardKeyType && keys[i].param1 == e.button &&
                    keys[i].param2 == 0)
                    return std::string(keys.NameAt(i));
            return {};
        case kMacroMouseButton:
        case 2:
        case 3:
            // Only the ten button rows are searched and only by button bit, so a press and a
            // release of the same button both give the name of the press row.
            for (size_t i = 0; i < 10; ++i)
                if (kMouseEventRows[i].param1 == e.button)
                    return std::string(kMouseEventNames[i]);
            return {};
        case kMacroMoveHorizontal:
        case kMacroMoveVertical: {
            // Rebuilds the param2 byte the move rows store; for example, type 0x05 with down set
            // gives 0x85, which matches row 12.
            const uint8_t code = static_cast<uint8_t>(e.type | (e.down ? kDownBit : 0));
            for (size_t i = kMoveLeftRow; i <= kMoveDownRow; ++i)
                if (kMouseEventRows[i].param2 == code)
                    return std::string(kMouseEventNames[i]);
            return {};
        }
        default:
            return {};
    }
}

bool IsKeyboardEvent(const MacroEvent& e) {
    return e.type == kMacroKeyboardKey || e.type == kMacroModifierKey;
}

bool IsMoveEvent(const MacroEvent& e) {
    return e.type == kMacroMoveHorizontal || e.type == kMacroMoveVertical;
}

}  // namespace dravik
