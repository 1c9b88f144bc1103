/*
 * Captures keys and mouse buttons for the editors and forwards each one synchronously to a target
 * window as a registered message whose lParam points at the record. Input comes from an input tap
 * on the program's own windows and, when an X display is given and keyboard capture is requested,
 * from an X11 desktop source whose events are posted to the UI thread. The main window then passes
 * the message back to Dispatch, which calls the routine registered under that message name.
 * Dispatch accepts the record only while OnKey or OnButton is in the middle of sending it. The
 * Shared block outlives queued desktop tasks so that they can see whether the hook still exists.
 */
#include "macros/DeviceHook.h"

#include <cstdlib>
#include <map>

#include "macros/ScanCodeMap.h"
#include "macros/X11DesktopCapture.h"
#include "platform/Clock.h"
#include "platform/RegisteredMessages.h"
#include "platform/Trace.h"
#include "ui/Window.h"

namespace dravik {

namespace {
bool IsLockKey(uint32_t vk) {
    return vk == 0x14 || vk == 0x90 || vk == 0x91;  // Caps, Num, Scroll Lock
}
bool IsKeyMessage(uint32_t msg) {
    return msg == kMsgKeyDown || msg == kMsgKeyUp || msg == kMsgSysKeyDown || msg == kMsgSysKeyUp;
}
// The automation driver's buttons carry no position (-1, -1); the display's carry one.
constexpr int64_t kNoPosition = ui::MakeLParam(-1, -1);
}  // namespace

// What queued desktop events and the input tap reach: the hook while it lives (UI thread only).
struct CDeviceHook::Shared {
    // Set to null in the destructor, so desktop tasks still queued find no hook and do nothing.
    CDeviceHook* hook = nullptr;
    std::map<std::string, KeyRoutine> keyRoutines;
    std::map<std::string, ButtonRoutine> buttonRoutines;
    // Non-null only during the SendMessage in OnKey; Dispatch compares lParam with it.
    const HookKeyRecord* sendingKey = nullptr;
    // Non-null only during the SendMessage in OnButton.
    const HookMouseRecord* sendingButton = nullptr;
};

CDeviceHook::CDeviceHook(std::string desktopDisplay)
    : shared_(std::make_shared<Shared>()), desktopDisplay_(std::move(desktopDisplay)) {
    shared_->hook = this;
    // The tap calls back into this object, so the destructor clears it.
    ui::SetInputTap([this](ui::HWND h, uint32_t m, uint64_t w, int64_t l) {
        return TapOwnWindows(h, m, w, l);
    });
}

CDeviceHook::~CDeviceHook() {
    Uninstall();
    ui::SetInputTap({});
    shared_->hook = nullptr;
    desktop_.reset();
}

int CDeviceHook::Install(int mode, ui::HWND target, int keyboard, int library) {
    if (keyMessage_)
        keyMessage_ = 0;  // the previous keyboard capture ends here
    mouseMessage_ = 0;
    // The desktop source is created only when keyboard capture is asked for, a display is set and
    // no source is already running; a running source is reused by later Installs.
    if (keyboard && !desktopDisplay_.empty() && !DesktopCaptureRunning()) {
        std::weak_ptr<Shared> weak = shared_;
        X11DesktopCapture::Sink sink;
        // The record is copied into the task, so the source's own storage need not outlive the
        // call, and the weak pointer stops a task from reaching a destroyed hook.
        sink.key = [weak](uint32_t message, const HookKeyRecord& r) {
            ui::PostTask([weak, message, r] {
                if (auto s = weak.lock(); s && s->hook)
                    s->hook->OnKey(message, r);
            });
        };
        sink.button = [weak](uint32_t message, const HookMouseRecord& r) {
            ui::PostTask([weak, message, r] {
                if (auto s = weak.lock(); s && s->hook)
                    s->hook->OnButton(message, r);
            });
        };
        desktop_ = std::make_unique<X11DesktopCapture>(desktopDisplay_, std::move(sink));
        // If the source cannot start, it is dropped and only the own-window tap reports input.
        if (!desktop_->Start()) {
            platform::Trace("desktop capture unavailable on %s; own windows only\n",
                            desktopDisplay_.c_str());
            desktop_.reset();
        }
    }
    if (keyboard)
        keyMessage_ = platform::RegisterMessage(KeyboardMessageName(mode));
    // The button message is registered only for modes that name one, so other modes send no button
    // events.
    if (library && !MouseMessageName(mode).empty())
        mouseMessage_ = platform::RegisterMessage(MouseMessageName(mode));
    mode_ = mode;
    target_ = target;
    // Must run after mode_ is set, because the grab depends on Installed().
    UpdateGrab();
    return 1;
}

void CDeviceHook::Uninstall() {
    mode_ = kCaptureNone;
    keyMessage_ = mouseMessage_ = 0;
    target_ = 0;
    if (desktop_)
        desktop_->Stop();  // ends the grab; no desktop input is read without a capture
    desktop_.reset();
}

void CDeviceHook::OnWindowActive(bool active) {
    windowActive_ = active;
    UpdateGrab();
}

bool CDeviceHook::DesktopCaptureRunning() const {
    return desktop_ && desktop_->Running();
}

bool CDeviceHook::KeyboardGrabbed() const {
    return desktop_ && desktop_->GrabHeld();
}

void CDeviceHook::UpdateGrab() {
    // The grab is held only while installed with keyboard capture and while our window is active.
    if (desktop_)
        desktop_->SetGrabWanted(Installed() && keyMessage_ != 0 && windowActive_);
}

bool CDeviceHook::OnKey(uint32_t message, const HookKeyRecord& record) {
    if (!Installed() || !keyMessage_)
        return false;
    shared_->sendingKey = &record;
    ui::SendMessage(target_, keyMessage_, message, reinterpret_cast<int64_t>(&record));
    shared_->sendingKey = nullptr;
    // Lock keys are reported but not swallowed, so their state still changes.
    return !IsLockKey(record.vkCode);
}

void CDeviceHook::OnButton(uint32_t message, const HookMouseRecord& record) {
    if (!Installed() || !mouseMessage_)
        return;
    shared_->sendingButton = &record;
    ui::SendMessage(target_, mouseMessage_, message, reinterpret_cast<int64_t>(&record));
    shared_->sendingButton = nullptr;
}

bool CDeviceHook::TapOwnWindows(ui::HWND hwnd, uint32_t msg, uint64_t wParam, int64_t lParam) {
    if (!Installed() || !keyMessage_)
        return false;
    // Character messages produce no record and are swallowed or passed like the key that caused
    // them.
    if (msg == 0x102 || msg == 0x103)  // characters of swallowed keys
        return !IsLockKey(static_cast<uint32_t>(wParam));
    if (IsKeyMessage(msg)) {
        const uint32_t vk = static_cast<uint32_t>(wParam);
        // Keys from the display also reach the desktop source, which reports them; the
        // automation driver's keys (lParam 0) reach only our windows.
        if (DesktopCaptureRunning() && lParam != 0)
            return !IsLockKey(vk);
        HookKeyRecord r;
        r.vkCode = vk;
        // A virtual key with no scan code is sent with the record's default scan code and flags.
        if (const auto scan = ScanFromVirtualKey(vk)) {
            r.scanCode = *scan & 0xFF;
            r.flags = (*scan & kScanExtended) ? kKeyFlagExtended : 0;
        }
        r.time = static_cast<uint32_t>(platform::NowMs());
        return OnKey(msg, r);
    }
    // Mouse buttons are reported and pass on (the user still clicks our buttons).
    if (DesktopCaptureRunning() && lParam != kNoPosition)
        return false;
    HookMouseRecord r;
    const ui::CWindowWnd* w = ui::WindowFromHandle(hwnd);
    const ui::Rect rect = w ? w->GetWindowRect() : ui::Rect{};
    // Window origin plus the message's coordinates; for example, a left edge of 100 and x 20 give
    // 120.
    r.x = rect.left + ui::LParamX(lParam);
    r.y = rect.top + ui::LParamY(lParam);
    r.time = static_cast<uint32_t>(platform::NowMs());
    if (msg == kMsgXButtonDown || msg == kMsgXButtonUp)
        r.mouseData = static_cast<uint32_t>((wParam >> 16) & 0xFFFF) << 16;
    OnButton(msg, r);
    return false;
}

void CDeviceHook::SetKeyRoutine(const std::string& messageName, KeyRoutine routine) {
    shared_->keyRoutines[messageName] = std::move(routine);
}

void CDeviceHook::SetButtonRoutine(const std::string& messageName, ButtonRoutine routine) {
    shared_->buttonRoutines[messageName] = std::move(routine);
}

bool CDeviceHook::Dispatch(const std::string& messageName, uint64_t wParam, int64_t lParam) const {
    // Only the record being sent right now is read: a hook message from anywhere else (another
    // program, a script) carries no record this process can trust.
    const auto* key = reinterpret_cast<const HookKeyRecord*>(lParam);
    const auto* button = reinterpret_cast<const HookMouseRecord*>(lParam);
    if (key && key == shared_->sendingKey) {
        auto it = shared_->keyRoutines.find(messageName);
        // No routine, or an empty one, for this name leaves the message to its other handlers.
        if (it == shared_->keyRoutines.end() || !it->second)
            return false;
        it->second(static_cast<uint32_t>(wParam), *key);
        return true;
    }
    if (button && button == shared_->sendingButton) {
        auto it = shared_->buttonRoutines.find(messageName);
        if (it == shared_->buttonRoutines.end() || !it->second)
            return false;
        it->second(static_cast<uint32_t>(wParam), *button);
        return true;
    }
    return false;
}

// Gives a display only for the "sdl" backend, a non-empty $DISPLAY and SDL_VIDEODRIVER either
// unset or "x11".
std::string DesktopCaptureDisplay(const std::string& backendName) {
    if (backendName != "sdl")
        return {};
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!display || !*display || (driver && std::string(driver) != "x11"))
        return {};
    return display;
}

}  // namespace dravik
