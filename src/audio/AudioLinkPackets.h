#pragma once
// What the program and its audio-capture companion (dravik-audio) say to each other over the
// instance sockets. The program sends commands (the registered message named below, wParam the
// command, lParam its argument) and the style colour (data 10); the companion sends the sound
// analysis (data 1: 500 int32) and the colours (data 2: six int32). Every value is little-endian.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/InstancePacket.h"

namespace dravik::audio {

// The companion's lock ("<name>.lock") and its socket ("<name>.sock") in the runtime folder.
inline constexpr const char* kCompanionName = "DravikAudioRecord";
// The registered message that carries commands to the companion.
inline constexpr const char* kAudioCommandMessage = "{4695579F-999A-41d4-9FAF-EFFCE93EBE19}";

enum class AudioCommand : int {
    Register = 0,  // lParam: the program's pid; the companion sends to its "inst-<pid>" socket
    Start = 1,
    Stop = 2,
    Open = 3,
    Close = 4,
    Exit = 5,  // the program is going away
    AmbientR = 6,
    AmbientG = 7,
    AmbientB = 8,
};

inline constexpr uint32_t kSpectrumData = 1;
inline constexpr uint32_t kColourData = 2;
inline constexpr uint32_t kStyleColourData = 10;
inline constexpr size_t kSpectrumValues = 500;
inline constexpr size_t kColourValues = 6;
inline constexpr size_t kStyleColourBytes = 40;

using Spectrum = std::array<int32_t, kSpectrumValues>;
// Ambient R, G, B as given by the program, then the style's R, G, B.
using Colours = std::array<int32_t, kColourValues>;

struct Rgb {
    int32_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// One packet to the companion, checked: a known command with its argument, or the style colour.
struct CompanionInput {
    enum class Kind { Command, StyleColour };
    Kind kind = Kind::Command;
    AudioCommand command = AudioCommand::Register;
    int64_t argument = 0;
    Rgb style;
};

platform::InstancePacket MakeCommandPacket(AudioCommand command, int64_t argument = 0);
platform::InstancePacket MakeStyleColourPacket(const Rgb& style);
// nullopt for anything else: another message, an unknown command, a style colour shorter than
// its three values or longer than its 40 bytes.
std::optional<CompanionInput> ParseCompanionInput(const platform::InstancePacket& packet);

platform::InstancePacket MakeSpectrumPacket(const Spectrum& values);
platform::InstancePacket MakeColourPacket(const Colours& values);
// The program's reading of data 1 and 2: nullopt for another tag or an empty payload; at most the
// packet's values are taken (2000 and 24 bytes), a shorter payload leaves the rest zero, and the
// bytes of an incomplete last value are ignored.
std::optional<Spectrum> ReadSpectrum(const platform::InstancePacket& packet);
std::optional<Colours> ReadColours(const platform::InstancePacket& packet);

// The instance socket name of the program with this pid ("inst-<pid>"); empty for a pid that
// cannot be one.
std::string ProgramPeerName(int64_t pid);

}  // namespace dravik::audio
