#include "ui/X11Guard.h"

#include <X11/Xlib.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/Trace.h"

namespace dravik::ui::x11 {
namespace {

struct Guarded {
    Display* display;
    pthread_t owner;
};

std::mutex& GuardMutex() {
    static auto* m = new std::mutex;  // used by handlers until the very end
    return *m;
}
std::vector<Guarded>& GuardedList() {
    static auto* list = new std::vector<Guarded>;
    return *list;
}

std::atomic<bool> installed{false};
std::atomic<bool> lost{false};
std::atomic<uint64_t> foreignRequests{0};
std::atomic<uint64_t> protocolErrors{0};
std::atomic<LostCallback> lostCallback{nullptr};
std::atomic<void*> lostContext{nullptr};

bool StrictThreadCheck() {
    static const bool strict = [] {
        const char* v = std::getenv("DRAVIK_DISPLAY_THREAD_CHECK");
        return v && std::strcmp(v, "abort") == 0;
    }();
    return strict;
}

int OnProtocolError(Display* display, XErrorEvent* e) {
    protocolErrors.fetch_add(1);
    char text[128] = "";
    XGetErrorText(display, e->error_code, text, sizeof text);
    // On stderr too: an error here is a fault of ours that a test on a display must see.
    std::fprintf(stderr,
                 "dravik: X error %s (code %d, request %d.%d, resource 0x%lx, serial %lu); "
                 "ignored\n",
                 text, e->error_code, e->request_code, e->minor_code, e->resourceid, e->serial);
    platform::Trace("X error %s (code %d, request %d.%d, resource 0x%lx, serial %lu); ignored",
                    text, e->error_code, e->request_code, e->minor_code, e->resourceid, e->serial);
    return 0;
}

// After Xlib's I/O error handler returns, the exit handler runs; ours returns too, which leaves
// the connection marked dead: every later call on it returns at once.
void OnConnectionExit(Display* /*display*/, void* /*data*/) {
    if (lost.exchange(true))
        return;
    if (LostCallback cb = lostCallback.load())
        cb(lostContext.load());
}

int OnIoError(Display* display) {
    platform::Trace("display connection lost (%s)", DisplayString(display));
    // Whichever connection this is (ours, the toolkit's second one, the capture's), it gets our
    // exit handler before Xlib calls it.
    XSetIOErrorExitHandler(display, &OnConnectionExit, nullptr);
    return 0;
}

// Runs after every request on a guarded connection, on the thread that made it.
int AfterRequest(Display* display) {
    pthread_t owner{};
    {
        std::lock_guard lock(GuardMutex());
        bool found = false;
        for (const Guarded& g : GuardedList())
            if (g.display == display) {
                owner = g.owner;
                found = true;
            }
        if (!found)
            return 0;
    }
    if (pthread_equal(owner, pthread_self()))
        return 0;
    foreignRequests.fetch_add(1);
    platform::Trace("display request from a thread that is not the UI thread");
    if (StrictThreadCheck()) {
        std::fputs("dravik: display request from a thread that is not the UI thread\n", stderr);
        std::abort();
    }
    return 0;
}

}  // namespace

void SetLostCallback(LostCallback onLost, void* context) {
    lostContext = context;
    lostCallback = onLost;
}

void InstallErrorHandlers() {
    if (installed.exchange(true))
        return;
    XSetErrorHandler(&OnProtocolError);
    XSetIOErrorHandler(&OnIoError);
}

void GuardConnection(Display* display) {
    if (!display)
        return;
    {
        std::lock_guard lock(GuardMutex());
        GuardedList().push_back({display, pthread_self()});
    }
    XSetIOErrorExitHandler(display, &OnConnectionExit, nullptr);
    XSetAfterFunction(display, &AfterRequest);
}

void ForgetConnection(Display* display) {
    std::lock_guard lock(GuardMutex());
    std::erase_if(GuardedList(), [&](const Guarded& g) { return g.display == display; });
}

bool DisplayLost() {
    return lost.load();
}

uint64_t ForeignThreadRequests() {
    return foreignRequests.load();
}

uint64_t ProtocolErrors() {
    return protocolErrors.load();
}

}  // namespace dravik::ui::x11
