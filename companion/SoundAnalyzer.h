#pragma once
// The sound analysis: 48 kHz mono samples in [-1, 1], a Hann-windowed FFT over 1024 samples every
// 512 (FFTW, planned once), and of each transform the first 500 magnitudes, scaled so that a
// full-scale sine at a bin's centre reads kFullScale in that bin (value = 32 × |X_k|, at most
// kFullScale, the bar graph's full scale). Windows overlap by half, so a full-scale tone that
// starts or stops changes its bin by about 4096 from one frame to the next: the loudest music gives
// frame-to-frame differences up to about 4000.
#include <cstddef>
#include <functional>
#include <memory>

#include "audio/AudioLinkPackets.h"

namespace dravik::companion {

inline constexpr int kSampleRate = 48000;
inline constexpr size_t kWindow = 1024;
inline constexpr size_t kHop = 512;
inline constexpr int32_t kFullScale = 8192;

class SoundAnalyzer {
  public:
    using FrameSink = std::function<void(const audio::Spectrum&)>;

    explicit SoundAnalyzer(FrameSink sink);
    ~SoundAnalyzer();
    SoundAnalyzer(const SoundAnalyzer&) = delete;
    SoundAnalyzer& operator=(const SoundAnalyzer&) = delete;

    // Takes samples; emits one frame for every hop once a window is full.
    void Push(const float* samples, size_t count);
    // Forgets the samples held (a new stream starts a new window).
    void Reset() { held_ = 0; }

    // The bin of a frequency (46.875 Hz per bin).
    static size_t BinOf(double hz) { return size_t(hz * kWindow / kSampleRate + 0.5); }

  private:
    void Analyse();

    struct Fft;
    std::unique_ptr<Fft> fft_;
    FrameSink sink_;
    float window_[kWindow];
    float samples_[kWindow];
    size_t held_ = 0;
    audio::Spectrum frame_{};
};

}  // namespace dravik::companion
