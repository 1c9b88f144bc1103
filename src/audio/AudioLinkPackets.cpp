/*
 * Encodes and decodes the packets exchanged with the audio companion. Numbers travel as four
 * little-endian bytes through PutInt32 and GetInt32. MakeDataPacket and ReadData serve both array
 * payloads, with the array length as the template size. Commands go out as named messages, and
 * ParseCompanionInput checks the kind, tag, size, name and command range before it builds a
 * CompanionInput.
 */
#include "audio/AudioLinkPackets.h"

#include <strings.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace dravik::audio {
namespace {

using platform::InstancePacket;

// Lowest byte first; a negative value keeps its two's-complement bits, so -1 becomes FF FF FF FF.
void PutInt32(std::vector<uint8_t>& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

int32_t GetInt32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}

template <size_t N>
InstancePacket MakeDataPacket(uint32_t tag, const std::array<int32_t, N>& values) {
    InstancePacket p;
    p.kind = InstancePacket::Kind::CopyData;
    p.dwData = tag;
    // 4 * N bytes, so a spectrum packet carries 2000 bytes and a colour packet 24.
    p.data.reserve(4 * N);
    for (int32_t v : values)
        PutInt32(p.data, v);
    return p;
}

template <size_t N>
std::optional<std::array<int32_t, N>> ReadData(const InstancePacket& p, uint32_t tag) {
    if (p.kind != InstancePacket::Kind::CopyData || p.dwData != tag || p.data.empty())
        return std::nullopt;
    std::array<int32_t, N> out{};
    // For example, a 10-byte colour payload gives count 2: values 0 and 1 are read, the two
    // leftover bytes are dropped and values 2 to 5 stay zero.
    const size_t count = std::min(N, p.data.size() / 4);
    for (size_t i = 0; i < count; ++i)
        out[i] = GetInt32(p.data.data() + 4 * i);
    return out;
}

}  // namespace

InstancePacket MakeCommandPacket(AudioCommand command, int64_t argument) {
    InstancePacket p;
    p.kind = InstancePacket::Kind::Message;
    p.name = kAudioCommandMessage;
    p.wParam = static_cast<uint64_t>(command);
    p.lParam = argument;
    return p;
}

InstancePacket MakeStyleColourPacket(const Rgb& style) {
    InstancePacket p;
    p.kind = InstancePacket::Kind::CopyData;
    p.dwData = kStyleColourData;
    PutInt32(p.data, style.r);
    PutInt32(p.data, style.g);
    PutInt32(p.data, style.b);
    // The 12 bytes of R, G and B are padded with zeros to the fixed 40-byte size.
    p.data.resize(kStyleColourBytes, 0);
    return p;
}

std::optional<CompanionInput> ParseCompanionInput(const InstancePacket& p) {
    CompanionInput in;
    if (p.kind == InstancePacket::Kind::CopyData) {
        // Any size from 12 to 40 bytes is accepted, and only the first three values are read.
        if (p.dwData != kStyleColourData || p.data.size() < 12 || p.data.size() > kStyleColourBytes)
            return std::nullopt;
        in.kind = CompanionInput::Kind::StyleColour;
        in.style = {GetInt32(p.data.data()), GetInt32(p.data.data() + 4),
                    GetInt32(p.data.data() + 8)};
        return in;
    }
    // Registered message names compare case-insensitively, as window-message names do.
    if (::strcasecmp(p.name.c_str(), kAudioCommandMessage) != 0 ||
        p.wParam > static_cast<uint64_t>(AudioCommand::AmbientB))
        return std::nullopt;
    in.command = static_cast<AudioCommand>(p.wParam);
    in.argument = p.lParam;
    return in;
}

InstancePacket MakeSpectrumPacket(const Spectrum& values) {
    return MakeDataPacket(kSpectrumData, values);
}

InstancePacket MakeColourPacket(const Colours& values) {
    return MakeDataPacket(kColourData, values);
}

std::optional<Spectrum> ReadSpectrum(const InstancePacket& packet) {
    return ReadData<kSpectrumValues>(packet, kSpectrumData);
}

std::optional<Colours> ReadColours(const InstancePacket& packet) {
    return ReadData<kColourValues>(packet, kColourData);
}

std::string ProgramPeerName(int64_t pid) {
    // The pid must fit a positive int32; 0, negatives and larger values give the empty name.
    if (pid <= 0 || pid > std::numeric_limits<int32_t>::max())
        return std::string();
    return "inst-" + std::to_string(pid);
}

}  // namespace dravik::audio
