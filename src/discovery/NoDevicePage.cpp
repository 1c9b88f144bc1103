#include "discovery/NoDevicePage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "discovery/DeviceTables.h"
#include "hidio/HidrawSysfs.h"
#include "ui/PaintManager.h"

namespace dravik {
namespace {

bool Supported(uint16_t vendor, uint16_t product) {
    for (const DeviceEntry& e : SupportedDevices())
        if (e.vendorId == vendor && e.productId == product)
            return true;
    return false;
}

// Opening is the only honest test: access() answers for the real user id and ignores ACLs that
// logind grants, while open() is what the program will do.
bool CanOpen(const std::filesystem::path& node) {
    int fd = ::open(node.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

}  // namespace

bool SupportedDeviceLacksAccess(const std::filesystem::path& sysRoot,
                                const std::filesystem::path& deviceDir) {
    auto nodes = hidio::ListHidrawNodes(sysRoot);
    if (!nodes)
        return false;
    for (int n : *nodes) {
        auto node = hidio::ReadHidrawNode(sysRoot, n);
        if (!node || !Supported(node->vendorId, node->productId))
            continue;
        if (!CanOpen(deviceDir / ("hidraw" + std::to_string(n))))
            return true;
    }
    return false;
}

void RefreshNoDevicePage(ui::CPaintManagerUI& manager) {
    ui::CControlUI* hint = manager.FindControl("nodevice_udev_layout");
    if (!hint)
        return;
    // DRAVIK_SYSFS_ROOT (a folder holding sys/ and dev/) lets the review script show the hint
    // on a machine without such a device.
    const char* root = std::getenv("DRAVIK_SYSFS_ROOT");
    if (root && *root == '/')
        hint->SetVisible(SupportedDeviceLacksAccess(root, std::filesystem::path(root) / "dev"));
    else
        hint->SetVisible(SupportedDeviceLacksAccess());
}

}  // namespace dravik
