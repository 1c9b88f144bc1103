#pragma once
// The device-scan thread: it binds present HID interfaces that match the supported devices to
// free device-list entries and releases entries whose interface vanished, each time the hot-plug
// signal says something changed (udev's monitor, the virtual bus) and every few seconds as a
// safety net; every 100 ms only when udev cannot be watched. Each change is handed to the UI
// thread synchronously (arrival, removal); after its first complete pass it says so once.
#include <functional>

#include "discovery/DeviceTables.h"
#include "hid/HidDevice.h"
#include "platform/WorkerThread.h"

namespace dravik {

struct ScanSink {
    std::function<void(int row)> arrived;  // called after the entry was claimed
    std::function<void(int row)> removed;  // called after the entry was released
    std::function<void()> firstPassDone;
};

inline constexpr uint32_t kScanPeriodMs = 100;     // without a udev monitor
inline constexpr uint32_t kRescanPeriodMs = 5000;  // with one: the safety net

class DeviceScanner {
  public:
    DeviceScanner(DeviceList& list, ScanSink sink) : list_(list), sink_(std::move(sink)) {}

    // One pass: enumeration and claims (skipped while every entry is bound), then the liveness
    // check. False when the enumeration failed.
    bool Pass();
    // The thread body: a pass at start, on every hot-plug signal and at the rescan period,
    // until the stop event is set.
    void Run(platform::WorkerThread& self);

  private:
    void TryClaim(const std::string& path);
    // Enumerates and claims while an entry is free; false when the enumeration failed.
    bool ClaimPresent();
    // Releases the entries whose interface is gone; true when it released any.
    bool CheckLiveness();

    DeviceList& list_;
    ScanSink sink_;
    HidDevice probe_;  // the one interface object the scan uses for all of its work
    bool firstPassReported_ = false;
};

}  // namespace dravik
