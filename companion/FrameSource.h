#pragma once
// Where the companion's analysis frames come from: the desktop's sound server, a test signal or
// a recording. Open and Close bracket the source's resources (the sound server connection), Start
// and Stop its frames; the frame sink runs on the source's own thread. All four are called from
// one thread, in a sensible order (CompanionState guarantees it); each call returns promptly.
#include <functional>
#include <string>

#include "audio/AudioLinkPackets.h"

namespace dravik::companion {

class FrameSource {
  public:
    using FrameSink = std::function<void(const audio::Spectrum&)>;

    virtual ~FrameSource() = default;
    virtual void Open() = 0;
    virtual void Start(FrameSink sink) = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;
    virtual std::string Describe() const = 0;
};

}  // namespace dravik::companion
