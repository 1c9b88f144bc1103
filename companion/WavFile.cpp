/*
 * Turns WAVE bytes into the 48 kHz mono samples that SoundAnalyzer takes. ReadWavFile checks that
 * the path is a regular file within the size limit, reads it whole and hands the bytes to
 * DecodeWav. DecodeWav walks the RIFF chunks for the format and the data, converts each channel's
 * sample with Sample, averages the channels and resamples linearly when the rate differs. Each
 * failure returns false with a short reason in error, and DecodeWav clears samples first.
 */
#include "WavFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "SoundAnalyzer.h"

namespace dravik::companion {
namespace {

// Reads 1 to 4 bytes as an unsigned little-endian value, so 0x34 0x12 gives 0x1234.
uint32_t Le(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

// One sample of the given format as [-1, 1].
float Sample(const uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        float f;
        const uint32_t u = Le(p, 4);
        std::memcpy(&f, &u, 4);
        // Beyond full scale is clipped, as a sound card would; NaN is silence.
        return f == f ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
    }
    // Integer PCM is signed except at 8 bits, where 128 is silence; each width is divided by 2 to
    // the power bits - 1, so the most negative code gives exactly -1.
    switch (bits) {
        case 8:
            return (float(p[0]) - 128.0f) / 128.0f;
        case 16:
            return float(int16_t(Le(p, 2))) / 32768.0f;
        case 24:
            // Moving the 24 bits to the top of an int32 and back sign-extends them, so FF FF FF
            // gives -1 rather than 16777215.
            return float(int32_t(Le(p, 3) << 8) >> 8) / 8388608.0f;
        default:
            return float(double(int32_t(Le(p, 4))) / 2147483648.0);
    }
}

// Files longer than this are refused rather than read whole: ten minutes at 48 kHz stereo 32 bit.
constexpr size_t kMaxWavBytes = 10u * 60 * 48000 * 8;

}  // namespace

bool DecodeWav(const std::vector<uint8_t>& b, std::vector<float>& samples, std::string& error) {
    samples.clear();
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    // Each chunk is a 4-byte tag, a 4-byte size and a body padded to even length, and the walk
    // continues while a whole header still fits.
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = Le(b.data() + at + 4, 4);
        const uint8_t* body = b.data() + at + 8;
        const size_t avail = b.size() - at - 8;
        // The fmt fields sit at body offsets 0 (format), 2 (channels), 4 (rate) and 14 (bits per
        // sample).
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16 && avail >= 16) {
            format = int(Le(body, 2));
            channels = int(Le(body + 2, 2));
            rate = Le(body + 4, 4);
            bits = int(Le(body + 14, 2));
            // An extensible format keeps its real format code in the first two bytes of the
            // subformat, 24 bytes into the body.
            if (format == 0xFFFE && size >= 26 && avail >= 26)  // WAVE_FORMAT_EXTENSIBLE
                format = int(Le(body + 24, 2));
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            data = body;
            dataSize = std::min<size_t>(size, avail);  // a cut-off file keeps what is there
            // The walk stops at the data chunk, so a fmt chunk placed after it is never read and
            // the result is the no format chunk error.
            break;
        }
        if (size > avail)
            break;
        at += 8 + size + (size & 1);
    }
    const bool isFloat = format == 3 && bits == 32;
    if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !isFloat) {
        error = format == 0 ? "no format chunk" : "not PCM or 32-bit float samples";
        return false;
    }
    if (channels < 1 || channels > 32 || rate < 1000 || rate > 768000) {
        error = "unsupported channel count or rate";
        return false;
    }
    if (!data) {
        error = "no data chunk";
        return false;
    }
    // Here bits is at least 8 and channels at least 1, so frameBytes is never zero; a partial last
    // frame is dropped, so 10 bytes of 16-bit stereo give 2 frames.
    const size_t frameBytes = size_t(channels) * size_t(bits / 8);
    const size_t frames = dataSize / frameBytes;
    std::vector<float> mono(frames);
    for (size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += Sample(data + f * frameBytes + size_t(c) * size_t(bits / 8), bits, isFloat);
        mono[f] = sum / float(channels);
    }
    if (rate == uint32_t(kSampleRate) || mono.empty()) {
        samples = std::move(mono);
        return true;
    }
    // At 44100 Hz, step is 0.91875, so 44100 frames give 48000 samples, and sample 1 falls at
    // 0.91875, between mono[0] and mono[1].
    const double step = double(rate) / kSampleRate;
    const size_t out = size_t(double(frames) / step);
    samples.resize(out);
    for (size_t i = 0; i < out; ++i) {
        const double pos = double(i) * step;
        const size_t j = size_t(pos);
        const float frac = float(pos - double(j));
        const float next = j + 1 < frames ? mono[j + 1] : mono[j];
        samples[i] = mono[j] + (next - mono[j]) * frac;
    }
    return true;
}

bool ReadWavFile(const std::filesystem::path& file, std::vector<float>& samples,
                 std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no such file";
        return false;
    }
    // The error_code overload returns the largest value when the size cannot be read, so that case
    // is refused as well.
    if (std::filesystem::file_size(file, ec) > kMaxWavBytes) {
        error = "longer than ten minutes";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // Reaching the end sets eof, whereas a stream that fails without it, such as one that never
    // opened, is refused.
    if (!in && !in.eof()) {
        error = "cannot be read";
        return false;
    }
    return DecodeWav(bytes, samples, error);
}

}  // namespace dravik::companion
