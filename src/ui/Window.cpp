/*
 * Runs a single-threaded window system. One LoopState, guarded by its mutex, maps handles to
 * windows and holds the message queue, timers, delayed tasks, modal results and the quit flag.
 * Other threads post or send into the queue and wake the UI thread through the display backend;
 * whichever thread first pumps or creates a window becomes the UI thread. Each PumpMessages round
 * pumps display events, runs due delayed tasks and timers, dispatches the messages queued at its
 * start, delivers notifications, lays out and presents dirty windows, then sleeps until the next
 * due time or a wake.
 */
#include "ui/Window.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/Clock.h"
#include "ui/DisplayBackend.h"
#include "ui/PaintManager.h"
#include "ui/Screen.h"

namespace dravik::ui {
namespace {

// Shared between a blocked sender and its queued message. done ends the wait, failed says no
// window handled the message, and result holds the return value of HandleMessage.
struct SendWaiter {
    bool done = false;
    bool failed = false;
    int64_t result = 0;
};

// Either a message for hwnd or, when task is set, a function to run. waiter is set only for
// messages sent from a thread other than the UI thread.
struct QueueItem {
    HWND hwnd = 0;
    uint32_t msg = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    std::function<void()> task;
    std::shared_ptr<SendWaiter> waiter;
};

// due is the absolute NowMs time of the next firing. elapse is stored as given; an elapse of zero
// is treated as 1 ms when the timer is rescheduled.
struct Timer {
    HWND hwnd;
    uint32_t id;
    uint32_t elapse;
    uint64_t due;
};

struct LoopState {
    std::mutex m;
    std::condition_variable cv;      // wakes the UI thread
    std::condition_variable sendCv;  // wakes blocked senders
    std::deque<QueueItem> queue;
    std::map<HWND, CWindowWnd*> windows;
    // Handles whose DestroyWindow is in progress; sends to them fail instead of waiting.
    std::set<HWND> closing;
    std::vector<Timer> timers;
    // The result for each window closed with Close or destroyed during its modal loop. ShowModal
    // reads it after the window object may be gone.
    std::map<HWND, uint32_t> modalResults;
    bool quit = false;
    int exitCode = 0;
    std::thread::id uiThread;
    bool uiThreadSet = false;
    // Each Create takes the next number, so handles are not reused within a run.
    HWND nextHandle = 0x100;
    // Taken on every Create and every show, so the most recently shown window has the highest
    // value.
    uint64_t nextZ = 1;
    uint64_t timerChanges = 0;  // counts SetTimer calls and delayed posts, for the idle wait
    std::vector<std::pair<uint64_t, std::function<void()>>> delayed;  // due time, task
};

LoopState& Loop() {
    static LoopState* s = new LoopState;  // outlives every window and worker
    return *s;
}

// Wakes the UI thread for new work: on its own queue and, when the backend waits on the display,
// there too. Called after the loop's lock was released.
void WakeBackend() {
    CurrentBackend().Wake();
}

// The caller holds s.m. Marks every pending send to hwnd as failed, so senders return false
// instead of waiting on a window being destroyed. The items stay queued, and PumpMessages skips
// them because done is set.
void FailWaitersLocked(LoopState& s, HWND hwnd) {
    for (auto& item : s.queue) {
        if (item.hwnd == hwnd && item.waiter && !item.waiter->done) {
            item.waiter->done = true;
            item.waiter->failed = true;
        }
    }
    s.sendCv.notify_all();
}

// Allocated once and never deleted, like Loop, so it can still be used late in shutdown.
InputTap& Tap() {
    static InputTap* tap = new InputTap;
    return *tap;
}

bool IsTappedInput(uint32_t msg) {
    return (msg >= WM_KEYDOWN && msg <= 0x0105) ||
           (msg >= WM_LBUTTONDOWN && msg <= 0x020D && msg != 0x020A);  // not the wheel
}

// Runs on the UI thread outside the loop's lock, because handlers may post, send or take the lock
// again.
void Dispatch(QueueItem& item) {
    if (item.task) {
        item.task();
        return;
    }
    // A swallowed input still releases a blocked sender, with result 0 and not marked failed.
    if (IsTappedInput(item.msg) && Tap() && Tap()(item.hwnd, item.msg, item.wParam, item.lParam)) {
        if (item.waiter) {
            std::lock_guard lock(Loop().m);
            item.waiter->done = true;
            Loop().sendCv.notify_all();
        }
        return;
    }
    CWindowWnd* w = WindowFromHandle(item.hwnd);
    // A left or right button press on one window asks every other open popup that closes on
    // outside clicks, and is not already closing, to close with IDCANCEL before the press is
    // handled.
    if (w && (item.msg == WM_LBUTTONDOWN || item.msg == WM_RBUTTONDOWN)) {
        for (CWindowWnd* other : WindowsInZOrder())
            if (other != w && other->ClosesOnOutsideClick() && !other->IsClosing())
                other->Close(IDCANCEL);
    }
    int64_t result = 0;
    // A handle whose window is gone by now makes a send fail, rather than report 0 as a result.
    bool ok = w != nullptr;
    if (ok)
        result = w->HandleMessage(item.msg, item.wParam, item.lParam);
    if (item.waiter) {
        LoopState& s = Loop();
        std::lock_guard lock(s.m);
        item.waiter->result = result;
        item.waiter->failed = !ok;
        item.waiter->done = true;
        s.sendCv.notify_all();
    }
}

}  // namespace

void SetInputTap(InputTap tap) {
    Tap() = std::move(tap);
}

// Until some thread has pumped or created a window, every thread counts as the UI thread, so early
// calls run directly.
bool IsUiThread() {
    LoopState& s = Loop();
    std::lock_guard lock(s.m);
    return !s.uiThreadSet || s.uiThread == std::this_thread::get_id();
}

CWindowWnd* WindowFromHandle(HWND hwnd) {
    LoopState& s = Loop();
    std::lock_guard lock(s.m);
    auto it = s.windows.find(hwnd);
    return it == s.windows.end() ? nullptr : it->second;
}

bool IsWindow(HWND hwnd) {
    return WindowFromHandle(hwnd) != nullptr;
}

// Fails for an unknown handle. Otherwise the message is queued behind everything posted before it.
bool PostMessage(HWND hwnd, uint32_t msg, uint64_t wParam, int64_t lParam) {
    LoopState& s = Loop();
    {
        std::lock_guard lock(s.m);
        if (!s.windows.count(hwnd))
            return false;
        s.queue.push_back({hwnd, msg, wParam, lParam, nullptr, nullptr});
        s.cv.notify_all();
    }
    WakeBackend();
    return true;
}

// Tasks carry no handle and no quit check, so they are queued even when no window exists.
void PostTask(std::function<void()> task) {
    LoopState& s = Loop();
    {
        std::lock_guard lock(s.m);
        s.queue.push_back({0, 0, 0, 0, std::move(task), nullptr});
        s.cv.notify_all();
    }
    WakeBackend();
}

// Delayed tasks wait in a list of their own, not in the queue. Bumping timerChanges ends an idle
// wait that was measured without this due time.
void PostTaskAfter(uint32_t ms, std::function<void()> task) {
    LoopState& s = Loop();
    {
        std::lock_guard lock(s.m);
        s.delayed.emplace_back(platform::NowMs() + ms, std::move(task));
        ++s.timerChanges;
        s.cv.notify_all();
    }
    WakeBackend();
}

bool RunOnUiThread(const std::function<void()>& fn, uint32_t timeoutMs) {
    if (IsUiThread()) {
        fn();
        return true;
    }
    // queued -> running -> done; a caller that gives up on a queued task marks it abandoned so it
    // never runs, and one that finds it running waits for the end (fn may use the caller's stack).
    enum State { Queued, Running, Finished, Abandoned };
    auto state = std::make_shared<State>(Queued);
    LoopState& s = Loop();
    std::unique_lock lock(s.m);
    // After quit nothing would pick up the task, so the call fails at once.
    if (s.quit)
        return false;
    s.queue.push_back({0, 0, 0, 0,
                       [&fn, state, &s] {
                           {
                               std::lock_guard l(s.m);
                               if (*state == Abandoned)
                                   return;
                               *state = Running;
                           }
                           fn();
                           std::lock_guard l(s.m);
                           *state = Finished;
                           s.sendCv.notify_all();
                       },
                       nullptr});
    s.cv.notify_all();
    lock.unlock();
    WakeBackend();
    lock.lock();
    // Waits up to timeoutMs for the task to finish. A quit ends the wait early only while the task
    // has not started.
    s.sendCv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [&] { return *state == Finished || (s.quit && *state == Queued); });
    if (*state == Running)
        s.sendCv.wait(lock, [&] { return *state == Finished; });
    if (*state == Queued)
        *state = Abandoned;
    // Returns false both for a quit before the task started and for a timeout. For example, with
    // the default of 30000 ms, a UI thread that stays busy for longer makes the call fail and the
    // task is dropped.
    return *state == Finished;
}

