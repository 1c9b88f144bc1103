#include "macros/MacroEvent.h"

#include <algorithm>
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
        value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(c - '0'), kMacroDelayMax);
    }
    return static_cast<uint16_t>(value);
}

Json::Value MacroEventToJson(const MacroEvent& event) {
    Json::Value v(Json::objectValue);
    v["Type"] = event.type;
    v["Button"] = event.button;
    v["Action"] = event.down ? "down" : "up";
    v["Delay"] = std::to_string(event.delay);
    return v;
}

std::optional<MacroEvent> MacroEventFromJson(const Json::Value& value) {
    if (!value.isObject())
        return std::nullopt;
    const Json::Value& type = value["Type"];
    const Json::Value& button = value["Button"];
    const Json::Value& action = value["Action"];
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
    if (events.isNull())
        return std::vector<MacroEvent>{};
    if (!events.isArray())
        return std::nullopt;
    std::vector<MacroEvent> out;
    out.reserve(events.size());
    for (const Json::Value& e : events) {
        std::optional<MacroEvent> event = MacroEventFromJson(e);
        if (!event)
            return std::nullopt;
        out.push_back(*event);
    }
    return out;
}

}  // namespace dravik
