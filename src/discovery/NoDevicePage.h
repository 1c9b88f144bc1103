#pragma once
// The "no device" page's hint about access: on Linux a device whose hidraw node the user may not
// open is plugged in yet never appears, and the page says so (the udev rules are missing).
#include <filesystem>

namespace dravik::ui {
class CPaintManagerUI;
}

namespace dravik {

// True when some hidraw node under sysRoot belongs to a supported device (vendor and product of
// the device table) and its node in deviceDir cannot be opened for reading and writing.
bool SupportedDeviceLacksAccess(const std::filesystem::path& sysRoot = "/",
                                const std::filesystem::path& deviceDir = "/dev");

// Shows the page's udev hint ("nodevice_udev_layout") exactly when SupportedDeviceLacksAccess.
void RefreshNoDevicePage(ui::CPaintManagerUI& manager);

}  // namespace dravik