bool SendMessageChecked(HWND hwnd, uint32_t msg, uint64_t wParam, int64_t lParam, int64_t* result) {
    if (result)
        *result = 0;
    // On the UI thread the handler is called directly, bypassing the queue, the input tap and the
    // closing of popups on outside clicks, so the send completes before this returns.
    if (IsUiThread()) {
        CWindowWnd* w = WindowFromHandle(hwnd);
        if (!w)
            return false;
        int64_t r = w->HandleMessage(msg, wParam, lParam);
        if (result)
            *result = r;
        return true;
    }
    LoopState& s = Loop();
    auto waiter = std::make_shared<SendWaiter>();
    std::unique_lock lock(s.m);
    // A window already closing, or a loop that has quit, cannot answer, so the send fails without
    // queuing anything.
    if (!s.windows.count(hwnd) || s.closing.count(hwnd) || s.quit)
        return false;
    s.queue.push_back({hwnd, msg, wParam, lParam, nullptr, waiter});
    s.cv.notify_all();
    lock.unlock();
    WakeBackend();
    lock.lock();
    // This wait has no timeout. It ends only when the message was handled, the window starts
    // closing or is gone, or quit is posted.
    s.sendCv.wait(lock, [&] {
        return waiter->done || s.closing.count(hwnd) || !s.windows.count(hwnd) || s.quit;
    });
    if (!waiter->done) {
        // Closing or gone while we waited: the message will not be handled for us.
        waiter->done = true;
        waiter->failed = true;
    }
    if (result && !waiter->failed)
        *result = waiter->result;
    return !waiter->failed;
}

