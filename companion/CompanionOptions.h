#pragma once
// dravik-audio's command line and the frame source it names.
#include <memory>
#include <optional>
#include <string>

#include "FrameSource.h"

namespace dravik::companion {

struct CompanionOptions {
    bool help = false;
    bool version = false;
    std::string source = "pulse";  // pulse, sine:HZ, wav:FILE, silence
    std::string replay;            // a frame recording to send instead of any source
    std::string record;            // where to write every frame sent
};

// nullopt with the reason in error for a bad command line.
std::optional<CompanionOptions> ParseCompanionOptions(int argc, const char* const* argv,
                                                      std::string& error);
// The source the options name; nullptr with the reason in error (a bad tone, an unreadable WAV
// file or recording).
std::unique_ptr<FrameSource> MakeSource(const CompanionOptions& options, std::string& error);
std::string CompanionUsage();

}  // namespace dravik::companion
