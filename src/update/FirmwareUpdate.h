#pragma once
// The firmware check of the main window (message 0xD04): a selected device reporting firmware
// older than 0x126 is offered the external updater. Accepting starts it from the "Update" folder
// beside the program with the device's command link suspended until the updater ends; declining
// ends the program through its orderly quit. A failed start resumes the link and says so.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/WorkerThread.h"

namespace dravik {

class DeviceLink;

inline constexpr uint32_t kMsgFirmwareVersion = 0xD04;
inline constexpr int64_t kFirmwareVersionRequired = 0x126;
// The updater beside the program: Update/<kUpdaterFileName>.
inline constexpr const char* kUpdaterFileName = "dravik-fw-updater";

// What the check needs from the main window.
struct FirmwareUpdateHost {
    // The selected device's command link; nullptr when no device is selected.
    std::function<DeviceLink*()> selectedLink;
    // The device-link-confirmed flag of discovery.
    std::function<void(bool)> setLinkConfirmed;
    // Shows the "no device link" overlay over the pages.
    std::function<void()> showLinkOverlay;
    // The update prompt; true when the user accepts.
    std::function<bool()> askUpdate;
    // Tells the user the updater could not be started.
    std::function<void()> tellLaunchFailed;
    // Ends the program the orderly way (as the tray menu's exit does).
    std::function<void()> quit;
    // The program folder (the updater is in its "Update" folder).
    std::filesystem::path programFolder;
};

class FirmwareUpdate {
  public:
    explicit FirmwareUpdate(FirmwareUpdateHost host);
    ~FirmwareUpdate();  // stops the updater watch (the updater itself goes on)
    FirmwareUpdate(const FirmwareUpdate&) = delete;
    FirmwareUpdate& operator=(const FirmwareUpdate&) = delete;

    // Message 0xD04; lParam is the selected device's firmware version.
    void OnVersionReport(int64_t version);

    // The link suspended for the running updater, nullptr when none.
    DeviceLink* SuspendedLink() const { return suspended_; }
    bool UpdaterRunning() const { return watch_ != nullptr; }

  private:
    void Launch(DeviceLink* link);
    void OnUpdaterEnded();
    void StopWatch();

    FirmwareUpdateHost host_;
    DeviceLink* suspended_ = nullptr;
    std::unique_ptr<platform::WorkerThread> watch_;
    // Cleared when this object goes, so a queued "updater ended" task does nothing.
    std::shared_ptr<bool> alive_;
};

}  // namespace dravik
