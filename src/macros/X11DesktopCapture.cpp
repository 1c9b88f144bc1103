/*
 * Runs a worker thread that turns XInput2 raw key and button events seen on the root window into
 * hook records for the sink, and holds or drops a keyboard grab on a second connection. Start
 * opens both connections and an eventfd before starting the thread. Each pass of the loop drains
 * both event queues, applies the idle expiry, makes the grab follow grabWanted, then polls the two
 * sockets and the eventfd. Other threads touch only atomics and the eventfd; Stop ends the thread,
 * then closes the connections and the eventfd.
 */
#include "macros/X11DesktopCapture.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

#include "macros/ScanCodeMap.h"
#include "platform/Clock.h"
#include "platform/Trace.h"
#include "platform/WorkerThread.h"
#include "ui/X11Guard.h"

namespace dravik {

// State shared by the caller's thread and the worker: Start fills the connections and wakeFd
// before the worker starts, Stop clears them after asking it to end, and the flags are atomics.
struct X11DesktopCapture::Impl {
    std::string displayName;
    Sink sink;
    Display* dpy = nullptr;
    // The grab is held on a second connection: the X server does not send raw events to the
    // client holding a core grab, but it does send them to every other client.
    Display* grabDpy = nullptr;
    int xiOpcode = 0;
    // An eventfd that Wake bumps so the worker's poll returns before its 200 ms period runs out;
    // -1 when there is none.
    int wakeFd = -1;
    std::atomic<bool> grabWanted{false};
    std::atomic<bool> rearm{false};  // a new wish for the grab clears an idle expiry
    platform::WorkerThread thread{"x11 capture"};