// A failed send cannot be told apart from a handler that returned 0.
int64_t SendMessage(HWND hwnd, uint32_t msg, uint64_t wParam, int64_t lParam) {
    int64_t r = 0;
    SendMessageChecked(hwnd, msg, wParam, lParam, &r);
    return r;
}

// Re-arming an existing id restarts its period from now. For example, SetTimer(h, 7, 0) sets the
// next due time to now + 1.
bool SetTimer(HWND hwnd, uint32_t id, uint32_t elapseMs) {
    LoopState& s = Loop();
    {
        std::lock_guard lock(s.m);
        if (!s.windows.count(hwnd))
            return false;
        uint64_t due = platform::NowMs() + std::max<uint32_t>(elapseMs, 1);
        bool found = false;
        for (auto& t : s.timers) {
            if (t.hwnd == hwnd && t.id == id) {
                t.elapse = elapseMs;
                t.due = due;
                found = true;
            }
        }
        if (!found)
            s.timers.push_back({hwnd, id, elapseMs, due});
        ++s.timerChanges;
        s.cv.notify_all();
    }
    // The idle wait was measured against the old timers.
    WakeBackend();
    return true;
}

// Returns whether a timer was removed. A timer collected for firing in the current round still
// does not fire, because PumpMessages checks that the timer is still live before firing it.
bool KillTimer(HWND hwnd, uint32_t id) {
    LoopState& s = Loop();
    std::lock_guard lock(s.m);
    auto before = s.timers.size();
    std::erase_if(s.timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return s.timers.size() != before;
}

void PostQuitMessage(int exitCode) {
    LoopState& s = Loop();
    {
        std::lock_guard lock(s.m);
        if (!s.quit)
            s.exitCode = exitCode;  // the first request to quit says how the run ended
        s.quit = true;
        // Wakes both the UI thread and every blocked sender or waiter; all of them check quit.
        s.cv.notify_all();
        s.sendCv.notify_all();
    }
    WakeBackend();
}

bool WaitForQuit(uint32_t ms) {
    LoopState& s = Loop();
    std::unique_lock lock(s.m);
    // PostQuitMessage wakes the senders' condition; other wakes of it re-check and wait on.
    return s.sendCv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return s.quit; });
}

bool QuitRequested() {
    LoopState& s = Loop();
    std::lock_guard lock(s.m);
    return s.quit;
}

