#pragma once
// The macro documents of a device's user folder: the library ("macro.config"), the name list of
// the pages that only name macros ("kelvo_macro.config"), and one "<Guid>.mac" per macro.
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "macros/MacroEvent.h"

namespace dravik {

inline constexpr const char* kMacroLibraryFile = "macro.config";
inline constexpr const char* kMacroNameListFile = "kelvo_macro.config";
inline constexpr const char* kMacroExtension = ".mac";
inline constexpr int kMacroFileVersion = 64;
// A macro file holds at most a few dozen events (a few kilobytes); anything larger is not a
// macro and is not read.
inline constexpr std::size_t kMaxMacroFileBytes = 256 * 1024;
inline constexpr std::size_t kMaxMacroLibraryBytes = 1024 * 1024;

// True for a time-stamp identifier "YYYY_MM_DD_hh_mm_ss_mmm" (year with four or more digits);
// only such identifiers are ever used to build a file name.
bool IsMacroIdentifier(const std::string& text);
// The identifier of a moment given in milliseconds since the epoch, in local time.
std::string MacroIdentifierAt(int64_t epochMs);
// A new identifier from the current local time; while taken(candidate) says so, the moment is
// moved on by one millisecond, so two macros made in the same millisecond never share a file.
std::string NewMacroIdentifier(const std::function<bool(const std::string&)>& taken);

// <folder>/<guid>.mac, or an empty path when guid is not an identifier.
std::filesystem::path MacroFilePath(const std::filesystem::path& folder, const std::string& guid);

enum class DocumentState { Absent, Unreadable, Read };

struct MacroFileRead {
    DocumentState state = DocumentState::Absent;
    std::vector<MacroEvent> events;  // empty unless state is Read
};
// Reads a macro file with the size cap; a file that is not an object with valid "Events" is
// Unreadable and yields no events.
MacroFileRead ReadMacroFile(const std::filesystem::path& path);
// A macro file read for the device: every event the device form can take (MacroEventForDevice),
// and how many could not be read at all. readable is false when the file itself could not be
// read (missing, too large, no object): the macro then has no events.
struct MacroDeviceRead {
    bool readable = false;
    std::vector<MacroEvent> events;
    size_t unreadableEvents = 0;
};
MacroDeviceRead ReadMacroFileForDevice(const std::filesystem::path& path);
// Writes {"MacroName","Guid","Events","Version":64}, delays as decimal strings.
bool WriteMacroFile(const std::filesystem::path& path, const std::string& name,
                    const std::string& guid, const std::vector<MacroEvent>& events);

}  // namespace dravik
