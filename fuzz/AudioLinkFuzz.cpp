// The packets between the program and its audio companion, both ways, and the companion's other
// outside inputs. The input is a run of chunks, each a 16-bit little-endian length and that many
// bytes: every chunk goes through the instance-packet parser; what parses is read as a companion
// input (applied in order to one companion state, whose invariants are checked after each step)
// and as the program's data 1 and 2 (which must survive a round trip). The last chunk is also
// read as a frame recording and as a WAV file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CompanionState.h"
#include "FrameRecording.h"
#include "WavFile.h"
#include "audio/AudioLinkPackets.h"
#include "platform/InstancePacket.h"

using namespace dravik;

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckState(const companion::CompanionState& s) {
    for (int32_t v : s.Colours())
        Check(v >= 0 && v <= 255);
    Check(!s.CaptureRunning() || s.CaptureOpen());
    Check(!s.CaptureOpen() || !s.Peer().empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    companion::CompanionState state;
    std::vector<uint8_t> last;
    while (size >= 2) {
        const size_t len = std::min<size_t>(size - 2, size_t(data[0]) | size_t(data[1]) << 8);
        last.assign(data + 2, data + 2 + len);
        data += 2 + len;
        size -= 2 + len;

        auto packet = platform::DecodeInstancePacket(last.data(), last.size());
        if (!packet)
            continue;
        if (auto input = audio::ParseCompanionInput(*packet)) {
            state.Apply(*input);
            CheckState(state);
        }
        if (auto s = audio::ReadSpectrum(*packet))
            Check(audio::ReadSpectrum(audio::MakeSpectrumPacket(*s)) == s);
        if (auto c = audio::ReadColours(*packet))
            Check(audio::ReadColours(audio::MakeColourPacket(*c)) == c);
    }
    state.PeerGone();
    CheckState(state);
    Check(state.Peer().empty() && !state.CaptureOpen());

    std::vector<audio::Spectrum> frames;
    std::string error;
    const std::string text(last.begin(), last.end());
    if (companion::ParseFrameRecording(text, frames, error)) {
        std::string again;
        for (const auto& f : frames)
            again += companion::FormatFrame(f);
        std::vector<audio::Spectrum> back;
        Check(companion::ParseFrameRecording(again, back, error) && back == frames);
    }
    std::vector<float> samples;
    if (companion::DecodeWav(last, samples, error))
        for (float v : samples)
            Check(v >= -1.0001f && v <= 1.0001f);
    return 0;
}
