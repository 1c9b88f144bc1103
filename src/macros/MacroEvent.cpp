/*
 * Converts macro events between the JSON form of a macro file and MacroEvent. The strict path
 * (MacroEventFromJson, MacroEventsFromDocument) refuses any malformed field and takes delays
 * through ClampedDelay. The lenient path, MacroEventForDevice, accepts numbers or decimal text via
 * WholeNumber and masks type and button to what the device block holds. MacroEventToJson writes
 * the form that the strict path reads back.
 */
#include "macros/MacroEvent.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace dravik {

std::optional<uint16_t> ClampedDelay(const Json::Value& delay) {
    if (delay.isNull())
        return 0;
    if (delay.isIntegral() && !delay.isBool()) {
        if (delay.isUInt64())
            return static_cast<uint16_t>(std::min<uint64_t>(delay.asUInt64(), kMacroDelayMax));
        return 0;  // negative: the pause cannot be shorter than none
    }
    if (!delay.isString())
        return std::nullopt;
    const std::string text = delay.asString();
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Clamping at each digit keeps value at most 65535·10 + 9, so the 32-bit arithmetic never
        // wraps; "70000" stops at 65535.
        value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(c - '0'), kMacroDelayMax);
    }
    return static_cast<uint16_t>(value);
}

namespace {

// A whole number from a JSON number or decimal text (optional sign); nothing otherwise. Values
// beyond the 64-bit range saturate.
std::optional<int64_t> WholeNumber(const Json::Value& v) {
    if (v.isBool())
        return std::nullopt;
    if (v.isInt64())
        return v.asInt64();
    // Reached only by values too large for int64, which saturate to its maximum.
    if (v.isUInt64())
        return INT64_MAX;
    // Any other number is refused rather than truncated.
    if (v.isDouble())
        return std::nullopt;
    if (!v.isString())
        return std::nullopt;
    const std::string text = v.asString();
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        i = 1;
    // Empty text or a lone sign has no digits and is refused.
    if (i == text.size())
        return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        // Once value passes (INT64_MAX − 9) / 10 the next digit could overflow, so the value
        // saturates instead; a negative result negates the saturated value.
        value = value > (INT64_MAX - 9) / 10 ? INT64_MAX : value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

}  // namespace

std::optional<MacroEvent> MacroEventForDevice(const Json::Value& value) {
    if (!value.isObject())
        return std::nullopt;
    const std::optional<int64_t> type = WholeNumber(value["Type"]);
    const std::optional<int64_t> button = WholeNumber(value["Button"]);
    if (!type || !button)
        return std::nullopt;
    const Json::Value& delayValue = value["Delay"];
    int64_t delay = 0;
    // Null or empty text leaves the delay at 0. Any other value must be a whole number, clamped so
    // that -5 gives 0 and 70000 gives 65535.
    if (!delayValue.isNull() && !(delayValue.isString() && delayValue.asString().empty())) {
        const std::optional<int64_t> d = WholeNumber(delayValue);
        if (!d)
            return std::nullopt;
        delay = std::clamp<int64_t>(*d, 0, kMacroDelayMax);
    }
    const Json::Value& action = value["Action"];
    const bool down = action.isString() && action.asString() == "down";
    // Masking goes through uint64, so a type of -1 becomes 0x7F and 0x85 becomes 5; the button
    // keeps its low byte.
    return MacroEvent{static_cast<uint8_t>(static_cast<uint64_t>(*type) & 0x7F),
                      static_cast<uint8_t>(static_cast<uint64_t>(*button) & 0xFF), down,
                      static_cast<uint16_t>(delay)};
}

Json::Value MacroEventToJson(const MacroEvent& event) {
    Json::Value v(Json::objectValue);
    v["Type"] = event.type;
    v["Button"] = event.button;
    v["Action"] = event.down ? "down" : "up";
    // Written as text, which both ClampedDelay and WholeNumber accept on reading.
    v["Delay"] = std::to_string(event.delay);
    return v;
}

std::optional<MacroEvent> MacroEventFromJson(const Json::Value& value) {
    if (!value.isObject())
        return std::nullopt;
    const Json::Value& type = value["Type"];
    const Json::Value& button = value["Button"];
    const Json::Value& action = value["Action"];
    // isUInt is tested before asUInt, so a negative or oversized number is refused instead of
    // converted.
    if (!type.isIntegral() || type.isBool() || !type.isUInt() || type.asUInt() < 1 ||
        type.asUInt() > 10)
        return std::nullopt;
    if (!button.isIntegral() || button.isBool() || !button.isUInt() || button.asUInt() > 255)
        return std::nullopt;
    if (!action.isString() || (action.asString() != "down" && action.asString() != "up"))
        return std::nullopt;
    const std::optional<uint16_t> delay = ClampedDelay(value["Delay"]);
    if (!delay)
        return std::nullopt;
    return MacroEvent{static_cast<uint8_t>(type.asUInt()), static_cast<uint8_t>(button.asUInt()),
                      action.asString() == "down", *delay};
}

std::optional<std::vector<MacroEvent>> MacroEventsFromDocument(const Json::Value& document) {
    if (!document.isObject())
        return std::nullopt;
    const Json::Value& events = document["Events"];
    // A document without Events is an empty macro, not an error.
    if (events.isNull())
        return std::vector<MacroEvent>{};
    if (!events.isArray())
        return std::nullopt;
    std::vector<MacroEvent> out;
    out.reserve(events.size());
    for (const Json::Value& e : events) {
        std::optional<MacroEvent> event = MacroEventFromJson(e);
        // One bad event discards the whole list.
        if (!event)
            return std::nullopt;
        out.push_back(*event);
    }
    return out;
}

}  // namespace dravik
