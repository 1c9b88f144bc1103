#pragma once
// Writes 48 kHz mono 16-bit WAVE files for players such as paplay: a signal given sample by
// sample as a function of time in seconds, with values in [-1, 1].
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

namespace dravik::test {

inline void WriteWav(const std::filesystem::path& file, double seconds,
                     const std::function<double(double t)>& signal) {
    const uint32_t n = uint32_t(48000 * seconds);
    std::ofstream out(file, std::ios::binary);
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(char(v >> (8 * i)));
    };
    out << "RIFF";
    put(36 + 2 * n, 4);
    out << "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(48000, 4);
    put(96000, 4);  // bytes a second
    put(2, 2);      // bytes a frame
    put(16, 2);
    out << "data";
    put(2 * n, 4);
    for (uint32_t i = 0; i < n; ++i)
        put(uint16_t(int16_t(std::clamp(signal(double(i) / 48000), -1.0, 1.0) * 32000)), 2);
}

}  // namespace dravik::test
