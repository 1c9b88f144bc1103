/*
 * Tracks the companion's state as inputs arrive and returns, as a list of effects, what the caller
 * must do; it never touches the capture or a socket itself. Apply handles style colours and each
 * command, sharing StopAndClose, Shutdown and SetAmbient with PeerGone. A colour change yields
 * SendColours only when the clamped value differs from the one held.
 */
#include "CompanionState.h"

#include <algorithm>

#include "platform/Trace.h"

namespace dravik::companion {
namespace {

using audio::AudioCommand;
using Effect = CompanionState::Effect;

// Colour channels are 0..255 whatever the sender put into the field.
int32_t Channel(int64_t v) {
    // Clamping happens in 64 bits before narrowing, so 300 becomes 255, -7 becomes 0, and a huge
    // value cannot wrap.
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 255));
}

}  // namespace

audio::Colours CompanionState::Colours() const {
    return {ambient_[0], ambient_[1], ambient_[2], style_.r, style_.g, style_.b};
}

std::vector<Effect> CompanionState::Apply(const audio::CompanionInput& in) {
    if (in.kind == audio::CompanionInput::Kind::StyleColour) {
        const audio::Rgb style{Channel(in.style.r), Channel(in.style.g), Channel(in.style.b)};
        // A repeated colour produces no effect, so it costs no send.
        if (style == style_)
            return {};
        style_ = style;
        return {Effect::SendColours};
    }
    switch (in.command) {
        case AudioCommand::Register: {
            const std::string peer = audio::ProgramPeerName(in.argument);
            if (peer.empty()) {
                platform::Trace("audio companion: command 0 with %lld names no program",
                                static_cast<long long>(in.argument));
                return {};
            }
            // A new registration replaces any earlier program and leaves the capture flags as they
            // were.
            peer_ = peer;
            platform::Trace("audio companion: sending to %s", peer_.c_str());
            // The new window starts from the colours the companion holds.
            return {Effect::SendColours};
        }
        case AudioCommand::Open:
        case AudioCommand::Start: {
            // Capturing for nobody would only cost CPU: the program registers first.
            if (peer_.empty()) {
                platform::Trace("audio companion: command %d before command 0 ignored",
                                static_cast<int>(in.command));
                return {};
            }
            std::vector<Effect> out;
            // Start implies Open. OpenCapture is pushed before StartCapture so the caller opens
            // before starting. A Start while already running yields nothing.
            if (!open_) {
                open_ = true;
                out.push_back(Effect::OpenCapture);
            }
            if (in.command == AudioCommand::Start && !running_) {
                running_ = true;
                out.push_back(Effect::StartCapture);
            }
            return out;
        }
        case AudioCommand::Stop:
            if (!running_)
                return {};
            running_ = false;
            return {Effect::StopCapture};
        case AudioCommand::Close:
            return StopAndClose();
        case AudioCommand::Exit:
            platform::Trace("audio companion: %s has gone; waiting for command 0", peer_.c_str());
            return Shutdown();
        case AudioCommand::AmbientR:
            return SetAmbient(0, in.argument);
        case AudioCommand::AmbientG:
            return SetAmbient(1, in.argument);
        case AudioCommand::AmbientB:
            return SetAmbient(2, in.argument);
    }
    // Command values outside the switch's cases fall through to no effect.
    return {};
}

std::vector<Effect> CompanionState::PeerGone() {
    if (peer_.empty())
        return {};
    platform::Trace("audio companion: %s is gone; waiting for command 0", peer_.c_str());
    return Shutdown();
}

std::vector<Effect> CompanionState::StopAndClose() {
    std::vector<Effect> out;
    // Stop comes before Close in the list, and each appears only when its flag says it is needed.
    // An already closed capture therefore yields an empty list.
    if (running_)
        out.push_back(Effect::StopCapture);
    if (open_)
        out.push_back(Effect::CloseCapture);
    running_ = open_ = false;
    return out;
}

std::vector<Effect> CompanionState::Shutdown() {
    // The peer is cleared so that Open or Start is ignored until command 0 registers a program
    // again.
    peer_.clear();
    return StopAndClose();
}

std::vector<Effect> CompanionState::SetAmbient(int channel, int64_t value) {
    const int32_t v = Channel(value);
    if (ambient_[channel] == v)
        return {};
    ambient_[channel] = v;
    return {Effect::SendColours};
}

}  // namespace dravik::companion
