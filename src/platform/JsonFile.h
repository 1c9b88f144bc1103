#pragma once
// The one routine pair every JSON document of the program goes through.
#include <json/value.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace dravik::platform {

// Reads a whole file as UTF-8 JSON (comments allowed, a leading BOM tolerated). A missing,
// unreadable or broken file yields a null value. Every read traces "readjsonFile
// 错误吗：：<errno>"; a file that yields null also traces its path.
Json::Value ReadJsonFile(const std::filesystem::path& path);
// The same, but a file longer than maxBytes is not read and yields null.
Json::Value ReadJsonFile(const std::filesystem::path& path, std::size_t maxBytes);
// Parses text the same way; null when broken.
Json::Value ParseJsonText(const std::string& text);

// The styled layout (three-space indent, right margin 74, members in key order) with CR LF line
// ends and one further line break, UTF-8 without BOM.
std::string FormatStyledJson(const Json::Value& value);

// A user's file read whole without blocking: folders, FIFOs and devices are refused (errno
// EINVAL) before anything could block or act on an open, as is a file longer than maxBytes
// (EFBIG). Nothing when it cannot be read; errno tells why.
std::optional<std::string> ReadUserFile(const std::filesystem::path& path, std::size_t maxBytes);

// The end of the names of the atomic writer's temporary files: "<file>.<random>.dravik-tmp".
inline constexpr const char* kTempFileSuffix = ".dravik-tmp";

// Writes the styled text to a temporary file in the same folder, flushes it and renames it over
// the target, so a crash never leaves a half-written document. False on any failure (the old file
// is then untouched).
bool WriteJsonFile(const std::filesystem::path& path, const Json::Value& value);

// Writes bytes atomically in the same way (temporary file, flush, rename). The temporary file
// has a unique name in the target's folder and is created exclusively (O_EXCL | O_NOFOLLOW,
// non-blocking), so whatever lies there (a link, a FIFO) is neither followed nor waited on. The
// path must be absolute: nothing is ever written relative to the working directory. False (and
// traced) on any failure; the old file is then untouched and no temporary file is left.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes);

// Removes the temporary files a killed writer left in folder and its subfolders down to depth:
// regular files named "*.dravik-tmp" or "*.tmp" (links are not followed). Returns how many.
size_t RemoveStaleTempFiles(const std::filesystem::path& folder, int depth = 2);

}  // namespace dravik::platform
