/*
 * Runs the firmware version check and tracks the external updater's lifetime. OnVersionReport
 * compares the reported version with kFirmwareVersionRequired. A current version resumes and
 * confirms the link. An older one clears the confirmation, shows the overlay and asks the user:
 * declining quits, and accepting launches the updater unless one is already watched. Launch
 * suspends the link, starts the child process and polls it from a worker thread, which posts
 * OnUpdaterEnded back to the UI thread. The shared alive_ flag lets that posted task find out that
 * this object is gone.
 */
#include "update/FirmwareUpdate.h"

#include "hid/DeviceLink.h"
#include "platform/Process.h"
#include "platform/Trace.h"
#include "ui/Window.h"

namespace dravik {
namespace {

// The watch thread checks the child process this often; an updater running 3 s is polled about 30
// times.
constexpr uint32_t kWatchPollMs = 100;
// Upper bound on waiting for the watch thread to stop.
constexpr uint32_t kWatchStopBoundMs = 500;

}  // namespace

FirmwareUpdate::FirmwareUpdate(FirmwareUpdateHost host)
    : host_(std::move(host)), alive_(std::make_shared<bool>(true)) {}

FirmwareUpdate::~FirmwareUpdate() {
    *alive_ = false;
    StopWatch();
}

void FirmwareUpdate::OnVersionReport(int64_t version) {
    DeviceLink* link = host_.selectedLink ? host_.selectedLink() : nullptr;
    if (!link)
        return;  // no selected device: nothing to check
    if (version >= kFirmwareVersionRequired) {
        // The link the updater holds stays suspended, even when the report says its version is
        // current.
        if (link != suspended_)
            link->SetSuspended(false);
        if (host_.setLinkConfirmed)
            host_.setLinkConfirmed(true);
        return;
    }
    if (host_.setLinkConfirmed)
        host_.setLinkConfirmed(false);
    if (host_.showLinkOverlay)
        host_.showLinkOverlay();
    // A missing prompt counts as a decline.
    const bool accepted = host_.askUpdate && host_.askUpdate();
    if (!accepted) {
        platform::Trace("firmware update declined: the program ends");
        if (host_.quit)
            host_.quit();
        return;
    }
    // A non-null watch_ means an updater is already running, so a second report does not start
    // another.
    if (watch_) {
        platform::Trace("firmware updater already running");
        return;
    }
    Launch(link);
}

void FirmwareUpdate::Launch(DeviceLink* link) {
    // Every exchange with the device succeeds without I/O while the updater owns it.
    link->SetSuspended(true);
    suspended_ = link;
    const auto folder = host_.programFolder / "Update";
    const int pid =
        platform::StartChildProcess(folder / kUpdaterFileName, {"On", "the", "upgrade"}, folder);
    // On a failed start the suspension is undone, so the link is left as it was before Launch.
    if (pid < 0) {
        platform::Trace("firmware updater could not be started: %s",
                        (folder / kUpdaterFileName).c_str());
        link->SetSuspended(false);
        suspended_ = nullptr;
        if (host_.tellLaunchFailed)
            host_.tellLaunchFailed();
        return;
    }
    // The thread holds only a weak copy: a destroyed object makes lock() fail, and a destructor
    // under way leaves *a false.
    std::weak_ptr<bool> alive = alive_;
    watch_ = std::make_unique<platform::WorkerThread>("updater-watch");
    watch_->Start([this, pid, alive](platform::WorkerThread& self) {
        while (!platform::ChildProcessEnded(pid))
            if (self.SleepOrStop(kWatchPollMs))
                return;  // the program ends first; the updater goes on alone
        // OnUpdaterEnded changes state owned by the UI thread, so it runs there through a posted
        // task.
        ui::PostTask([this, alive] {
            if (auto a = alive.lock(); a && *a)
                OnUpdaterEnded();
        });
    });
}

void FirmwareUpdate::OnUpdaterEnded() {
    // Stops and drops the watch thread, so UpdaterRunning turns false and a later report can start
    // another updater.
    StopWatch();
    if (suspended_)
        suspended_->SetSuspended(false);
    suspended_ = nullptr;
    platform::Trace("firmware updater ended: the link is resumed");
}

void FirmwareUpdate::StopWatch() {
    if (!watch_)
        return;
    // Waits at most kWatchStopBoundMs for the thread before dropping it.
    watch_->Stop(kWatchStopBoundMs, "所有对象处于激发状态\n", "所有对象处于非激发状态，超时\n");
    watch_.reset();
}

}  // namespace dravik
