/*
 * Loads the light-mode list of one device model from a JSON document and translates between list
 * positions and the device's own mode codes. LoadModeList asks ModeListPath for a file: the user's
 * copy when it parses as an object, otherwise the shipped copy. It then hands the parsed document
 * to ParseModeList. That function fills names, visible and codes together, one push each per
 * entry, so the three vectors always have the same length; area names are read separately and can
 * differ in count. IndexOfCode and CodeOfIndex then map codes and indexes in each direction.
 */
#include "lighting/LightModeList.h"

#include "platform/Folders.h"
#include "platform/JsonFile.h"
#include "platform/Trace.h"

namespace dravik::lighting {

// The first matching position wins when codes repeat. A miss returns the code itself, so with
// codes {0, 3, 7} the code 7 gives 2 but the code 5 gives 5.
int LightModeList::IndexOfCode(int code) const {
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code)
            return static_cast<int>(i);
    return code;
}

int LightModeList::CodeOfIndex(int index) const {
    // A negative index passes through unchanged even when the list has codes.
    if (codes.empty() || index < 0)
        return index;
    // With codes {0, 3, 7}, index 4 gives 7.
    if (static_cast<size_t>(index) >= codes.size()) {
        platform::Trace("light mode index %d past the mode list (%d), keeping the last code", index,
                        static_cast<int>(codes.size()));
        return codes.back();
    }
    return codes[static_cast<size_t>(index)];
}

LightModeList ParseModeList(const Json::Value& doc, int model) {
    LightModeList out;
    // model is known to be non-negative below this line, which makes the ArrayIndex casts that
    // follow sound.
    if (!doc.isObject() || model < 0)
        return out;
    const Json::Value& all = doc["DefaultLightName"];
    if (all.isArray() && static_cast<Json::ArrayIndex>(model) < all.size()) {
        const Json::Value& modes = all[static_cast<Json::ArrayIndex>(model)];
        if (modes.isArray()) {
            for (Json::ArrayIndex i = 0; i < modes.size(); ++i) {
                const Json::Value& e = modes[i];
                const Json::Value name = e.isObject() ? e["LightName"] : Json::Value();
                const Json::Value vis = e.isObject() ? e["visible"] : Json::Value();
                const Json::Value code = e.isObject() ? e["value"] : Json::Value();
                out.names.push_back(name.isString() ? name.asString() : std::string());
                out.visible.push_back(vis.isBool() ? vis.asBool() : true);
                // A missing or non-integer value falls back to the position, which keeps index and
                // code equal for that entry.
                out.codes.push_back(code.isIntegral() ? code.asInt() : static_cast<int>(i));
            }
        }
    }
    // Area names come from their own array and are not matched to the mode entries, so areaNames
    // may be longer or shorter than names.
    const Json::Value& areas = doc["AreaLightName"];
    if (areas.isArray() && static_cast<Json::ArrayIndex>(model) < areas.size()) {
        const Json::Value& list = areas[static_cast<Json::ArrayIndex>(model)];
        if (list.isArray())
            for (const Json::Value& e : list) {
                const Json::Value name = e.isObject() ? e["LightName"] : Json::Value();
                out.areaNames.push_back(name.isString() ? name.asString() : std::string());
            }
    }
    return out;
}

std::filesystem::path ModeListPath(const std::filesystem::path& userFolder) {
    const auto user = userFolder / kModeListFile;
    // The user file is parsed here only as a test and is read again by LoadModeList. A file that
    // exists but is not a JSON object falls back to the shipped copy.
    if (!userFolder.empty() && platform::ReadJsonFile(user).isObject())
        return user;
    return platform::ProgramFolder() / "DefaultData" / kModeListFile;
}

LightModeList LoadModeList(const std::filesystem::path& userFolder, int model) {
    return ParseModeList(platform::ReadJsonFile(ModeListPath(userFolder)), model);
}

}  // namespace dravik::lighting
