#pragma once
// Capture of what the desktop plays: a 48 kHz mono record stream on the default sink's monitor
// ("@DEFAULT_MONITOR@") through the PulseAudio protocol (PulseAudio, or PipeWire's pipewire-pulse),
// analysed as it arrives. A server that is not there or goes away is traced once with the reason
// and tried again every two seconds at most, sending nothing meanwhile; when the default sink
// changes, the stream is made anew on the new sink's monitor. The server is the one libpulse
// finds (PULSE_SERVER, the user's runtime folder).
#include <memory>

#include "FrameSource.h"

namespace dravik::companion {

std::unique_ptr<FrameSource> MakePulseCapture();

}  // namespace dravik::companion