// Clears the quit flag and exit code, so PumpMessages returns true again and a later
// PostQuitMessage sets a fresh exit code.
void ResetQuit() {
    LoopState& s = Loop();
    std::lock_guard lock(s.m);
    s.quit = false;
    s.exitCode = 0;
}

bool PumpMessages(uint32_t maxWaitMs) {
    LoopState& s = Loop();
    {
        std::lock_guard lock(s.m);
        // The first pump claims the UI thread, unless an earlier Create already did.
        if (!s.uiThreadSet) {
            s.uiThread = std::this_thread::get_id();
            s.uiThreadSet = true;
        }
    }
    DisplayBackend& backend = CurrentBackend();
    // Input from the display becomes posted messages, handled in this round.
    bool didWork = backend.PumpEvents();
    // Timers that are due.
    std::vector<std::pair<HWND, uint32_t>> fired;
    {
        std::lock_guard lock(s.m);
        uint64_t now = platform::NowMs();
        // A timer fires at most once per round however late it is, and its next due time counts
        // from now, so missed periods are dropped. For example, with elapse 100, due 1000 and now
        // 1350, it fires once and is next due at 1450.
        for (auto& t : s.timers) {
            if (t.due <= now) {
                fired.emplace_back(t.hwnd, t.id);
                t.due = now + std::max<uint32_t>(t.elapse, 1);
            }
        }
    }
    // Delayed posts that are due run before the timers.
    std::vector<std::function<void()>> dueTasks;
    {
        std::lock_guard lock(s.m);
        const uint64_t now = platform::NowMs();
        for (auto it = s.delayed.begin(); it != s.delayed.end();) {
            if (it->first <= now) {
                dueTasks.push_back(std::move(it->second));
                it = s.delayed.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Tasks run outside the lock. A task that posts another delayed task adds it to s.delayed, and
    // it runs in a later round at the earliest.
    for (auto& task : dueTasks) {
        task();
        didWork = true;
    }
    for (const auto& timer : fired) {
        const HWND hwnd = timer.first;
        const uint32_t id = timer.second;
        // A timer killed by an earlier one in this round does not fire.
        bool alive;
        {
            std::lock_guard lock(s.m);
            alive = std::any_of(s.timers.begin(), s.timers.end(),
                                [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
        }
        if (!alive)
            continue;
        if (CWindowWnd* w = WindowFromHandle(hwnd))
            w->HandleMessage(WM_TIMER, id, 0);
        didWork = true;
    }
    // Queued messages present now (new ones wait for the next round).
    size_t n;
    {
        // Only the messages present now are handled, so handlers that keep posting cannot extend
        // this round. The loop also stops early if the queue empties.
        std::lock_guard lock(s.m);
        n = s.queue.size();
    }
    for (size_t i = 0; i < n; ++i) {
        QueueItem item;
        {
            std::lock_guard lock(s.m);
            if (s.queue.empty())
                break;
            item = std::move(s.queue.front());
            s.queue.pop_front();
            if (item.waiter && item.waiter->done)
                continue;  // the sender gave up
        }
        Dispatch(item);
        didWork = true;
    }
    // Notifications, then layout, then painting, each pass over all paint managers, so changes
    // made by a notification are laid out and drawn in the same round.
    for (CPaintManagerUI* pm : CPaintManagerUI::AllManagers())
        pm->DeliverAsyncNotifications();
    for (CPaintManagerUI* pm : CPaintManagerUI::AllManagers())
        pm->LayoutIfNeeded();
    // What changed on screen is repainted once per round, after the messages that changed it.
    for (CPaintManagerUI* pm : CPaintManagerUI::AllManagers()) {
        CWindowWnd* w = pm->GetWindow();
        if (w && w->GetHWND() && w->IsVisible() && !w->IsMinimized() && pm->IsDirty())
            backend.Present(*w, *pm);
    }

    std::unique_lock lock(s.m);
    // Quit wins over pending work: the caller stops even with messages still queued.
    if (s.quit)
        return false;
    // With work done or more queued, the caller pumps again at once. A maxWaitMs of 0 never
    // sleeps.
    if (didWork || !s.queue.empty() || maxWaitMs == 0)
        return true;
    uint64_t now = platform::NowMs();
    // The sleep ends at the earliest of maxWaitMs, the next timer and the next delayed task. For
    // example, maxWaitMs 1000 with a timer due in 40 ms sleeps 40 ms.
    uint64_t wakeAt = now + maxWaitMs;
    for (const auto& t : s.timers)
        wakeAt = std::min(wakeAt, t.due);
    for (const auto& d : s.delayed)
        wakeAt = std::min(wakeAt, d.first);
    if (wakeAt <= now)
        return true;
    if (backend.WaitsForEvents()) {
        // Posts from other threads wake the backend (WakeBackend), so nothing is missed between
        // here and the wait.
        lock.unlock();
        backend.WaitEvents(static_cast<uint32_t>(wakeAt - now));
        lock.lock();
        return !s.quit;
    }
    // A timer armed from another thread meanwhile ends the wait too: the wake-up time was
    // measured against the old timers.
    const uint64_t timerChanges = s.timerChanges;
    s.cv.wait_for(lock, std::chrono::milliseconds(wakeAt - now),
                  [&] { return s.quit || !s.queue.empty() || s.timerChanges != timerChanges; });
    return !s.quit;
}

int MessageLoop() {
    // Posts, timers and display events end the wait; with nothing to do the UI thread sleeps
    // (a short bound here would wake an idle program many times a second).
    while (PumpMessages(1000)) {
    }
    LoopState& s = Loop();
    std::lock_guard lock(s.m);
    // The exit code given by the first PostQuitMessage.
    return s.exitCode;
}

// Pumps in slices of at most 10 ms until ms have passed or quit is posted. Quit stays set for the
// caller to see.
void RunFor(uint32_t ms) {
    uint64_t end = platform::NowMs() + ms;
    for (;;) {
        uint64_t now = platform::NowMs();
        if (now >= end)
            break;
        if (!PumpMessages(static_cast<uint32_t>(std::min<uint64_t>(end - now, 10))))
            break;
    }
}

// Topmost windows come first. Within each group, the window with the higher z-order value, which
// is the one shown most recently, comes first.
std::vector<CWindowWnd*> WindowsInZOrder() {
    LoopState& s = Loop();
    std::lock_guard lock(s.m);
    std::vector<CWindowWnd*> out;
    for (auto& [h, w] : s.windows)
        out.push_back(w);
    std::sort(out.begin(), out.end(), [](CWindowWnd* a, CWindowWnd* b) {
        if (a->IsTopmost() != b->IsTopmost())
            return a->IsTopmost();
        return a->ZOrder() > b->ZOrder();
    });
    return out;
}

CWindowWnd::CWindowWnd() = default;

// During destruction, virtual calls reach only this class's versions, so WM_DESTROY and
// OnFinalMessage go to the base handlers here.
CWindowWnd::~CWindowWnd() {
    if (hwnd_)
        DestroyWindow();
}

// The handle is registered before WM_CREATE, so handlers can already post and send to it.
HWND CWindowWnd::Create(HWND parent, const std::string& caption, uint32_t style, uint32_t exStyle,
                        int x, int y, int cx, int cy) {
    LoopState& s = Loop();
    {
        std::lock_guard lock(s.m);
        if (!s.uiThreadSet) {
            s.uiThread = std::this_thread::get_id();
            s.uiThreadSet = true;
        }
        hwnd_ = s.nextHandle++;
        zOrder_ = s.nextZ++;
        s.windows[hwnd_] = this;
    }
    owner_ = parent;
    caption_ = caption;
    style_ = style;
    exStyle_ = exStyle;
    topmost_ = exStyle & WS_EX_TOPMOST;
    rect_ = {x, y, x + cx, y + cy};
    closing_ = false;
    // The native window exists before WM_CREATE is handled, and WS_VISIBLE shows it only after
    // WM_CREATE has run.
    CurrentBackend().CreateNativeWindow(*this);
    HandleMessage(WM_CREATE, 0, 0);
    if (style & WS_VISIBLE)
        ShowWindow(true);
    return hwnd_;
}

// The handle is marked closing and pending sends are failed before WM_DESTROY, so no sender stays
// blocked on a window that is tearing down. The window stays in the map during WM_DESTROY and
// leaves it, along with its timers, afterwards.
void CWindowWnd::DestroyWindow() {
    HWND h = hwnd_;
    if (!h)
        return;
    LoopState& s = Loop();
    {
        std::lock_guard lock(s.m);
        s.closing.insert(h);
        FailWaitersLocked(s, h);
    }
    HandleMessage(WM_DESTROY, 0, 0);
    {
        std::lock_guard lock(s.m);
        s.windows.erase(h);
        s.closing.erase(h);
        std::erase_if(s.timers, [&](const Timer& t) { return t.hwnd == h; });
        // Outside a modal loop the recorded result is dropped. Inside one it is kept, falling back
        // to modalResult_, so ShowModal can read it after the object may be gone.
        if (!modalRunning_)
            s.modalResults.erase(h);
        else if (!s.modalResults.count(h))
            s.modalResults[h] = modalResult_;
        s.sendCv.notify_all();
        s.cv.notify_all();
    }
    // Only a modal window re-enables its owner, undoing the disable done by ShowModal.
    if (owner_) {
        if (CWindowWnd* o = WindowFromHandle(owner_); o && modalRunning_)
            o->EnableWindow(true);
    }
    CurrentBackend().DestroyNativeWindow(h);
    hwnd_ = 0;
    visible_ = false;
    OnFinalMessage(h);  // may delete this
}

// Stores the result both in the object and in the loop's record, then posts WM_CLOSE. The base
// handler destroys the window only when that message is handled, and a second Close before then
// overwrites the result.
void CWindowWnd::Close(uint32_t result) {
    if (!hwnd_)
        return;
    modalResult_ = result;
    {
        LoopState& s = Loop();
        std::lock_guard lock(s.m);
        s.modalResults[hwnd_] = result;
    }
    PostMessage(hwnd_, WM_CLOSE, result, 0);
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
    if (!hwnd_)
        return;
    // Every show takes a new z-order value, even for a window that is already visible. Hiding a
    // window that is already hidden does not reach the backend.
    if (show) {
        LoopState& s = Loop();
        std::lock_guard lock(s.m);
        zOrder_ = s.nextZ++;
    }
    if (show || visible_)
        CurrentBackend().ShowNativeWindow(hwnd_, show, takeFocus);  // showing again raises it
    if (visible_ == show)
        return;
    visible_ = show;
    if (show)
        minimized_ = false;
    // Sent only when visibility actually changes.
    HandleMessage(WM_SHOWWINDOW, show ? 1 : 0, 0);
}

void CWindowWnd::SetMinimized(bool on) {
    if (minimized_ == on)
        return;
    minimized_ = on;
    if (hwnd_)
        CurrentBackend().SetNativeMinimized(hwnd_, on);
}

void CWindowWnd::SetMaximized(bool on) {
    if (maximized_ == on)
        return;
    maximized_ = on;
    // A desktop reports the new size itself; without one the window takes the monitor's size
    // and gives back its own when restored.
    if (!hwnd_ || !CurrentBackend().SetNativeMaximized(hwnd_, on)) {
        if (on) {
            restoreRect_ = rect_;
            const Rect m = MonitorRectOf(hwnd_);
            MoveWindow(m.left, m.top, m.Width(), m.Height());
        } else if (!restoreRect_.Empty()) {
            MoveWindow(restoreRect_.left, restoreRect_.top, restoreRect_.Width(),
                       restoreRect_.Height());
        }
    }
    // Without a desktop, the move above already sent WM_SIZE if the size changed, so handlers can
    // receive WM_SIZE twice. This one carries SIZE_MAXIMIZED or 0 in wParam.
    if (hwnd_)
        HandleMessage(WM_SIZE, on ? SIZE_MAXIMIZED : 0, MakeLParam(rect_.Width(), rect_.Height()));
}

void CWindowWnd::SetMinSize(Size size) {
    minSize_ = size;
    if (hwnd_)
        CurrentBackend().SetNativeMinSize(hwnd_, size);
    // Grows the window at once to meet the new minimum, keeping its top-left corner. For example,
    // 300x200 with a minimum of 400x150 becomes 400x200.
    if (rect_.Width() < size.cx || rect_.Height() < size.cy)
        MoveWindow(rect_.left, rect_.top, std::max(rect_.Width(), size.cx),
                   std::max(rect_.Height(), size.cy));
}

void CWindowWnd::SetTopmost(bool on) {
    if (topmost_ == on)
        return;
    topmost_ = on;
    if (hwnd_)
        CurrentBackend().SetNativeTopmost(hwnd_, on);
}

void CWindowWnd::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (hwnd_)
        CurrentBackend().SetNativeCaption(hwnd_, caption);
}

// Takes the desktop's rectangle as given, without the minimum-size rule that MoveWindow applies.
void CWindowWnd::OnDisplayMoved(const Rect& rect) {
    ApplyRect(rect);
}

// Only records the flag; no message reaches the window.
void CWindowWnd::OnDisplayMinimized(bool on) {
    minimized_ = on;
}

void CWindowWnd::OnDisplayMaximized(bool on) {
    if (maximized_ == on)
        return;
    maximized_ = on;
    HandleMessage(WM_SIZE, on ? SIZE_MAXIMIZED : 0, MakeLParam(rect_.Width(), rect_.Height()));
}

uint32_t CWindowWnd::ShowModal() {
    HWND h = hwnd_;
    if (!h)
        return 0;
    CWindowWnd* owner = WindowFromHandle(owner_);
    if (owner)
        owner->EnableWindow(false);
    modalRunning_ = true;
    ShowWindow(true);
    // Pumps with a 20 ms bound until the window is gone or quit is posted. Quit is not cleared
    // here, so an outer loop stops as well.
    while (IsWindow(h) && PumpMessages(20)) {
    }
    // The window may have deleted itself: read the result from the loop's record, not from this.
    LoopState& s = Loop();
    std::lock_guard lock(s.m);
    // If the loop was left through quit while the window is still open, there is no record and the
    // result is 0.
    uint32_t result = s.modalResults.count(h) ? s.modalResults[h] : 0;
    s.modalResults.erase(h);
    return result;
}

void CWindowWnd::CenterWindow() {
    Rect area = MonitorRectOf(hwnd_);
    if (CWindowWnd* o = WindowFromHandle(owner_); o && o->IsVisible())
        area = o->GetWindowRect();
    int w = rect_.Width(), h = rect_.Height();
    int x = area.left + (area.Width() - w) / 2, y = area.top + (area.Height() - h) / 2;
    // Centres on a visible owner, or else on this window's monitor, and clamps negative positions
    // to 0. For example, an 800-wide window over a 600-wide owner at x = 0 goes to x = 0 instead
    // of -100.
    MoveWindow(std::max(0, x), std::max(0, y), w, h);
}

void CWindowWnd::MoveWindow(int x, int y, int cx, int cy) {
    // Width and height never fall below zero or below the minimum size. For example, cx 50 with a
    // minimum of 200 gives a width of 200.
    Rect r{x, y, x + std::max({0, cx, minSize_.cx}), y + std::max({0, cy, minSize_.cy})};
    // The backend hears only about real changes, but ApplyRect still runs to record the rectangle.
    if (hwnd_ && !(r == rect_))
        CurrentBackend().MoveNativeWindow(hwnd_, r);
    ApplyRect(r);
}

void CWindowWnd::ApplyRect(const Rect& r) {
    // A pure move sends no WM_SIZE.
    bool resized = r.Width() != rect_.Width() || r.Height() != rect_.Height();
    rect_ = r;
    if (resized && hwnd_)
        HandleMessage(WM_SIZE, 0, MakeLParam(r.Width(), r.Height()));
}

void CWindowWnd::ResizeClient(int cx, int cy) {
    MoveWindow(rect_.left, rect_.top, cx, cy);
}

// Default handling for messages a subclass passes on. WM_CLOSE destroys the window, and window
// commands are matched with their low four bits masked off.
int64_t CWindowWnd::HandleMessage(uint32_t msg, uint64_t wParam, int64_t /*lParam*/) {
    if (msg == WM_CLOSE) {
        DestroyWindow();
        return 0;
    }
    if (msg == WM_SYSCOMMAND) {
        // What the system does with the window commands nobody handled.
        switch (wParam & 0xFFF0) {
            case SC_CLOSE:
                Close(0);
                break;
            case SC_MINIMIZE:
                SetMinimized(true);
                break;
            case SC_MAXIMIZE:
                SetMinimized(false);
                SetMaximized(true);
                ShowWindow(true);
                break;
            case SC_RESTORE:
                // From the taskbar a window comes back as it was; otherwise a maximised one
                // goes back to its own size.
                if (minimized_)
                    SetMinimized(false);
                else
                    SetMaximized(false);
                ShowWindow(true);
                break;
            default:
                break;
        }
    }
    return 0;
}

void CWindowWnd::OnFinalMessage(HWND) {}

}  // namespace dravik::ui
