/*
 * Request posts one delayed Flush per burst of requests; Flush writes only when a save is pending,
 * while SaveNow always writes.
 */
#include "devices/DeferredSave.h"

#include "ui/Window.h"

namespace dravik {

DeferredSave::~DeferredSave() {
    *alive_ = false;
    Flush();
}

void DeferredSave::Request() {
    if (pending_)
        return;
    pending_ = true;
    // The task holds its own copy of alive_, so if it runs after destruction it sees false and
    // skips Flush.
    ui::PostTaskAfter(delayMs_, [this, alive = alive_] {
        if (*alive)
            Flush();
    });
}

void DeferredSave::SaveNow() {
    pending_ = false;
    if (save_)
        save_();
}

void DeferredSave::Flush() {
    if (!pending_)
        return;
    pending_ = false;
    if (save_)
        save_();
}

}  // namespace dravik
