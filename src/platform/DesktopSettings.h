#pragma once
// Opens the desktop's own keyboard or mouse settings. The desktops' tools are tried in order —
// GNOME's control centre, KDE's system settings, then xdg-open — on a worker thread, so the
// caller never waits for a program start; the started tool is detached (no zombie).
#include <memory>
#include <string>
#include <vector>

#include "platform/WorkerThread.h"

namespace dravik::platform {

enum class DesktopSettingsPage { Keyboard, Mouse };

// The command lines tried for a page, in order (program name first).
std::vector<std::vector<std::string>> DesktopSettingsCommands(DesktopSettingsPage page);
// The program's full path when it is an executable file in one of the folders of path (a
// colon-separated list); empty when none.
std::string FindInPath(const std::string& program, const std::string& path);

class DesktopSettingsLauncher {
  public:
    ~DesktopSettingsLauncher();
    // Starts the attempt; with dryRun only traces what it would start. False when an attempt is
    // still running (the click is ignored).
    bool Open(DesktopSettingsPage page, bool dryRun);
    // Waits up to boundMs for a running attempt to finish; true when none runs any more.
    bool WaitDone(uint32_t boundMs);
    // Asks a running attempt to give up before its next tool and waits up to boundMs.
    void Stop(uint32_t boundMs = 1000);

  private:
    std::unique_ptr<WorkerThread> worker_;
};

}  // namespace dravik::platform
