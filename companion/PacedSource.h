#pragma once
// The sources that need no sound server: a sine tone, a WAV file (looped), silence, or the
// frames of a recording (looped). A thread of their own keeps the hop rate (512 samples of 48 kHz,
// every 10.67 ms) against absolute deadlines, so that a test sees the pace of real capture.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FrameSource.h"

namespace dravik::companion {

// Samples at 48 kHz mono in [-1, 1] for the paced source: the next `count` of an endless signal.
class SignalGenerator {
  public:
    virtual ~SignalGenerator() = default;
    virtual void Next(float* out, size_t count) = 0;
};

std::unique_ptr<SignalGenerator> MakeSine(double hz, float amplitude);
std::unique_ptr<SignalGenerator> MakeSilence();
// The samples repeat from the start when they run out (one sample of silence if empty).
std::unique_ptr<SignalGenerator> MakeLoop(std::vector<float> samples);

// Analyses a generator's samples at the hop rate.
std::unique_ptr<FrameSource> MakeSignalSource(std::unique_ptr<SignalGenerator> signal,
                                              std::string description);
// Sends recorded frames at the hop rate.
std::unique_ptr<FrameSource> MakeReplaySource(std::vector<audio::Spectrum> frames,
                                              std::string description);

}  // namespace dravik::companion
