#pragma once
// CDeviceHook: the input capture of key capture and macro recording. While installed with a
// mode, every key and mouse button the sources see is sent (synchronously, on the UI thread) to
// the target window as the mode's registered message, with lParam pointing at the event record.
// Keys are swallowed (Caps, Num and Scroll Lock excepted); buttons pass on.
//
// Sources: our own windows (always; this is where the automation `key`/`button` actions
// arrive) and, on X11, the whole desktop (XInput2, with a keyboard grab held only while a
// capture runs and our window is active). On Wayland a normal client cannot see other
// applications' input: capture works in our own windows only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "macros/HookRecords.h"
#include "ui/Messages.h"

namespace dravik {

class X11DesktopCapture;

class CDeviceHook {
  public:
    // desktopDisplay: the X display whose whole desktop is captured; empty for none (headless,
    // Wayland). The desktop source starts with the first Install.
    explicit CDeviceHook(std::string desktopDisplay = {});
    ~CDeviceHook();  // uninstalls
    CDeviceHook(const CDeviceHook&) = delete;
    CDeviceHook& operator=(const CDeviceHook&) = delete;

    // 1 when the capture runs with the mode's messages sent to target; 0 when the keyboard
    // capture could not be set up (nothing is captured then).
    int Install(int mode, ui::HWND target, int keyboard, int library);
    void Uninstall();
    bool Installed() const { return mode_ != kCaptureNone; }
    int Mode() const { return mode_; }

    // Our window became active (true) or inactive, hidden or closed (false): the desktop grab
    // follows.
    void OnWindowActive(bool active);
    bool DesktopCaptureRunning() const;
    // False where only our own windows can be captured (Wayland, headless): the editors then
    // show the "capture_own_windows_only" note.
    bool SeesWholeDesktop() const { return !desktopDisplay_.empty(); }
    bool KeyboardGrabbed() const;
    X11DesktopCapture* Desktop() { return desktop_.get(); }

    // Entry points of the sources, on the UI thread. Return true when the event is swallowed.
    bool OnKey(uint32_t message, const HookKeyRecord& record);
    void OnButton(uint32_t message, const HookMouseRecord& record);

    // The editors' routines: the main window hands each hook message here (name is the
    // registered name), and the routine registered for it receives wParam and the record.
    using KeyRoutine = std::function<void(uint32_t message, const HookKeyRecord&)>;
    using ButtonRoutine = std::function<void(uint32_t message, const HookMouseRecord&)>;
    void SetKeyRoutine(const std::string& messageName, KeyRoutine routine);
    void SetButtonRoutine(const std::string& messageName, ButtonRoutine routine);
    // True when a routine took the message.
    bool Dispatch(const std::string& messageName, uint64_t wParam, int64_t lParam) const;

  private:
    bool TapOwnWindows(ui::HWND hwnd, uint32_t msg, uint64_t wParam, int64_t lParam);
    void UpdateGrab();

    struct Shared;
    std::shared_ptr<Shared> shared_;  // outlives queued desktop events
    std::string desktopDisplay_;
    std::unique_ptr<X11DesktopCapture> desktop_;
    int mode_ = kCaptureNone;
    ui::HWND target_ = 0;
    bool windowActive_ = false;
    uint32_t keyMessage_ = 0, mouseMessage_ = 0;
};

// The display of the desktop capture for this run: $DISPLAY when the program shows real windows
// through X11, else empty.
std::string DesktopCaptureDisplay(const std::string& backendName);

}  // namespace dravik
