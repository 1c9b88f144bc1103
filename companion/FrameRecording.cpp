/*
 * Reads and writes frame recordings as text. ParseFrameRecording scans each line by hand with
 * strtoll into a fixed-size Spectrum. ReadFrameRecording loads a whole file and hands it to the
 * parser. FormatFrame writes one frame as a line the parser accepts back.
 */
#include "FrameRecording.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace dravik::companion {

bool ParseFrameRecording(const std::string& text, std::vector<audio::Spectrum>& frames,
                         std::string& error) {
    frames.clear();
    std::istringstream in(text);
    std::string line;
    // number counts every line, comment and blank lines included, so errors name the line as an
    // editor shows it.
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        audio::Spectrum frame{};
        size_t count = 0;
        const char* p = line.c_str() + first;
        while (true) {
            while (*p == ' ' || *p == '\t' || *p == '\r')
                ++p;
            if (!*p)
                break;
            char* end = nullptr;
            errno = 0;
            const long long v = std::strtoll(p, &end, 10);
            // A value must be followed by a space, tab, CR or the end of the line. `12,13` fails
            // at the comma, and 3000000000 fails the 32-bit range check.
            if (end == p || (*end && *end != ' ' && *end != '\t' && *end != '\r') ||
                errno == ERANGE || v < std::numeric_limits<int32_t>::min() ||
                v > std::numeric_limits<int32_t>::max()) {
                error = "line " + std::to_string(number) + ": not a 32-bit integer";
                return false;
            }
            // Checked before storing, so a 501st value is reported instead of written past the
            // array.
            if (count == frame.size()) {
                error = "line " + std::to_string(number) + ": more than 500 values";
                return false;
            }
            frame[count++] = int32_t(v);
            p = end;
        }
        if (count != frame.size()) {
            error = "line " + std::to_string(number) + ": " + std::to_string(count) +
                    " values, not 500";
            return false;
        }
        // If a later line fails, frames keeps the frames parsed before it.
        frames.push_back(frame);
    }
    if (frames.empty()) {
        error = "no frames";
        return false;
    }
    return true;
}

bool ReadFrameRecording(const std::filesystem::path& file, std::vector<audio::Spectrum>& frames,
                        std::string& error) {
    std::error_code ec;
    // The error_code overload keeps a missing or unreadable path from throwing.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no such file";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseFrameRecording(text, frames, error);
}

std::string FormatFrame(const audio::Spectrum& frame) {
    std::string out;
    // Only an estimate of the line length; longer values just grow the string.
    out.reserve(frame.size() * 5);
    for (size_t i = 0; i < frame.size(); ++i) {
        if (i)
            out += ' ';
        out += std::to_string(frame[i]);
    }
    out += '\n';
    return out;
}

}  // namespace dravik::companion
