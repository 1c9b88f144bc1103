#pragma once
// Recorded analysis frames as text, one frame a line: the 500 values of a data-1 packet,
// separated by spaces. Lines starting with '#' and blank lines are comments. `--record FILE`
// writes this and `--replay FILE` reads it, so that the program's side can be tested with
// frames of known content and no sound server.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/AudioLinkPackets.h"

namespace dravik::companion {

// False with the reason (and its line) in error when a line is not exactly 500 integers that fit
// in 32 bits, or when there is no frame at all.
bool ParseFrameRecording(const std::string& text, std::vector<audio::Spectrum>& frames,
                         std::string& error);
bool ReadFrameRecording(const std::filesystem::path& file, std::vector<audio::Spectrum>& frames,
                        std::string& error);
std::string FormatFrame(const audio::Spectrum& frame);

}  // namespace dravik::companion
