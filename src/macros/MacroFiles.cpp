/*
 * Names, locates, reads and writes a macro's event file. Identifiers are time-stamp strings, and
 * IsMacroIdentifier gates MacroFilePath, so only such strings become file names under the folder.
 * The readers treat an empty path as absent, and the writer treats it as a failed write.
 * ReadMacroFile is all-or-nothing, while ReadMacroFileForDevice keeps every event it can and
 * counts the rest.
 */
#include "macros/MacroFiles.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/JsonFile.h"

namespace dravik {

namespace {
bool Digits(const std::string& s, size_t from, size_t count) {
    // A field running past the end fails here instead of being read out of range.
    if (from + count > s.size())
        return false;
    for (size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}
}  // namespace

bool IsMacroIdentifier(const std::string& text) {
    // The year is everything before the first '_'; then six fixed fields "_MM_DD_hh_mm_ss_mmm".
    const size_t year = text.find('_');
    // The year must be 4 to 9 digits; a four-digit year gives a 23-character identifier.
    if (year == std::string::npos || year < 4 || year > 9 || !Digits(text, 0, year))
        return false;
    static constexpr size_t kFieldWidths[] = {2, 2, 2, 2, 2, 3};
    size_t at = year;
    for (size_t width : kFieldWidths) {
        if (at >= text.size() || text[at] != '_' || !Digits(text, at + 1, width))
            return false;
        at += 1 + width;
    }
    // Any text after the milliseconds means the string is not an identifier.
    return at == text.size();
}

std::string MacroIdentifierAt(int64_t epochMs) {
    const std::time_t seconds = static_cast<std::time_t>(epochMs / 1000);
    std::tm local{};
    // Local time is used, so the same moment yields different identifiers in different time zones.
    localtime_r(&seconds, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%d_%02d_%02d_%02d_%02d_%02d_%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(epochMs % 1000));
    return text;
}

std::string NewMacroIdentifier(const std::function<bool(const std::string&)>& taken) {
    int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    std::string id = MacroIdentifierAt(ms);
    // An empty taken function accepts the first candidate without checking.
    while (taken && taken(id))
        id = MacroIdentifierAt(++ms);
    return id;
}

std::filesystem::path MacroFilePath(const std::filesystem::path& folder, const std::string& guid) {
    // Anything but digits and underscores is refused here, so a guid from a library file cannot
    // add separators or parent steps to the path.
    if (!IsMacroIdentifier(guid))
        return {};
    return folder / (guid + kMacroExtension);
}

MacroFileRead ReadMacroFile(const std::filesystem::path& path) {
    MacroFileRead out;
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec))
        return out;
    // Set before reading, so every return short of success reports Unreadable; a missing file
    // stays Absent.
    out.state = DocumentState::Unreadable;
    const Json::Value document = platform::ReadJsonFile(path, kMaxMacroFileBytes);
    std::optional<std::vector<MacroEvent>> events = MacroEventsFromDocument(document);
    if (!events)
        return out;
    out.state = DocumentState::Read;
    out.events = std::move(*events);
    return out;
}

MacroDeviceRead ReadMacroFileForDevice(const std::filesystem::path& path) {
    MacroDeviceRead out;
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec))
        return out;
    const Json::Value document = platform::ReadJsonFile(path, kMaxMacroFileBytes);
    if (!document.isObject())
        return out;
    const Json::Value& events = document["Events"];
    // A missing Events member is a readable macro with no events, since iterating a null value
    // yields nothing.
    if (!events.isNull() && !events.isArray())
        return out;
    out.readable = true;
    for (const Json::Value& e : events) {
        // Unlike ReadMacroFile, a bad event is counted and skipped instead of failing the whole
        // file.
        if (std::optional<MacroEvent> event = MacroEventForDevice(e))
            out.events.push_back(*event);
        else
            ++out.unreadableEvents;
    }
    return out;
}

bool WriteMacroFile(const std::filesystem::path& path, const std::string& name,
                    const std::string& guid, const std::vector<MacroEvent>& events) {
    // MacroFilePath returns an empty path for a bad identifier, so the write fails here instead of
    // creating a file elsewhere.
    if (path.empty())
        return false;
    Json::Value document(Json::objectValue);
    document["MacroName"] = name;
    document["Guid"] = guid;
    document["Events"] = Json::Value(Json::arrayValue);
    for (const MacroEvent& e : events)
        document["Events"].append(MacroEventToJson(e));
    document["Version"] = kMacroFileVersion;
    return platform::WriteJsonFile(path, document);
}

}  // namespace dravik