    void Wake() const {
        if (wakeFd >= 0) {
            const uint64_t one = 1;
            // The result is ignored: the eventfd is non-blocking, and poll only needs its counter
            // to be non-zero.
            [[maybe_unused]] ssize_t n = write(wakeFd, &one, sizeof one);
        }
    }
};

X11DesktopCapture::X11DesktopCapture(std::string displayName, Sink sink)
    : impl_(std::make_unique<Impl>()) {
    impl_->displayName = std::move(displayName);
    impl_->sink = std::move(sink);
}

X11DesktopCapture::~X11DesktopCapture() {
    Stop();
}

bool X11DesktopCapture::Running() const {
    return impl_->thread.Running();
}

void X11DesktopCapture::SetGrabWanted(bool wanted) {
    // Rearm is set only on a false-to-true change, so repeated true calls after an idle expiry
    // keep the grab off until the wish is dropped and made again.
    if (wanted && !impl_->grabWanted.load())
        impl_->rearm.store(true);
    impl_->grabWanted.store(wanted);
    impl_->Wake();
}

bool X11DesktopCapture::Start() {
    if (Running())
        return true;
    Impl& s = *impl_;
    // An empty name passes nullptr, so Xlib takes the display from the DISPLAY environment
    // variable.
    s.dpy = XOpenDisplay(s.displayName.empty() ? nullptr : s.displayName.c_str());
    if (!s.dpy)
        return false;
    // Asks for XInput 2.2; either failing check closes the connection and leaves nothing open.
    int event = 0, error = 0, major = 2, minor = 2;
    if (!XQueryExtension(s.dpy, "XInputExtension", &s.xiOpcode, &event, &error) ||
        XIQueryVersion(s.dpy, &major, &minor) != Success) {
        platform::Trace("XInput2 missing; desktop capture off\n");
        XCloseDisplay(s.dpy);
        s.dpy = nullptr;
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    // Raw events of every master device, selected on the root window, arrive whatever window has
    // focus.
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(s.dpy, DefaultRootWindow(s.dpy), &mask, 1);
    // Makes the selection take effect in the server before the thread begins reading.
    XSync(s.dpy, False);
    // May be null; the loop then never grabs and only captures.
    s.grabDpy = XOpenDisplay(s.displayName.empty() ? nullptr : s.displayName.c_str());
    s.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);

    // Raw pointers are captured: impl_ and the atomic members outlive the thread because Stop,
    // also run by the destructor, ends it first.
    Impl* self = impl_.get();
    std::atomic<bool>* held = &grabHeld_;
    std::atomic<uint32_t>* idle = &idleTimeoutMs_;
    return s.thread.Start([self, held, idle](platform::WorkerThread& worker) {
        Display* dpy = self->dpy;
        Display* grabDpy = self->grabDpy;
        // These two connections are this thread's alone (they name none of our windows); the
        // guard keeps a lost server from ending the program here and reports other users.
        ui::x11::InstallErrorHandlers();
        ui::x11::GuardConnection(dpy);
        ui::x11::GuardConnection(grabDpy);
        const Window root = DefaultRootWindow(dpy);
        // Time of the last raw event, grab or rearm, against which the idle timeout is measured;
        // expired blocks regrabbing until the next rearm.
        uint64_t lastInput = platform::NowMs();
        bool expired = false;
        auto ungrab = [&] {
            if (held->load()) {
                XUngrabKeyboard(grabDpy, CurrentTime);
                XSync(grabDpy, False);  // done in the server before anyone is told
                held->store(false);
            }
        };
        while (!worker.StopRequested() && !ui::x11::DisplayLost()) {
            // The grab sends core key events here; reading them keeps this queue from growing and
            // its socket from waking poll again and again.
            while (grabDpy && XPending(grabDpy) > 0) {
                XEvent ev;
                XNextEvent(grabDpy, &ev);  // the core key events the grab brings: swallowed
            }
            while (XPending(dpy) > 0) {
                XEvent ev;
                XNextEvent(dpy, &ev);
                XGenericEventCookie* cookie = &ev.xcookie;
                // Skips anything that is not an XI2 event or whose data could not be fetched, so
                // XFreeEventData is called only for fetched cookies.
                if (cookie->type != GenericEvent || cookie->extension != self->xiOpcode ||
                    !XGetEventData(dpy, cookie))
                    continue;
                const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
                const uint32_t time = static_cast<uint32_t>(raw->time);
                // Every raw key or button event counts as input for the timeout, wheel events
                // included.
                lastInput = platform::NowMs();
                if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
                    // The X key code minus 8 is the evdev code. Example: Up is X 111, evdev 103,
                    // scan 0x148, giving scanCode 0x48 with the extended flag. Keys the table
                    // lacks are dropped.
                    if (const auto scan = ScanFromXKeycode(static_cast<uint32_t>(raw->detail))) {
                        HookKeyRecord r;
                        r.scanCode = *scan & 0xFF;
                        r.flags = (*scan & kScanExtended) ? kKeyFlagExtended : 0;
                        r.vkCode = VirtualKeyFromScan(*scan);
                        r.time = time;
                        if (self->sink.key)
                            self->sink.key(
                                cookie->evtype == XI_RawKeyPress ? kMsgKeyDown : kMsgKeyUp, r);
                    }
                } else {
                    const bool down = cookie->evtype == XI_RawButtonPress;
                    HookMouseRecord r;
                    r.time = time;
                    uint32_t message = 0;
                    // X buttons 1 left, 2 middle, 3 right, 8 back, 9 forward; buttons 4 to 7 give
                    // no message and reach no sink.
                    switch (raw->detail) {
                        case 1:
                            message = down ? kMsgLButtonDown : kMsgLButtonUp;
                            break;
                        case 2:
                            message = down ? kMsgMButtonDown : kMsgMButtonUp;
                            break;
                        case 3:
                            message = down ? kMsgRButtonDown : kMsgRButtonUp;
                            break;
                        case 8:
                        case 9:
                            message = down ? kMsgXButtonDown : kMsgXButtonUp;
                            // Tells back from forward in the high 16 bits of mouseData.
                            r.mouseData = (raw->detail == 8 ? kXButtonBack : kXButtonForward) << 16;
                            break;
                        default:
                            break;  // wheel and tilt
                    }
                    if (message) {
                        Window rootRet, child;
                        int wx, wy;
                        unsigned int mods;
                        // The position is where the pointer is when the event is read, not where
                        // it was at the event's time.
                        XQueryPointer(dpy, root, &rootRet, &child, &r.x, &r.y, &wx, &wy, &mods);
                        if (self->sink.button)
                            self->sink.button(message, r);
                    }
                }
                XFreeEventData(dpy, cookie);
            }

            // The grab follows the wish, but never outlives 30 s without input.
            if (self->rearm.exchange(false)) {
                expired = false;
                lastInput = platform::NowMs();
            }
            const uint64_t now = platform::NowMs();
            const uint32_t timeout = idle->load();
            // Example: with timeout 30000 and the last input 30 s ago, the grab is released and
            // marked expired.
            if (held->load() && now - lastInput >= timeout) {
                ungrab();
                expired = true;
                platform::Trace("keyboard grab ended after %u ms without input\n", timeout);
            }
            const bool want = self->grabWanted.load() && !expired;
            // A failed grab, as when another client holds one, is retried on a later pass, at most
            // 200 ms later.
            if (want && !held->load() && grabDpy) {
                if (XGrabKeyboard(grabDpy, root, False, GrabModeAsync, GrabModeAsync,
                                  CurrentTime) == GrabSuccess) {
                    held->store(true);
                    lastInput = now;
                }
            } else if (!want) {
                ungrab();
            }

            pollfd fds[3] = {{ConnectionNumber(dpy), POLLIN, 0},
                             {self->wakeFd, POLLIN, 0},
                             {grabDpy ? ConnectionNumber(grabDpy) : -1, POLLIN, 0}};
            int wait = 200;  // also the retry period of a grab another client holds
            // Shortens the wait to end at the expiry moment: timeout 30000 with 29950 ms elapsed
            // gives 50 ms; past the timeout it is 0, raised to 1 below.
            if (held->load())
                wait = static_cast<int>(std::min<uint64_t>(
                    wait, timeout - std::min<uint64_t>(timeout, now - lastInput)));
            // Xlib may already hold events read from a socket, which poll cannot see, so the
            // thread polls only when both queues are empty.
            if (XPending(dpy) == 0 && (!grabDpy || XPending(grabDpy) == 0))
                poll(fds, 3, std::max(wait, 1));
            uint64_t drained;
            // Drains the eventfd so the next poll can block again; the non-blocking read ends the
            // loop once it is empty.
            while (read(self->wakeFd, &drained, sizeof drained) > 0) {
            }
        }
        // The grab is released and the connections leave the guard here; closing them is left to
        // Stop.
        ungrab();
        ui::x11::ForgetConnection(dpy);
        ui::x11::ForgetConnection(grabDpy);
    });
}

void X11DesktopCapture::Stop() {
    Impl& s = *impl_;
    if (s.thread.Running()) {
        // Cleared first so the worker does not take the grab again before it sees the stop event.
        s.grabWanted.store(false);
        s.thread.StopEvent().Set();
        s.Wake();  // the poll returns at once and the loop sees the stop event
        s.thread.Stop(1000);
    }
    // Closed after the thread is asked to stop, because the worker uses both connections.
    for (Display** d : {&s.dpy, &s.grabDpy}) {
        if (*d)
            XCloseDisplay(*d);
        *d = nullptr;
    }
    if (s.wakeFd >= 0) {
        close(s.wakeFd);
        s.wakeFd = -1;
    }
    // Closing grabDpy ends any grab the server still kept for it, so the flag is cleared whatever
    // the worker's last state was.
    grabHeld_.store(false);
}

}  // namespace dravik
