/*
 * Implements the test sources. Three SignalGenerators produce samples, and PacedSource runs a
 * worker thread that calls a tick once per hop. SignalSource's tick pulls one hop of samples into
 * a SoundAnalyzer, which calls the sink. ReplaySource's tick hands the next recorded frame
 * straight to the sink. Both loop their input without end.
 */
#include "PacedSource.h"

#include <chrono>
#include <cmath>

#include "SoundAnalyzer.h"
#include "platform/WorkerThread.h"

namespace dravik::companion {
namespace {

using Clock = std::chrono::steady_clock;
// With the 512-sample hop at 48 kHz this is 512e9 / 48000 = 10,666,666 ns; the integer division
// drops the fraction.
constexpr auto kHopTime = std::chrono::nanoseconds(1'000'000'000LL * kHop / kSampleRate);

class Sine : public SignalGenerator {
  public:
    // The phase advances by 2π·hz/rate per sample: 480 Hz gives 2π/100, one cycle every 100
    // samples.
    Sine(double hz, float amplitude)
        : step_(2 * std::acos(-1.0) * hz / kSampleRate), a_(amplitude) {}
    void Next(float* out, size_t count) override {
        for (size_t i = 0; i < count; ++i) {
            out[i] = a_ * float(std::sin(phase_));
            // Wrapping keeps the phase within one cycle, so its precision does not decay as the
            // tone runs on.
            phase_ = std::fmod(phase_ + step_, 2 * std::acos(-1.0));
        }
    }

  private:
    double step_, phase_ = 0;
    float a_;
};

class Silence : public SignalGenerator {
  public:
    void Next(float* out, size_t count) override { std::fill(out, out + count, 0.0f); }
};

class Loop : public SignalGenerator {
  public:
    explicit Loop(std::vector<float> s) : s_(std::move(s)) {
        // The single zero sample keeps the modulo in Next from dividing by zero.
        if (s_.empty())
            s_.push_back(0.0f);
    }
    void Next(float* out, size_t count) override {
        for (size_t i = 0; i < count; ++i) {
            out[i] = s_[at_];
            at_ = (at_ + 1) % s_.size();
        }
    }

  private:
    std::vector<float> s_;
    size_t at_ = 0;
};

// Runs `tick` once per hop until stopped; a thread that fell far behind (a stopped process)
// restarts its schedule instead of catching up in a burst.
class PacedSource : public FrameSource {
  public:
    explicit PacedSource(std::string description) : description_(std::move(description)) {}
    ~PacedSource() override { Stop(); }

    void Open() override {}
    void Close() override {}
    void Stop() override { thread_.Stop(1000); }
    std::string Describe() const override { return description_; }

  protected:
    void Run(std::function<void()> tick) {
        // Any previous thread is stopped first so two ticks never run at once.
        thread_.Stop(1000);
        thread_.Start([tick = std::move(tick)](platform::WorkerThread& self) {
            auto next = Clock::now();
            while (!self.StopRequested()) {
                tick();
                // Each deadline advances from the previous deadline, not from now, so sleep
                // overshoot does not accumulate into drift.
                next += kHopTime;
                const auto now = Clock::now();
                // More than 20 hops (about 213 ms) behind, the schedule restarts from now instead
                // of running the missed ticks back to back.
                if (now > next + 20 * kHopTime)
                    next = now;
                if (next > now) {
                    // Rounding up to whole milliseconds keeps the requested sleep from ending
                    // before the deadline.
                    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(next - now);
                    if (self.SleepOrStop(uint32_t(ms.count())))
                        break;
                }
            }
        });
    }

  private:
    std::string description_;
    platform::WorkerThread thread_{"audio-paced-source"};
};

class SignalSource : public PacedSource {
  public:
    SignalSource(std::unique_ptr<SignalGenerator> signal, std::string description)
        : PacedSource(std::move(description)), signal_(std::move(signal)) {}
    // Stopped here and not only in the base, because the base destructor runs after signal_ and
    // analyzer_ are destroyed, and the thread's tick uses them.
    ~SignalSource() override { Stop(); }

    void Start(FrameSink sink) override {
        // The old thread must end before analyzer_ is replaced, since its tick uses analyzer_.
        Stop();
        analyzer_ = std::make_unique<SoundAnalyzer>(std::move(sink));
        Run([this] {
            float block[kHop];
            signal_->Next(block, kHop);
            analyzer_->Push(block, kHop);
        });
    }

  private:
    std::unique_ptr<SignalGenerator> signal_;
    std::unique_ptr<SoundAnalyzer> analyzer_;
};

class ReplaySource : public PacedSource {
  public:
    ReplaySource(std::vector<audio::Spectrum> frames, std::string description)
        : PacedSource(std::move(description)), frames_(std::move(frames)) {}
    ~ReplaySource() override { Stop(); }

    void Start(FrameSink sink) override {
        Stop();
        Run([this, sink = std::move(sink)] {
            if (frames_.empty())
                return;
            sink(frames_[at_]);
            // Start does not reset at_, so a stopped replay resumes where it left off.
            at_ = (at_ + 1) % frames_.size();
        });
    }

  private:
    std::vector<audio::Spectrum> frames_;
    size_t at_ = 0;
};

}  // namespace

std::unique_ptr<SignalGenerator> MakeSine(double hz, float amplitude) {
    return std::make_unique<Sine>(hz, amplitude);
}

std::unique_ptr<SignalGenerator> MakeSilence() {
    return std::make_unique<Silence>();
}

std::unique_ptr<SignalGenerator> MakeLoop(std::vector<float> samples) {
    return std::make_unique<Loop>(std::move(samples));
}

std::unique_ptr<FrameSource> MakeSignalSource(std::unique_ptr<SignalGenerator> signal,
                                              std::string description) {
    return std::make_unique<SignalSource>(std::move(signal), std::move(description));
}

std::unique_ptr<FrameSource> MakeReplaySource(std::vector<audio::Spectrum> frames,
                                              std::string description) {
    return std::make_unique<ReplaySource>(std::move(frames), std::move(description));
}

}  // namespace dravik::companion
