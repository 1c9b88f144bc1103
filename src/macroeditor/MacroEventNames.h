#pragma once
// How the macro editor names and builds events: the mouse-event table (buttons by their mouse
// message, moves by direction) and the language key that names each event row.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "keys/KeyTables.h"
#include "macros/MacroEvent.h"

namespace dravik {

// 15 rows: 0-9 buttons (press, release) by mouse message, 10-13 moves left, right, up, down,
// 14 the cursor (never used). param1 is the button bit, param2 the device type byte (event type,
// bit 7 for "down").
const KeyCodeTable& MacroMouseEventTable();

inline constexpr size_t kMoveLeftRow = 10;
inline constexpr size_t kMoveRightRow = 11;
inline constexpr size_t kMoveUpRow = 12;
inline constexpr size_t kMoveDownRow = 13;

// The event of a row of the mouse-event table (button 0 for moves; the caller sets the
// distance).
MacroEvent EventOfMouseRow(size_t row);
// The row a recorded mouse message stands for: buttons 0x201-0x208 and, for 0x20B/0x20C, the
// extra button in the high word of mouseData (2 forward, 1 back). Nothing for anything else.
std::optional<size_t> MouseRowOfMessage(uint32_t message, uint32_t mouseData);
// The event a keyboard event records as (type 10 with the key's usage, or type 9 with the
// modifier bit), looked up by scan code and extended flag; nothing for keys outside the table.
std::optional<MacroEvent> KeyEventOf(uint32_t scanCode, uint32_t flags, bool down);

// The language key that names an event; empty when no table row names it.
std::string MacroEventNameKey(const MacroEvent& event);
// True for the keyboard kinds (named in the keyboard style), false for mouse kinds.
bool IsKeyboardEvent(const MacroEvent& event);
// True for moves, whose action column shows the distance instead of down/up.
bool IsMoveEvent(const MacroEvent& event);

}  // namespace dravik
