/*
 * Runs one body on a named thread, coordinated by two events: stop_ is set by Stop and finished_
 * once the body returns. Stop waits for finished_ up to a bound, traces the outcome, and then
 * joins.
 */
#include "platform/WorkerThread.h"

#include <pthread.h>

#include "platform/Trace.h"

namespace dravik::platform {

WorkerThread::WorkerThread(std::string name) : name_(std::move(name)) {}

WorkerThread::~WorkerThread() {
    // Gives the body up to 1000 ms to notice the stop request.
    Stop(1000);
}

bool WorkerThread::Start(std::function<void(WorkerThread&)> body) {
    // Refused while a thread object is joinable, even one whose body has returned; Stop must join
    // it first.
    if (thread_.joinable())
        return false;
    // Reset so that a restart after Stop does not see the previous run's signals.
    stop_.ResetEvent();
    finished_.ResetEvent();
    thread_ = std::thread([this, body = std::move(body)] {
        // The kernel keeps 15 bytes of a thread's name: enough to tell the threads apart in
        // top -H and in a debugger.
        pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
        body(*this);
        finished_.Set();
    });
    return true;
}

bool WorkerThread::Running() const {
    // False as soon as the body has returned, even before Stop joins the thread.
    return thread_.joinable() && !finished_.IsSet();
}

WorkerThread::StopResult WorkerThread::Stop(uint32_t boundMs, const char* stoppedTrace,
                                            const char* timedOutTrace) {
    if (!thread_.joinable())
        return StopResult::NotRunning;
    stop_.Set();
    StopResult result = finished_.Wait(boundMs) ? StopResult::Stopped : StopResult::TimedOut;
    if (result == StopResult::Stopped) {
        if (stoppedTrace)
            TraceText(stoppedTrace);
        else
            Trace("thread %s stopped", name_.c_str());
    } else {
        if (timedOutTrace)
            TraceText(timedOutTrace);
        else
            Trace("thread %s did not stop within %u ms", name_.c_str(), boundMs);
    }
    // Joined even after a time-out, so Stop can block beyond boundMs until the body returns; the
    // bound only picks the result and its trace.
    thread_.join();
    return result;
}

}  // namespace dravik::platform
