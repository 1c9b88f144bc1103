#pragma once
// Reads a RIFF WAVE file into 48 kHz mono samples in [-1, 1]: PCM of 8, 16, 24 or 32 bits or
// 32-bit float (clipped to full scale), any channel count (averaged), any rate (linearly
// resampled).
#include <filesystem>
#include <string>
#include <vector>

namespace dravik::companion {

// False with the reason in error when the file is not such a WAVE file.
bool ReadWavFile(const std::filesystem::path& file, std::vector<float>& samples,
                 std::string& error);
// The same for the file's bytes.
bool DecodeWav(const std::vector<uint8_t>& bytes, std::vector<float>& samples, std::string& error);

}  // namespace dravik::companion
