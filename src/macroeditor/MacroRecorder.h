#pragma once
// Recording into the action rows: each captured key or mouse button becomes a row placed by
// the capture mode (append, before the selected row, after it, or replacing it), and the pause
// before the next event becomes the row's delay (measured, fixed, or none).
#include <cstdint>
#include <functional>
#include <optional>

#include "macroeditor/MacroRows.h"
#include "macros/HookRecords.h"

namespace dravik {

enum class DelayMode { Measured = 1, Fixed = 2, None = 3 };

inline constexpr uint16_t kDefaultFixedDelay = 50;

class MacroRecorder {
  public:
    using Clock = std::function<uint64_t()>;  // milliseconds
    explicit MacroRecorder(MacroRows& rows, Clock clock = {});

    // Starts a recording: every piece of state from an earlier one is forgotten.
    void SetClock(Clock clock) {
        if (clock)
            clock_ = std::move(clock);
    }
    void Start(int captureMode, DelayMode delayMode, uint16_t fixedDelay);
    void Stop() { mode_ = kCaptureNone; }
    bool Recording() const { return mode_ != kCaptureNone; }
    int Mode() const { return mode_; }
    uint16_t FixedDelay() const { return fixedDelay_; }

    // A captured key (message 0x100/0x104 down, 0x101/0x105 up). True when a row was added or
    // changed.
    bool RecordKey(uint32_t message, const HookKeyRecord& record);
    // A captured mouse button; inside: the press lies on the button that stops the recording.
    bool RecordButton(uint32_t message, const HookMouseRecord& record, bool onStopButton);

    // The rows changed outside the recorder (a macro was selected or rows were edited): the row
    // recorded last is no longer known.
    void ForgetPrevious() { previous_ = -1; }

  private:
    bool Place(const MacroEvent& event);

    MacroRows& rows_;
    Clock clock_;
    int mode_ = kCaptureNone;
    DelayMode delayMode_ = DelayMode::Measured;
    uint16_t fixedDelay_ = kDefaultFixedDelay;
    uint64_t lastTime_ = 0;
    int previous_ = -1;                    // the row recorded just before, while it is still known
    std::optional<uint32_t> lastKeyDown_;  // scan code | extended flag << 16
    std::optional<uint32_t> lastMouseMessage_;
};

}  // namespace dravik
