#pragma once
// Hot-plug: what wakes the device scan when an HID interface may have arrived or left. The
// virtual bus raises the signal on every plug and unplug; on Linux the udev monitor raises it for
// every hidraw event, which udev sends once it has applied its rules (so the node is already
// accessible). The scan keeps a slow rescan as a safety net for anything neither reports.
#include <cstdint>
#include <memory>

#include "platform/Event.h"

namespace dravik::hidio {

// The process's one hot-plug signal (auto-reset: a burst of changes wakes one scan).
platform::Event& HotplugSignal();
void RaiseHotplug();

// Watches the kernel's hidraw arrivals and removals through libudev on a thread of its own
// that sleeps in poll() until udev sends something or Stop() is called.
class UdevMonitor {
  public:
    UdevMonitor();
    ~UdevMonitor();  // stops
    UdevMonitor(const UdevMonitor&) = delete;
    UdevMonitor& operator=(const UdevMonitor&) = delete;

    // False when udev's monitor cannot be opened (no netlink access, say): the scan then falls
    // back to its short period.
    bool Start();
    void Stop();
    bool Running() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace dravik::hidio
