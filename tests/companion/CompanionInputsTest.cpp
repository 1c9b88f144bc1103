// What the companion reads besides commands: frame recordings, WAV files and its command line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "CompanionOptions.h"
#include "FrameRecording.h"
#include "SoundAnalyzer.h"
#include "WavFile.h"
#include "support/TempDir.h"

using namespace dravik;
using namespace dravik::companion;

namespace {

// Builds one frame line of `count` copies of `value` joined by single spaces, e.g. Line(3) gives
// "1 1 1\n".
std::string Line(int count, const std::string& value = "1") {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += (i ? " " : "") + value;
    return s + "\n";
}

// A WAVE file of the given format whose samples are `values` (already in the format's units).
std::vector<uint8_t> Wav(int format, int channels, int rate, int bits,
                         const std::vector<int64_t>& values) {
    std::vector<uint8_t> b;
    auto put = [&](uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    // Sample width in whole bytes; 12 bits gives 1 byte, so the 12-bit case still writes a file
    // whose header says 12.
    const int bytes = bits / 8;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put(36 + values.size() * bytes, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'L', 'I', 'S', 'T'});
    put(3, 4);  // an odd-sized chunk before fmt: padded to even
    // Three bytes of body and one pad byte, so fmt starts at an even offset and the decoder must
    // skip the padding.
    b.insert(b.end(), {'a', 'b', 'c', 0});
    b.insert(b.end(), {'f', 'm', 't', ' '});
    put(16, 4);
    put(format, 2);
    put(channels, 2);
    put(rate, 4);
    // Byte rate, e.g. 48000 × 2 × 2 = 192000 for 16-bit stereo.
    put(rate * channels * bytes, 4);
    put(channels * bytes, 2);
    put(bits, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put(values.size() * bytes, 4);
    // Each value is written little-endian and cut to its width, so negatives keep their
    // two's-complement low bytes: -32768 at 2 bytes is 0x00 0x80.
    for (int64_t v : values)
        put(uint64_t(v), bytes);
    return b;
}

}  // namespace

TEST(FrameRecording, ReadsWhatItWritesAndRefusesBadLines) {
    audio::Spectrum a{}, b{};
    // The extremes of int32_t in bins 0 and 499 check that both ends of the range and of the frame
    // survive formatting and parsing.
    a[0] = -2147483647 - 1;
    a[499] = 2147483647;
    b[21] = 4096;
    std::vector<audio::Spectrum> frames;
    std::string error;
    // Comment and blank lines come before the frames and must be skipped without adding a frame.
    ASSERT_TRUE(
        ParseFrameRecording("# a comment\n\n" + FormatFrame(a) + FormatFrame(b), frames, error))
        << error;
    EXPECT_EQ(frames, (std::vector<audio::Spectrum>{a, b}));

    // Each text is paired with a part of the error it must give; the third shows that line numbers
    // count comment lines too.
    const std::pair<std::string, std::string> bad[] = {
        {Line(499), "line 1: 499 values, not 500"},
        {Line(501), "line 1: more than 500 values"},
        {"# x\n" + Line(499) + "7\n", "line 2: 499 values, not 500"},  // lines are counted
        {Line(500, "2147483648"), "line 1: not a 32-bit integer"},
        {Line(500, "1x"), "line 1: not a 32-bit integer"},
        {"# only comments\n", "no frames"},
    };
    for (const auto& [text, expected] : bad) {
        EXPECT_FALSE(ParseFrameRecording(text, frames, error)) << expected;
        // A substring match lets the message carry more than the expected phrase.
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
    // A line ending in CR LF still parses as 500 values.
    ASSERT_TRUE(ParseFrameRecording(Line(500, "-3") + "\r\n", frames, error)) << error;
    EXPECT_EQ(frames.at(0)[7], -3);
}

TEST(WavFile, DecodesEveryFormatToMono48kAndRefusesOthers) {
    std::vector<float> s;
    std::string error;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<float> expected;
    };
    // Gives a float's raw IEEE bit pattern so Wav can write it as a 32-bit format-3 sample.
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return int64_t(u);
    };
    // Worked values: stereo (16384 + 0) / 2 / 32768 = 0.25; 8-bit is unsigned around 128, so 192
    // is 64 / 128 = 0.5; 24-bit 0xC00000 is -0x400000, i.e. -0.5; NaN reads 0; at 24 kHz each
    // input sample becomes two, with midpoints between neighbours and the last value held.
    const Case good[] = {
        {"16-bit stereo: channels averaged",
         Wav(1, 2, 48000, 16, {16384, 0, -32768, -32768}),
         {0.25f, -1.0f}},
        {"8-bit", Wav(1, 1, 48000, 8, {128, 192}), {0.0f, 0.5f}},
        {"24-bit", Wav(1, 1, 48000, 24, {0x400000, 0xC00000}), {0.5f, -0.5f}},
        {"float, clipped at full scale",
         Wav(3, 1, 48000, 32, {bits(0.5f), bits(-3.0f), bits(100.0f), bits(std::nanf(""))}),
         {0.5f, -1.0f, 1.0f, 0.0f}},
        {"24 kHz: resampled", Wav(1, 1, 24000, 16, {0, 16384}), {0.0f, 0.25f, 0.5f, 0.5f}},
    };
    for (const Case& c : good) {
        ASSERT_TRUE(DecodeWav(c.bytes, s, error)) << c.what << ": " << error;
        ASSERT_EQ(s.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < s.size(); ++i)
            EXPECT_NEAR(s[i], c.expected[i], 1e-4) << c.what << " sample " << i;
    }
    std::vector<uint8_t> cut = Wav(1, 1, 48000, 16, {1000, 2000, 3000});
    cut.resize(cut.size() - 1);  // a file cut off keeps its whole samples
    // Three samples are six data bytes; cutting one leaves five, so two whole samples decode.
    ASSERT_TRUE(DecodeWav(cut, s, error)) << error;
    EXPECT_EQ(s.size(), 2u);

