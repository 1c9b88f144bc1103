#pragma once
// One input event of a macro: a key or mouse-button press or release, or a relative move, with
// the pause after it. Stored as {"Type","Button","Action","Delay"} in a macro file and as four
// bytes in the device's macro block.
#include <json/value.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace dravik {

enum MacroEventType : uint8_t {
    kMacroMouseButton = 1,
    kMacroMoveHorizontal = 4,
    kMacroMoveVertical = 5,
    kMacroModifierKey = 9,
    kMacroKeyboardKey = 10,
};

inline constexpr uint32_t kMacroDelayMax = 65535;

struct MacroEvent {
    uint8_t type = 0;
    uint8_t button = 0;
    bool down = false;
    uint16_t delay = 0;

    friend bool operator==(const MacroEvent&, const MacroEvent&) = default;
};

// A delay text or number as the user or a file gave it, clamped to 0..65535 (never wrapped).
// Empty text is 0; anything but decimal digits is refused.
std::optional<uint16_t> ClampedDelay(const Json::Value& delay);

// The file form of one event; the delay is written as a decimal string.
Json::Value MacroEventToJson(const MacroEvent& event);
// An event object from a file: "Type" 1-10, "Button" 0-255 (integers), "Action" "down" or "up",
// "Delay" digits or a number (clamped). Anything else is refused.
std::optional<MacroEvent> MacroEventFromJson(const Json::Value& value);
// An event object as the device takes it, for files the editor did not write: "Type" to its
// low 7 bits, "Button" to its low 8 bits (numbers or decimal text), down only for "Action"
// exactly "down", "Delay" a decimal clamped to 0..65535 (negative: 0). Nothing when the object,
// its "Type" or "Button" is not a number, or its "Delay" is no decimal.
std::optional<MacroEvent> MacroEventForDevice(const Json::Value& value);
// All of a document's "Events", or nothing when the document or any event is malformed.
std::optional<std::vector<MacroEvent>> MacroEventsFromDocument(const Json::Value& document);

}  // namespace dravik
