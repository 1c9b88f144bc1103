/*
 * Provides the ordered tool command lines for a settings page, a PATH search, and a launcher that
 * tries each command on one worker thread. Open refuses while an attempt runs and otherwise
 * replaces the finished worker. The thread stops at the first tool that launches or, in a dry run,
 * at the first one found.
 */
#include "platform/DesktopSettings.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "platform/Clock.h"
#include "platform/Process.h"
#include "platform/Trace.h"

namespace dravik::platform {

std::vector<std::vector<std::string>> DesktopSettingsCommands(DesktopSettingsPage page) {
    const bool keyboard = page == DesktopSettingsPage::Keyboard;
    return {
        {"gnome-control-center", keyboard ? "keyboard" : "mouse"},
        {"systemsettings", keyboard ? "kcm_keyboard" : "kcm_mouse"},
        {"systemsettings5", keyboard ? "kcm_keyboard" : "kcm_mouse"},
        {"xdg-open", keyboard ? "settings://keyboard" : "settings://mouse"},
    };
}

std::string FindInPath(const std::string& program, const std::string& path) {
    // A name that contains a slash is not searched, so it gives an empty result.
    if (program.empty() || program.find('/') != std::string::npos)
        return {};
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // Empty entries of the list are skipped.
        if (folder.empty())
            continue;
        const std::string candidate = folder + "/" + program;
        // The first executable match in list order wins.
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

DesktopSettingsLauncher::~DesktopSettingsLauncher() {
    Stop();
}

bool DesktopSettingsLauncher::Open(DesktopSettingsPage page, bool dryRun) {
    if (worker_ && worker_->Running())
        return false;
    // Destroys a finished worker before a new one is made.
    Stop();
    const char* env = std::getenv("PATH");
    // PATH is copied into the lambda because the thread reads it after Open returns; a fixed list
    // is used when PATH is unset.
    const std::string path = env ? env : "/usr/bin:/bin";
    worker_ = std::make_unique<WorkerThread>("desktop-settings");
    return worker_->Start([page, dryRun, path](WorkerThread& self) {
        for (const auto& command : DesktopSettingsCommands(page)) {
            if (self.StopRequested())
                return;
            const std::string program = FindInPath(command[0], path);
            if (program.empty())
                continue;
            const std::vector<std::string> args(command.begin() + 1, command.end());
            if (dryRun) {
                // args[0] exists because every command carries a page argument.
                Trace("desktop settings: would start %s %s", program.c_str(), args[0].c_str());
                return;
            }
            // A failed launch falls through to the next tool.
            if (LaunchProcess(program, args))
                return;
        }
        Trace("desktop settings: no settings tool found");
    });
}

bool DesktopSettingsLauncher::WaitDone(uint32_t boundMs) {
    const uint64_t end = NowMs() + boundMs;
    while (worker_ && worker_->Running()) {
        if (NowMs() >= end)
            return false;
        SleepMs(2);
    }
    return true;
}

void DesktopSettingsLauncher::Stop(uint32_t boundMs) {
    if (!worker_)
        return;
    worker_->Stop(boundMs);
    worker_.reset();
}

}  // namespace dravik::platform
