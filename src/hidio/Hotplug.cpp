/*
 * Provides the process's hot-plug event and a udev watcher that sets it. Start opens a netlink
 * monitor filtered to the hidraw subsystem plus an eventfd, then runs State::Run on a thread that
 * polls both. Stop writes to the eventfd, joins the thread and releases the udev objects; the
 * destructor calls Stop.
 */
#include "hidio/Hotplug.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "platform/Trace.h"

namespace dravik::hidio {

platform::Event& HotplugSignal() {
    // Created on the first call; a function-local static makes that creation thread-safe.
    static platform::Event signal(platform::Event::Reset::Auto);
    return signal;
}

void RaiseHotplug() {
    HotplugSignal().Set();
}

struct UdevMonitor::State {
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    int stopFd = -1;
    std::thread thread;

    // Resets each member to its empty value, so Close can run twice (after a failed Start, then in
    // Stop) and a later Start begins afresh.
    void Close() {
        if (monitor)
            udev_monitor_unref(monitor);
        if (context)
            udev_unref(context);
        if (stopFd >= 0)
            ::close(stopFd);
        monitor = nullptr;
        context = nullptr;
        stopFd = -1;
    }

    void Run() {
        pollfd fds[2] = {{udev_monitor_get_fd(monitor), POLLIN, 0}, {stopFd, POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                // Any other poll error ends the thread. It stays joinable, so Running reports true
                // until Stop joins it. Any event on the eventfd, readiness or error, also ends the
                // loop.
                return;
            }
            if (fds[1].revents)
                return;
            if (fds[0].revents & POLLIN) {
                // Drain what is there; one signal wakes the scan for all of it.
                bool any = false;
                while (udev_device* d = udev_monitor_receive_device(monitor)) {
                    any = true;
                    udev_device_unref(d);
                }
                if (any)
                    RaiseHotplug();
            }
        }
    }
};

UdevMonitor::UdevMonitor() : state_(std::make_unique<State>()) {}

UdevMonitor::~UdevMonitor() {
    Stop();
}

bool UdevMonitor::Start() {
    if (Running())
        return true;
    State& s = *state_;
    s.context = udev_new();
    if (s.context)
        s.monitor = udev_monitor_new_from_netlink(s.context, "udev");
    s.stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (!s.monitor || s.stopFd < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(s.monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(s.monitor) < 0) {
        platform::Trace("udev monitor unavailable: the device scan polls instead\n");
        s.Close();
        return false;
    }
    // The lambda holds a reference into state_; the destructor's Stop joins the thread before
    // state_ is destroyed.
    s.thread = std::thread([&s] { s.Run(); });
    return true;
}

void UdevMonitor::Stop() {
    State& s = *state_;
    if (s.thread.joinable()) {
        const uint64_t one = 1;
        if (::write(s.stopFd, &one, sizeof one) < 0)
            platform::Trace("udev monitor: stop signal failed: %s\n", std::strerror(errno));
        // Joining before Close keeps the monitor and eventfd open for as long as the thread may
        // still poll them.
        s.thread.join();
    }
    s.Close();
}

bool UdevMonitor::Running() const {
    return state_->thread.joinable();
}

}  // namespace dravik::hidio
