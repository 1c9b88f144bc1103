#pragma once
// The components whose installed versions the settings window lists: one row per device tab
// position and one for the program itself, and the installed program version kept in the
// settings store.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dravik {

class DeviceDiscovery;
namespace platform {
class SettingsStore;
}

struct VersionEntry {
    uint32_t format = 0;     // 0: the program's row; any other value: a device row
    std::string identifier;  // "ALL" names the program's row
    std::string rowName;     // shown in the list
    std::string fixedText;   // the program row's version text
    uint32_t number = 0;     // the version number; 0 keeps the row out of the list
};

// The four rows in table order: "MS", "KB", "T61" (device rows) and "AP" (the program).
const std::vector<VersionEntry>& VersionTable();

// Rows filled for the settings window: tab k (in tab order, k below the table's length) gives
// row k the firmware version of its device's wired interface while its link is open (0 when
// closed); the last row gets the installed program version and its text. Only rows with a
// version other than 0 are returned, in table order.
std::vector<VersionEntry> BuildVersionList(const DeviceDiscovery& discovery, uint32_t appNumber,
                                           const std::string& appText);

// The name and version text a row shows: "AP" for the "ALL" row (any case), else the row name;
// "V%04x" of the number for device rows, the fixed text for the program's row.
std::string RowDisplayName(const VersionEntry& e);
std::string RowVersionText(const VersionEntry& e);

// Where the installed program version lives: "DisplayVersion" under the product key.
inline constexpr const char* kDisplayVersionName = "DisplayVersion";
// "1.2.6" gives 126: the dots removed, the leading decimal digits read (at most nine); 0 when
// the text does not start with a digit.
uint32_t ParseDisplayVersion(const std::string& text);
// Writes the running build's version as "DisplayVersion" when it is missing, not a string or
// different (the product key is created when missing). False when the store cannot be written.
bool RecordInstalledVersion(platform::SettingsStore& store, const std::string& buildVersion);
// The stored version text, if any (a value of another type reads as absent).
std::optional<std::string> InstalledVersionText(const platform::SettingsStore& store);

}  // namespace dravik
