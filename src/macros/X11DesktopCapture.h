#pragma once
// Input capture of the whole X11 desktop: XInput2 raw key and button events on a connection of
// its own, read by a worker thread, so keys typed while another application has focus are seen.
// While a capture runs and our window is active, the same connection holds a keyboard grab so
// that captured keys reach no other application; the grab is dropped as soon as that no longer
// holds, and after an idle time-out (no input for 30 s) until the window is activated again.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "macros/HookRecords.h"

namespace dravik {

class X11DesktopCapture {
  public:
    // Called on the capture thread for every key (isKey, message, key record) and every button
    // (message, mouse record) of the desktop.
    struct Sink {
        std::function<void(uint32_t message, const HookKeyRecord&)> key;
        std::function<void(uint32_t message, const HookMouseRecord&)> button;
    };

    X11DesktopCapture(std::string displayName, Sink sink);
    ~X11DesktopCapture();  // stops
    X11DesktopCapture(const X11DesktopCapture&) = delete;
    X11DesktopCapture& operator=(const X11DesktopCapture&) = delete;

    // Opens the display and starts reading; false when there is no X server or no XInput2.
    bool Start();
    // Ends the grab and the thread (bounded, 1000 ms) and closes the connection.
    void Stop();
    bool Running() const;

    // Whether a capture runs while our window is active; the grab follows within one wake-up.
    void SetGrabWanted(bool wanted);
    bool GrabHeld() const { return grabHeld_.load(); }
    void SetIdleTimeoutMs(uint32_t ms) { idleTimeoutMs_.store(ms); }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::atomic<bool> grabHeld_{false};
    std::atomic<uint32_t> idleTimeoutMs_{30000};
};

}  // namespace dravik
