#include "app/DeviceListing.h"

#include <string>
#include <vector>

#include "discovery/DeviceOption.h"
#include "discovery/DeviceTables.h"
#include "hidio/HidBackend.h"
#include "ui/ResourceManager.h"

namespace dravik {
namespace {

// The first command row of the supported-device table this interface answers to, as discovery
// claims it (the keyboard's cable row before its receiver row).
const DeviceEntry* CommandRowOf(const std::string& path, const hidio::HidCollectionInfo& info) {
    const PathIdentity id = ParseDevicePath(path);
    for (const DeviceEntry& row : SupportedDevices()) {
        if (row.role == kRoleCommand && row.vendorId == id.vendorId &&
            row.productId == id.productId && row.interfaceNumber == id.interfaceNumber &&
            row.collectionNumber == id.collectionNumber &&
            row.vendorId == info.attributes.vendorId &&
            row.productId == info.attributes.productId &&
            row.usagePage == info.collection.usagePage && row.usage == info.collection.usage)
            return &row;
    }
    return nullptr;
}

std::string KindNameOf(uint16_t kind) {
    for (const DeviceOptionRow& row : DeviceOptions())
        if (row.kind == CableKindOf(kind))
            return row.kindName;
    return "unknown";
}

// The device's name in English, as its tab's tooltip names it.
std::string DisplayNameOf(uint16_t kind) {
    const std::string key = CDeviceOptionUI::ImageSetOf(CableKindOf(kind), 0) + "_name_text";
    return ui::CResourceManager::GetInstance().GetText(key).value_or(key);
}

// "/dev/hidrawN" for a hidraw collection, the whole path for any other backend.
std::string NodeOf(const std::string& path) {
    const std::string marker = "#hidraw-";
    const size_t at = path.rfind(marker);
    if (at == std::string::npos)
        return path;
    const std::string rest = path.substr(at + marker.size());
    return "/dev/" + rest.substr(0, rest.find('-'));
}

}  // namespace

int PrintDeviceList(std::FILE* out) {
    ui::CResourceManager::GetInstance().LoadLanguage("lan_en.xml");
    bool enumerated = false;
    for (const auto& backend : hidio::ActiveHidBackends()) {
        std::vector<std::string> paths;
        if (!backend->Enumerate(paths))
            continue;
        enumerated = true;
        for (const std::string& path : paths) {
            hidio::OpenFlags probe;
            probe.write = false;
            probe.shareReadOnly = false;
            std::string error;
            auto handle = backend->Open(path, probe, &error);
            if (!handle)
                continue;  // not readable by this user: not listed (the udev rules grant it)
            const DeviceEntry* row = CommandRowOf(path, handle->Info());
            if (!row)
                continue;
            std::fprintf(
                out, "%s\t%s\t%s\tV%04x\t%s\n", KindNameOf(row->kind).c_str(),
                DisplayNameOf(row->kind).c_str(), IsReceiverKind(row->kind) ? "receiver" : "cable",
                static_cast<unsigned>(handle->Info().attributes.version), NodeOf(path).c_str());
        }
    }
    return enumerated ? 0 : 1;
}

}  // namespace dravik
