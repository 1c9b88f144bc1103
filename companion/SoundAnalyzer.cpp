/*
 * Turns the incoming sample stream into spectrum frames. Push gathers samples into a window and,
 * each time the window is full, calls Analyse, which applies the window, runs the real FFT and
 * hands the rounded, clamped magnitudes to the sink. Push then keeps the newer half of the samples
 * as the start of the next window. The FFT buffers and plan live in Fft, made once for each
 * analyser.
 */
#include "SoundAnalyzer.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace dravik::companion {
namespace {

// FFTW's planner is not thread-safe; only execution is.
std::mutex gPlannerLock;

constexpr float kScale = 32.0f;  // 32 × (1024 / 4) = 8192 for a full-scale sine at a bin centre

}  // namespace

// The arrays come from FFTW's own allocator for its alignment, and the real transform of kWindow
// samples fills kWindow / 2 + 1 complex bins.
struct SoundAnalyzer::Fft {
    float* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan plan = nullptr;

    Fft() {
        std::lock_guard<std::mutex> lock(gPlannerLock);
        in = fftwf_alloc_real(kWindow);
        out = fftwf_alloc_complex(kWindow / 2 + 1);
        plan = fftwf_plan_dft_r2c_1d(int(kWindow), in, out, FFTW_ESTIMATE);
    }
    ~Fft() {
        // Destroying a plan also goes through the planner, so it takes the same lock as creating
        // one.
        std::lock_guard<std::mutex> lock(gPlannerLock);
        fftwf_destroy_plan(plan);
        fftwf_free(out);
        fftwf_free(in);
    }
};

SoundAnalyzer::SoundAnalyzer(FrameSink sink)
    : fft_(std::make_unique<Fft>()), sink_(std::move(sink)) {
    // The periodic Hann window, so that overlapping windows at half a window sum to one.
    const double pi = std::acos(-1.0);
    for (size_t i = 0; i < kWindow; ++i)
        window_[i] = float(0.5 - 0.5 * std::cos(2 * pi * double(i) / double(kWindow)));
}

SoundAnalyzer::~SoundAnalyzer() = default;

void SoundAnalyzer::Push(const float* samples, size_t count) {
    while (count > 0) {
        // For example, from empty a push of 1536 samples fills 1024, emits a frame and keeps 512,
        // then takes the remaining 512 for a second frame.
        const size_t take = std::min(count, kWindow - held_);
        std::memcpy(samples_ + held_, samples, take * sizeof(float));
        held_ += take;
        samples += take;
        count -= take;
        if (held_ == kWindow) {
            Analyse();
            std::memmove(samples_, samples_ + kHop, (kWindow - kHop) * sizeof(float));
            held_ = kWindow - kHop;
        }
    }
}

void SoundAnalyzer::Analyse() {
    for (size_t i = 0; i < kWindow; ++i)
        fft_->in[i] = samples_[i] * window_[i];
    fftwf_execute(fft_->plan);
    for (size_t k = 0; k < audio::kSpectrumValues; ++k) {
        const float re = fft_->out[k][0], im = fft_->out[k][1];
        const float v = kScale * std::sqrt(re * re + im * im);
        // A non-finite magnitude becomes 0 before it reaches the int conversion; other magnitudes
        // are rounded to the nearest value, at most kFullScale.
        frame_[k] = std::isfinite(v) ? int32_t(std::min(v, float(kFullScale)) + 0.5f) : 0;
    }
    sink_(frame_);
}

}  // namespace dravik::companion
