#pragma once
// The settings window's files: "updatetime.config" in the per-user product folder (the date the
// version list was first shown) and the folder for downloaded update packages in the user's own
// cache folder.
#include <ctime>
#include <filesystem>
#include <string>

namespace dravik {

// "%d-%d-%d" (year, month, day) without leading zeros.
std::string FormatUpdateDate(const std::tm& local);

// Reads "updatelasttime" -> "value" of the file. A stored date is kept when it is a string of
// the form year-month-day with a sane range; otherwise (missing, null, another type, broken
// file) today's date is written over the file and returned.
std::string ReadOrWriteUpdateDate(const std::filesystem::path& file, const std::tm& today);

// $XDG_DATA_HOME/Dravik/updatetime.config.
std::filesystem::path UpdateTimeFile();

// $XDG_CACHE_HOME/Dravik/UpdateData (default ~/.cache), created with mode 0700; empty when it
// cannot be created.
std::filesystem::path UpdateDataFolder();

}  // namespace dravik
