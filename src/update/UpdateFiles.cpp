/*
 * Reads the date the version list was first shown from a small JSON file and, when that date is
 * missing or implausible, writes today's date in its place. It also works out where the per-user
 * update files live. The date file comes from the product's user data folder. The download folder
 * is built under the user's cache directory and is created if needed.
 */
#include "update/UpdateFiles.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Folders.h"
#include "platform/JsonFile.h"

namespace dravik {
namespace {

// At most a few kilobytes are expected; anything larger is not our file.
constexpr std::size_t kMaxConfigBytes = 64 * 1024;

// The trailing %c catches anything after the day: such text fills `extra` and sscanf returns 4, so
// only exactly three numbers pass. The 10-character cap rejects longer text before it is scanned.
bool IsSaneDate(const std::string& text) {
    int y = 0, m = 0, d = 0;
    char extra = 0;
    if (text.size() > 10 || std::sscanf(text.c_str(), "%d-%d-%d%c", &y, &m, &d, &extra) != 3)
        return false;
    return y >= 1970 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

}  // namespace

// tm_year counts from 1900 and tm_mon from 0, hence the offsets; 32 bytes hold any three ints.
std::string FormatUpdateDate(const std::tm& local) {
    char text[32];
    std::snprintf(text, sizeof text, "%d-%d-%d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return text;
}

std::string ReadOrWriteUpdateDate(const std::filesystem::path& file, const std::tm& today) {
    // A file over kMaxConfigBytes, or one that does not parse, gives a non-object and falls
    // through to the rewrite below.
    const Json::Value doc = platform::ReadJsonFile(file, kMaxConfigBytes);
    if (doc.isObject() && doc["updatelasttime"].isObject()) {
        const Json::Value& value = doc["updatelasttime"]["value"];
        if (value.isString() && IsSaneDate(value.asString()))
            return value.asString();
    }
    const std::string date = FormatUpdateDate(today);
    Json::Value fresh(Json::objectValue);
    fresh["updatelasttime"]["value"] = date;
    // The result of the write is not checked; today's date is returned even when the file could
    // not be written.
    platform::WriteJsonFile(file, fresh);
    return date;
}

std::filesystem::path UpdateTimeFile() {
    const auto folder = platform::UserDataFolder();
    return folder.empty() ? std::filesystem::path() : folder / "updatetime.config";
}

std::filesystem::path UpdateDataFolder() {
    std::filesystem::path base;
    // Only absolute values are taken; a relative XDG_CACHE_HOME falls back to HOME, and with
    // neither the result is an empty path.
    if (const char* v = std::getenv("XDG_CACHE_HOME"); v && v[0] == '/')
        base = v;
    else if (const char* h = std::getenv("HOME"); h && h[0] == '/')
        base = std::filesystem::path(h) / ".cache";
    else
        return {};
    const auto folder = base / platform::kProductIdentity / "UpdateData";
    // The folder is returned only when EnsureFolder reports success; callers must treat an empty
    // path as "no download folder".
    return platform::EnsureFolder(folder, 0700) ? folder : std::filesystem::path();
}

}  // namespace dravik
