#include "discovery/DeviceScan.h"

#include "hidio/Hotplug.h"
#include "platform/Trace.h"

namespace dravik {

void DeviceScanner::TryClaim(const std::string& path) {
    const PathIdentity id = ParseDevicePath(path);
    bool tableMatch = false;
    for (const auto& row : SupportedDevices())
        if (row.vendorId == id.vendorId && row.productId == id.productId &&
            row.collectionNumber == id.collectionNumber &&
            row.interfaceNumber == id.interfaceNumber)
            tableMatch = true;
    // One interface binds one entry: a bound path is not offered to a second entry that shares
    // its interface values (the keyboard's cable and receiver rows do).
    if (!tableMatch || !list_.HasUnboundCandidate(id) || list_.PathBound(path))
        return;
    if (!probe_.Open(path, true, false, true, false))
        return;  // tried again on the next pass
    DeviceEntry found;
    found.vendorId = probe_.Attributes().vendorId;
    found.productId = probe_.Attributes().productId;
    found.collectionNumber = id.collectionNumber;
    found.interfaceNumber = id.interfaceNumber;
    found.usagePage = probe_.Caps().usagePage;
    found.usage = probe_.Caps().usage;
    probe_.Close();
    for (const auto& row : SupportedDevices()) {
        if (!row.SameInterface(found))
            continue;
        int claimed = list_.Claim(row, path);
        if (claimed >= 0 && sink_.arrived)
            sink_.arrived(claimed);
        break;
    }
}

bool DeviceScanner::CheckLiveness() {
    bool released = false;
    for (const auto& [row, path] : list_.BoundPaths()) {
        if (probe_.Open(path, false, false, false, false)) {
            probe_.Close();
            continue;
        }
        list_.Release(static_cast<size_t>(row));
        released = true;
        if (sink_.removed)
            sink_.removed(row);
    }
    return released;
}

bool DeviceScanner::ClaimPresent() {
    if (!list_.AnyUnbound())
        return true;
    if (!probe_.Enumerate())
        return false;
    while (const char* p = probe_.NextPath()) {
        std::string path = p;
        TryClaim(path);
    }
    probe_.FreePathList();
    if (!firstPassReported_) {
        firstPassReported_ = true;
        if (sink_.firstPassDone)
            sink_.firstPassDone();
    }
    return true;
}

bool DeviceScanner::Pass() {
    if (!ClaimPresent())
        return false;
    // An entry released now may be taken by an interface that waited for it (a second identical
    // device): with passes only on hot-plug events, the next pass may be seconds away.
    if (CheckLiveness() && !ClaimPresent())
        return false;
    return true;
}

void DeviceScanner::Run(platform::WorkerThread& self) {
    // The stop event was reset when the thread was started. An idle program sleeps here until
    // the kernel (through udev) or the virtual bus reports a change, or the rescan is due.
    hidio::UdevMonitor monitor;
    const uint32_t period = monitor.Start() ? kRescanPeriodMs : kScanPeriodMs;
    uint32_t wait = 1;
    while (platform::WaitAny({&self.StopEvent(), &hidio::HotplugSignal()}, wait) != 0) {
        if (!Pass())
            return;  // enumeration failed: no further hot-plug for this run
        wait = period;
    }
    platform::Trace("抓取设备线程设定退出");
}

}  // namespace dravik
