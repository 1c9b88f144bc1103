#pragma once
// The light modes of one device model, read from "default_light.json": names (text keys),
// visible flags and the device's own code of each mode. The position in the list is the mode
// index kept in a LightInfo.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <json/value.h>

namespace dravik::lighting {

inline constexpr const char* kModeListFile = "default_light.json";

struct LightModeList {
    std::vector<std::string> names;
    std::vector<bool> visible;
    std::vector<int> codes;
    std::vector<std::string> areaNames;

    size_t Size() const { return names.size(); }
    // The list index of a device code; the code itself when no entry has it.
    int IndexOfCode(int code) const;
    // The device code of a mode index. An index past the list keeps the last entry's code (and
    // traces); an empty list gives the index itself.
    int CodeOfIndex(int index) const;
};

// The lists of model `model` in a parsed document; entries of the wrong type read as defaults
// (empty name, visible, code = position).
LightModeList ParseModeList(const Json::Value& doc, int model);
// Where a device reads its list: the user's copy in its kind folder when it parses, else the
// shipped one in DefaultData.
std::filesystem::path ModeListPath(const std::filesystem::path& userFolder);
LightModeList LoadModeList(const std::filesystem::path& userFolder, int model);

}  // namespace dravik::lighting