    const std::pair<std::vector<uint8_t>, std::string> bad[] = {
        {{'R', 'I', 'F', 'F'}, "not a RIFF WAVE file"},
        {Wav(2, 1, 48000, 16, {0}), "not PCM or 32-bit float samples"},  // ADPCM
        {Wav(1, 1, 48000, 12, {0}), "not PCM or 32-bit float samples"},
        {Wav(1, 0, 48000, 16, {0}), "unsupported channel count or rate"},
        {Wav(1, 1, 10, 16, {0}), "unsupported channel count or rate"},
    };
    for (const auto& [bytes, expected] : bad) {
        EXPECT_FALSE(DecodeWav(bytes, s, error)) << expected;
        // Unlike the frame test, the WAV errors must match exactly.
        EXPECT_EQ(error, expected);
    }
}

TEST(CompanionOptions, BadSourcesAndOptionsSayWhy) {
    test::TempDir dir;
    // A file that exists but is not RIFF, so the error must come from reading its contents.
    std::ofstream(dir / "noise.txt") << "not a wave";
    const std::string notWav = "--source=wav:" + (dir / "noise.txt").string();
    const std::string missing = (dir / "missing").string();
    const std::pair<std::vector<const char*>, std::string> cases[] = {
        {{"--source=sine:0"}, "above 0 and below 24000"},
        {{"--source=sine:24000"}, "above 0 and below 24000"},
        {{"--source=sine:1k"}, "above 0 and below 24000"},
        {{"--source=sine:"}, "above 0 and below 24000"},
        {{notWav.c_str()}, "not a RIFF WAVE file"},
        {{"--source=wav:"}, "no file named"},
        {{"--source=mic"}, "not pulse, sine:HZ, wav:FILE or silence"},
        {{"--replay", missing.c_str()}, "no such file"},
        {{"--replay"}, "--replay needs a value"},
        {{"--source=silence", "--replay=x"}, "exclude each other"},
        {{"--loud"}, "unknown option --loud"},
    };
    for (const auto& [args, expected] : cases) {
        // A program name goes first, as in a real argv.
        std::vector<const char*> argv = {"dravik-audio"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string error;
        auto options = ParseCompanionOptions(int(argv.size()), argv.data(), error);
        // Some errors appear only when the source is made, so a parse that succeeds must still
        // fail in MakeSource and fill `error`.
        if (options) {
            EXPECT_EQ(MakeSource(*options, error), nullptr) << args[0];
        }
        EXPECT_NE(error.find(expected), std::string::npos) << args[0] << ": " << error;
    }
    // The value may also follow the option as a separate argument, and a sine frequency may be
    // fractional.
    std::vector<const char*> argv = {"dravik-audio", "--source", "sine:440.5", "--record=f"};
    std::string error;
    auto options = ParseCompanionOptions(int(argv.size()), argv.data(), error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->record, "f");
    auto source = MakeSource(*options, error);
    ASSERT_NE(source, nullptr) << error;
    EXPECT_EQ(source->Describe(), "a sine tone of 440.5 Hz");
}
