/*
 * Builds the rows the settings window shows from a fixed four-entry table: positions 0 to 2 are
 * device rows and the last is the program row. Each device row is filled from the device tab at
 * the same position. The helpers format a row's name and version text. The program's installed
 * version is read from and written to the settings store under the product key.
 */
#include "update/VersionTable.h"

#include <strings.h>

#include <cctype>

#include "devices/OrvaneUSBDevice.h"
#include "discovery/DeviceDiscovery.h"
#include "discovery/DeviceOption.h"
#include "platform/SettingsStore.h"

namespace dravik {

const std::vector<VersionEntry>& VersionTable() {
    // The device rows' identifiers name the firmware packages the updater knows.
    static const std::vector<VersionEntry> table = {
        {1, "DRAVIK-MS-FW", "MS", "", 0},
        {1, "DRAVIK-KB-FW", "KB", "", 0},
        {2, "DRAVIK-T61-FW", "T61", "", 0},
        {0, "ALL", "AP", "V0100", 0},
    };
    return table;
}

std::vector<VersionEntry> BuildVersionList(const DeviceDiscovery& discovery, uint32_t appNumber,
                                           const std::string& appText) {
    // A copy, so filling numbers never alters the shared table.
    std::vector<VersionEntry> rows = VersionTable();
    const int tabs = discovery.TabCount();
    // The loop stops at the shorter of the tab count and the table length. With four or more tabs,
    // tab 3 writes the program row, and that value is then overwritten below.
    for (int k = 0; k < tabs && k < static_cast<int>(rows.size()); ++k) {
        CDeviceOptionUI* tab = discovery.TabAt(k);
        COrvaneUSBDevice* device = tab ? tab->GetDevice() : nullptr;
        rows[static_cast<size_t>(k)].number =
            device && device->Link().IsOpen() ? device->Link().Wired().Attributes().version : 0;
    }
    // An appNumber of 0 drops the program row from the result.
    rows.back().number = appNumber;
    // With empty appText the program row keeps the table's own text.
    if (!appText.empty())
        rows.back().fixedText = appText;
    std::vector<VersionEntry> shown;
    for (const auto& r : rows)
        if (r.number != 0)
            shown.push_back(r);
    return shown;
}

std::string RowDisplayName(const VersionEntry& e) {
    // The identifier match ignores case, so "all" and "All" also show as "AP".
    return strcasecmp(e.identifier.c_str(), "ALL") == 0 ? "AP" : e.rowName;
}

std::string RowVersionText(const VersionEntry& e) {
    if (e.format == 0)
        return e.fixedText;
    char text[16];
    // Only the low 16 bits are shown, in hex padded to four digits: 0x123 gives "V0123", and
    // 0x12345 gives "V2345".
    std::snprintf(text, sizeof text, "V%04x", e.number & 0xFFFF);
    return text;
}

uint32_t ParseDisplayVersion(const std::string& text) {
    uint32_t value = 0;
    int digits = 0;
    for (char c : text) {
        // Dots are skipped wherever they appear: "1.2.6" gives 126, and "12a3" stops at 'a' and
        // gives 12.
        if (c == '.')
            continue;
        // Nine digits at most keep the value below 10^9, which fits in uint32_t.
        if (!std::isdigit(static_cast<unsigned char>(c)) || digits == 9)
            break;
        value = value * 10 + static_cast<uint32_t>(c - '0');
        ++digits;
    }
    return value;
}

std::optional<std::string> InstalledVersionText(const platform::SettingsStore& store) {
    auto text = store.GetString(platform::ProductKeyPath(), kDisplayVersionName);
    // Text over 64 characters is treated as if no value were stored.
    if (text && text->size() > 64)
        return std::nullopt;  // not a version someone wrote for us
    return text;
}

bool RecordInstalledVersion(platform::SettingsStore& store, const std::string& buildVersion) {
    const std::string key = platform::ProductKeyPath();
    // A missing value compares unequal to any string, so it always leads to a write; an equal
    // value returns true without touching the store.
    if (InstalledVersionText(store) == buildVersion)
        return true;
    // The result of CreateKey is not checked; the result of SetString alone decides the return
    // value.
    store.CreateKey(key);
    return store.SetString(key, kDisplayVersionName, buildVersion);
}

}  // namespace dravik
