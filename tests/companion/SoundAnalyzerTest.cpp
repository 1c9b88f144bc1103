// The analysis on known signals: a tone peaks in its bin at the documented scale, silence reads
// zero, and frames come one per hop once the first window is full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SoundAnalyzer.h"

using namespace dravik;
using namespace dravik::companion;

namespace {

std::vector<float> Tone(double hz, float amplitude, size_t count) {
    std::vector<float> s(count);
    for (size_t i = 0; i < count; ++i)
        s[i] = amplitude * float(std::sin(2 * std::acos(-1.0) * hz * double(i) / kSampleRate));
    return s;
}

std::vector<audio::Spectrum> Analyse(const std::vector<float>& samples, size_t chunk) {
    std::vector<audio::Spectrum> frames;
    SoundAnalyzer a([&](const audio::Spectrum& f) { frames.push_back(f); });
    for (size_t at = 0; at < samples.size(); at += chunk)
        a.Push(samples.data() + at, std::min(chunk, samples.size() - at));
    return frames;
}

}  // namespace

TEST(SoundAnalyzer, ATonePeaksInItsBinAtTheDocumentedScale) {
    struct Case {
        double hz;
        float amplitude;
        size_t bin;
        int32_t low, high;  // the peak's value
    };
    // 46.875 Hz per bin. At a bin's centre the peak is 8192 × amplitude; between two centres
    // the Hann window's scalloping costs up to 15 %.
    const Case cases[] = {
        {1000, 0.5f, 21, 3400, 4200},          {5000, 0.5f, 107, 3400, 4200},
        {46.875 * 40, 1.0f, 40, 8150, 8192},   {46.875 * 40, 0.25f, 40, 2030, 2070},
        {46.875 * 499, 0.5f, 499, 4050, 4150},
    };
    for (const Case& c : cases) {
        const auto frames = Analyse(Tone(c.hz, c.amplitude, 48000 / 4), 441);
        ASSERT_FALSE(frames.empty());
        const auto& last = frames.back();
        const auto peak = std::max_element(last.begin(), last.end());
        EXPECT_EQ(size_t(peak - last.begin()), c.bin) << c.hz << " Hz";
        EXPECT_GE(*peak, c.low) << c.hz << " Hz";
        EXPECT_LE(*peak, c.high) << c.hz << " Hz";
        // Away from the tone the window's side lobes stay small.
        EXPECT_LT(last[(c.bin + 250) % 500], 10) << c.hz << " Hz";
    }
}

TEST(SoundAnalyzer, OneFramePerHopAfterTheFirstWindowAndSilenceReadsZero) {
    for (size_t chunk : {size_t(1), size_t(512), size_t(700), size_t(5000)}) {
        const auto frames = Analyse(std::vector<float>(1024 + 512 * 9 + 511, 0.0f), chunk);
        EXPECT_EQ(frames.size(), 10u) << "chunks of " << chunk;
        for (const auto& f : frames)
            EXPECT_EQ(*std::max_element(f.begin(), f.end()), 0);
    }
    // Full-scale square waves and garbage stay inside the scale.
    std::vector<float> loud(4096);
    for (size_t i = 0; i < loud.size(); ++i)
        loud[i] = (i / 7) % 2 ? 1.0f : -1.0f;
    loud[100] = std::nanf("");
    loud[200] = INFINITY;
    for (const auto& f : Analyse(loud, 4096))
        for (int32_t v : f)
            ASSERT_TRUE(v >= 0 && v <= kFullScale) << v;
}

// Windows overlap by half, so a full-scale tone that starts or stops moves its bin by about 4096
// from one frame to the next (half a window of it): the loudest music gives differences up to
// about 4000, twice the keyboard's band limit.
TEST(SoundAnalyzer, AToneThatComesAndGoesMovesItsBinByAbout4096) {
    std::vector<float> samples = Tone(46.875 * 30, 1.0f, 4096);
    samples.resize(8192, 0.0f);
    const auto frames = Analyse(samples, 512);
    int32_t biggest = 0;
    for (size_t i = 1; i < frames.size(); ++i)
        biggest = std::max(biggest, std::abs(frames[i][30] - frames[i - 1][30]));
    EXPECT_GE(biggest, 3800);
    EXPECT_LE(biggest, 4400);
    EXPECT_EQ(frames.back()[30], 0);
}
