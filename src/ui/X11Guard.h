#pragma once
// Keeps Xlib from ending the program. Xlib's own handlers call exit() on a protocol error (a
// request naming a window that is already gone, say) and on a lost connection, from whatever
// thread made the call; exit handlers then run while other threads hold locks. Installed once,
// these handlers trace an error and go on, and turn a lost connection into a flag and a callback
// that the UI loop turns into an orderly end. A guarded connection also reports every request
// made from a thread other than the one that guarded it: only the UI thread talks to the display.
#include <cstdint>

struct _XDisplay;

namespace dravik::ui::x11 {

// Called once, on the thread that found the connection lost; must not block.
using LostCallback = void (*)(void* context);

// Installs the process-wide error handlers (idempotent).
void InstallErrorHandlers();
// Who hears of the first lost connection of any kind (the program's own, the toolkit's second
// one, the capture's); null for nobody.
void SetLostCallback(LostCallback onLost, void* context);

// Requests on this connection from any thread but the caller's are counted and traced; with
// DRAVIK_DISPLAY_THREAD_CHECK=abort in the environment (the display tests) they abort at once.
void GuardConnection(_XDisplay* display);
void ForgetConnection(_XDisplay* display);

// True once any connection was lost.
bool DisplayLost();
// Requests made on guarded connections from a foreign thread, since start.
uint64_t ForeignThreadRequests();
// Protocol errors traced since start.
uint64_t ProtocolErrors();

}  // namespace dravik::ui::x11
