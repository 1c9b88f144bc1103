#pragma once
// The companion's state as the program's commands shape it: the registered program, whether the
// capture is open and running, and the ambient and style colours. Pure bookkeeping: applying an
// input says what the caller must do (open, start, stop or close the capture, send the colours).
#include <cstdint>
#include <string>
#include <vector>

#include "audio/AudioLinkPackets.h"

namespace dravik::companion {

class CompanionState {
  public:
    enum class Effect { OpenCapture, StartCapture, StopCapture, CloseCapture, SendColours };

    std::vector<Effect> Apply(const audio::CompanionInput& input);
    // The registered program's socket is gone: forget it, stop and close the capture.
    std::vector<Effect> PeerGone();

    // "inst-<pid>" of the registered program; empty when none is registered.
    const std::string& Peer() const { return peer_; }
    bool CaptureOpen() const { return open_; }
    bool CaptureRunning() const { return running_; }
    audio::Colours Colours() const;

  private:
    std::vector<Effect> StopAndClose();
    std::vector<Effect> Shutdown();  // also forgets the program
    std::vector<Effect> SetAmbient(int channel, int64_t value);

    std::string peer_;
    bool open_ = false;
    bool running_ = false;
    int32_t ambient_[3] = {0, 0, 0};
    audio::Rgb style_;
};

}  // namespace dravik::companion
