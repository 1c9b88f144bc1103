#pragma once
// A recoil pattern ("shoot data"): 30 bullets, each six macro events in a fixed order — left
// button down (10 ms) and up, a horizontal move (5 ms), a vertical move (the bullet's delay),
// then a horizontal and a vertical move of 0. The pattern document is a JSON object whose
// "Events" array holds those 180 events; other members are kept as they are.
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "macros/MacroEvent.h"

namespace dravik::recoil {

inline constexpr int kShootSlotCount = 4;
inline constexpr int kShootBulletCount = 30;
inline constexpr int kShootEventsPerBullet = 6;
inline constexpr int kShootEventsPerSlot = kShootBulletCount * kShootEventsPerBullet;
// The pointer moves are one byte on the device, the delay two.
inline constexpr uint32_t kShootMoveMax = 255;
inline constexpr uint32_t kShootDelayMax = kMacroDelayMax;
inline constexpr uint16_t kShootClickDelay = 10;
inline constexpr uint16_t kShootMoveXDelay = 5;
// A full pattern in the styled layout is about 25 KB; anything much larger is not a pattern.
inline constexpr std::size_t kMaxShootFileBytes = 128 * 1024;

// One bullet as the editor shows it.
struct ShootBullet {
    uint8_t x = 0;      // horizontal distance
    bool left = false;  // else right
    uint8_t y = 0;      // vertical distance
    bool up = false;    // else down
    uint16_t delay = 0;

    friend bool operator==(const ShootBullet&, const ShootBullet&) = default;
};

// "ShootData_<slot>.Shoot".
std::string ShootFileName(int slot);

// Text of an edit as a number: its leading decimal digits (none gives 0), never wrapped: the
// result saturates at limit.
uint32_t ClampedEditNumber(const std::string& text, uint32_t limit);
// The bullet for the edits' texts and the two directions; distances over 255 become 255 and
// delays over 65535 become 65535.
ShootBullet BulletFromEdits(const std::string& x, bool left, const std::string& y, bool up,
                            const std::string& delay);

// The six events of a bullet, in order.
std::vector<MacroEvent> BulletEvents(const ShootBullet& bullet);
// The bullet held by events 6b … 6b+5 of a checked pattern.
ShootBullet BulletOf(const std::vector<MacroEvent>& events, int bullet);
// The file form of an event: {"Type","Button","Action","Delay"} with "Delay" a number.
Json::Value ShootEventToJson(const MacroEvent& event);

enum class PatternRefusal {
    None,
    Unreadable,  // missing, too large or not JSON
    NotObject,   // the root is not an object
    BadEvents,   // "Events" is not 180 well-formed events in the order of 30 bullets
};

struct PatternRead {
    PatternRefusal refusal = PatternRefusal::Unreadable;
    Json::Value document;            // the whole document when refusal is None
    std::vector<MacroEvent> events;  // its 180 events when refusal is None
    bool Ok() const { return refusal == PatternRefusal::None; }
};

// Checks a parsed document.
PatternRead CheckPatternDocument(Json::Value document);
// Parses and checks a document given as text (the bytes of a file), size cap included.
PatternRead ReadPatternText(const std::string& text);

// Sets the six events of a bullet in a checked document; the other events and members stay.
void SetBullet(Json::Value& document, int bullet, const ShootBullet& value);
// A pattern of 30 bullets that click without moving (the start of a slot that has no pattern).
Json::Value NeutralPatternDocument();

}  // namespace dravik::recoil
