/*
 * Builds, checks and edits recoil patterns kept as JSON documents whose "Events" array holds six
 * macro events per bullet. Edit texts become a ShootBullet through ClampedEditNumber, BulletEvents
 * expands a bullet into its six events, and SetBullet writes them into the document at index 6b
 * onward. BulletOf reads a bullet back from the move events of a checked event list.
 * ReadPatternText caps the text size, parses it and passes the result to CheckPatternDocument,
 * which accepts only a document whose event types follow kBulletTypes position by position.
 */
#include "recoil/ShootPattern.h"

#include <algorithm>

#include "platform/JsonFile.h"

namespace dravik::recoil {
namespace {

// The event types of one bullet, in order.
constexpr uint8_t kBulletTypes[kShootEventsPerBullet] = {kMacroMouseButton,    kMacroMouseButton,
                                                         kMacroMoveHorizontal, kMacroMoveVertical,
                                                         kMacroMoveHorizontal, kMacroMoveVertical};
// Button value carried by the down and up click events of each bullet.
constexpr uint8_t kLeftButton = 0x01;

}  // namespace

std::string ShootFileName(int slot) {
    return "ShootData_" + std::to_string(slot) + ".Shoot";
}

uint32_t ClampedEditNumber(const std::string& text, uint32_t limit) {
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // The clamp is applied at each digit, so value stays at most limit and value*10+9 always
        // fits in 64 bits. For "70000" with limit 65535: 7, 70, 700, 7000, then 70000 clamps to
        // 65535. The loop stops at the first non-digit, so "12a3" gives 12.
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(c - '0'), limit);
    }
    return static_cast<uint32_t>(value);
}

ShootBullet BulletFromEdits(const std::string& x, bool left, const std::string& y, bool up,
                            const std::string& delay) {
    // The clamps keep both moves at most 255, which fits the uint8_t casts.
    return ShootBullet{static_cast<uint8_t>(ClampedEditNumber(x, kShootMoveMax)), left,
                       static_cast<uint8_t>(ClampedEditNumber(y, kShootMoveMax)), up,
                       static_cast<uint16_t>(ClampedEditNumber(delay, kShootDelayMax))};
}

std::vector<MacroEvent> BulletEvents(const ShootBullet& b) {
    // The move distance rides in the button field and the direction in the down flag. The bullet's
    // delay sits on the vertical move. The closing zero moves keep the same directions.
    return {
        {kMacroMouseButton, kLeftButton, true, kShootClickDelay},
        {kMacroMouseButton, kLeftButton, false, 0},
        {kMacroMoveHorizontal, b.x, b.left, kShootMoveXDelay},
        {kMacroMoveVertical, b.y, b.up, b.delay},
        {kMacroMoveHorizontal, 0, b.left, 0},
        {kMacroMoveVertical, 0, b.up, 0},
    };
}

ShootBullet BulletOf(const std::vector<MacroEvent>& events, int bullet) {
    // Bullet 2 reads events 12 to 17. A negative bullet, or one whose six events run past the
    // list, yields the zero bullet.
    const size_t at = static_cast<size_t>(bullet) * kShootEventsPerBullet;
    if (bullet < 0 || at + kShootEventsPerBullet > events.size())
        return {};
    // Only events 2 and 3 of a bullet hold its values; the clicks and the zero moves are fixed.
    const MacroEvent& h = events[at + 2];
    const MacroEvent& v = events[at + 3];
    return ShootBullet{h.button, h.down, v.button, v.down, v.delay};
}

Json::Value ShootEventToJson(const MacroEvent& event) {
    Json::Value v = MacroEventToJson(event);
    // Overwrites whatever form MacroEventToJson gave "Delay", so pattern files store it as a
    // number.
    v["Delay"] = event.delay;
    return v;
}

PatternRead CheckPatternDocument(Json::Value document) {
    PatternRead out;
    // A null document keeps the default refusal, Unreadable.
    if (document.isNull())
        return out;
    if (!document.isObject()) {
        out.refusal = PatternRefusal::NotObject;
        return out;
    }
    // Set ahead of time so that every early return below reports BadEvents.
    out.refusal = PatternRefusal::BadEvents;
    // The raw array length is checked before any event is converted.
    if (!document["Events"].isArray() || document["Events"].size() != kShootEventsPerSlot)
        return out;
    std::optional<std::vector<MacroEvent>> events = MacroEventsFromDocument(document);
    if (!events || events->size() != kShootEventsPerSlot)
        return out;
    // Event i must have the type at position i % 6 of the bullet layout, so a list whose events
    // are shifted by even one place is refused.
    for (size_t i = 0; i < events->size(); ++i)
        if ((*events)[i].type != kBulletTypes[i % kShootEventsPerBullet])
            return out;
    out.refusal = PatternRefusal::None;
    out.events = std::move(*events);
    // The whole document is kept, so members other than "Events" survive later SetBullet calls and
    // saving.
    out.document = std::move(document);
    return out;
}

PatternRead ReadPatternText(const std::string& text) {
    // Oversized text is refused unparsed with the default refusal, Unreadable.
    if (text.size() > kMaxShootFileBytes)
        return {};
    return CheckPatternDocument(platform::ParseJsonText(text));
}

void SetBullet(Json::Value& document, int bullet, const ShootBullet& value) {
    // Bullet numbers outside 0 to 29 are ignored and leave the document unchanged.
    if (bullet < 0 || bullet >= kShootBulletCount)
        return;
    Json::Value& events = document["Events"];
    const std::vector<MacroEvent> six = BulletEvents(value);
    // Assigning index 6b+i replaces that element. An array shorter than that is grown by JsonCpp
    // with nulls first, which is how NeutralPatternDocument fills its empty array in order.
    for (int i = 0; i < kShootEventsPerBullet; ++i)
        events[static_cast<Json::ArrayIndex>(bullet * kShootEventsPerBullet + i)] =
            ShootEventToJson(six[static_cast<size_t>(i)]);
}

Json::Value NeutralPatternDocument() {
    Json::Value document(Json::objectValue);
    document["Events"] = Json::Value(Json::arrayValue);
    // Each zero bullet clicks and then moves 0 with delay 0, giving 180 events in the type order
    // CheckPatternDocument requires.
    for (int b = 0; b < kShootBulletCount; ++b)
        SetBullet(document, b, ShootBullet{});
    return document;
}

}  // namespace dravik::recoil
