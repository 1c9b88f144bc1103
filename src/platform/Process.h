#pragma once
// Starting another program, fire and forget (the firmware updater, a companion process).
#include <filesystem>
#include <string>
#include <vector>

namespace dravik::platform {

// Starts program with arguments, detached from this process (no zombie is left behind). True when
// the program was executed; false when it could not be started.
bool LaunchProcess(const std::filesystem::path& program, const std::vector<std::string>& args);

// Starts program as a child of this process, with arguments, in workingDir. Returns its process
// id, or -1 when it could not be started (the exec failure is reported back, so a missing or
// non-executable program is -1 here, not a child that fails later).
int StartChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& workingDir);
// Whether a child started above has ended; it is reaped then. Never blocks.
bool ChildProcessEnded(int pid);

}  // namespace dravik::platform
