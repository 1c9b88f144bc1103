// The packets between the program and its audio companion, through the real instance-packet
// encoder and decoder: what each side makes is what the other reads, and what does not fit is
// refused or cut as the reader's rules say.
#include <gtest/gtest.h>

#include "audio/AudioLinkPackets.h"

using namespace dravik;
using namespace dravik::audio;
using platform::InstancePacket;

namespace {

// A packet is encoded and decoded again, so every test goes through the real byte format; if
// decoding fails, an empty packet is returned so that the checks after it fail instead of
// throwing.
InstancePacket Wire(const InstancePacket& p) {
    const auto bytes = platform::EncodeInstancePacket(p);
    auto back = platform::DecodeInstancePacket(bytes.data(), bytes.size());
    EXPECT_TRUE(back.has_value());
    return back.value_or(InstancePacket{});
}

// Builds a raw CopyData packet whose tag goes in dwData, so the readers can be given payloads the
// makers would never produce.
InstancePacket Data(uint32_t tag, std::vector<uint8_t> bytes) {
    InstancePacket p;
    p.kind = InstancePacket::Kind::CopyData;
    p.dwData = tag;
    p.data = std::move(bytes);
    return p;
}

}  // namespace

TEST(AudioLinkPackets, EachSideReadsWhatTheOtherMakes) {
    Spectrum s{};
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int32_t(i * 17) - 3000;  // negatives too: the values are signed
    const InstancePacket spectrum = Wire(MakeSpectrumPacket(s));
    EXPECT_EQ(spectrum.dwData, 1u);
    // 500 values of 4 bytes each make the 2000-byte spectrum payload.
    EXPECT_EQ(spectrum.data.size(), 2000u);
    EXPECT_EQ(ReadSpectrum(spectrum), s);
    // The colour reader refuses a tag-1 packet even though it has data.
    EXPECT_EQ(ReadColours(spectrum), std::nullopt);

    const Colours c = {1, 2, 3, 250, 0, 255};
    const InstancePacket colours = Wire(MakeColourPacket(c));
    EXPECT_EQ(colours.dwData, 2u);
    // Six colours of 4 bytes each make 24 bytes.
    EXPECT_EQ(colours.data.size(), 24u);
    EXPECT_EQ(ReadColours(colours), c);

    const InstancePacket style = Wire(MakeStyleColourPacket({10, 1, 200}));
    EXPECT_EQ(style.dwData, 10u);
    ASSERT_EQ(style.data.size(), 40u);
    // The three values come first as little-endian 32-bit integers, and the rest of the 40 bytes
    // is padding.
    EXPECT_EQ(std::vector<uint8_t>(style.data.begin(), style.data.begin() + 12),
              (std::vector<uint8_t>{10, 0, 0, 0, 1, 0, 0, 0, 200, 0, 0, 0}));
    auto in = ParseCompanionInput(style);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->kind, CompanionInput::Kind::StyleColour);
    EXPECT_EQ(in->style, (Rgb{10, 1, 200}));

    for (int c = 0; c <= 8; ++c) {
        auto cmd = ParseCompanionInput(Wire(MakeCommandPacket(AudioCommand(c), 4242)));
        ASSERT_TRUE(cmd) << c;
        EXPECT_EQ(int(cmd->command), c);
        EXPECT_EQ(cmd->argument, 4242);
    }
}

TEST(AudioLinkPackets, ReadersRefuseOrCutWhatDoesNotFit) {
    // The program's reader: empty payloads are ignored, at most 500 values are taken, a short
    // payload leaves the rest zero and a partial value is not read.
    EXPECT_EQ(ReadSpectrum(Data(1, {})), std::nullopt);
    // 2004 bytes hold 501 values; only 500 are read, and each is built from four 0x01 bytes.
    auto longer = ReadSpectrum(Data(1, std::vector<uint8_t>(2004, 1)));
    ASSERT_TRUE(longer);
    EXPECT_EQ((*longer)[499], 0x01010101);
    // Six bytes are one whole value (5) and two left-over bytes, which are not read, so value 1
    // stays 0.
    auto shorter = ReadSpectrum(Data(1, {5, 0, 0, 0, 6, 0}));
    ASSERT_TRUE(shorter);
    EXPECT_EQ((*shorter)[0], 5);
    EXPECT_EQ((*shorter)[1], 0);
    // Four 0xFF bytes read as the signed value -1.
    EXPECT_EQ(ReadColours(Data(2, {255, 255, 255, 255})).value()[0], -1);

    // The companion's reader.
    struct Case {
        const char* what;
        InstancePacket packet;
    };
    InstancePacket otherMessage = MakeCommandPacket(AudioCommand::Start);
    otherMessage.name = "{4695579F-999A-41d4-9FAF-EFFCE93EBF18}";
    InstancePacket unknownCommand = MakeCommandPacket(AudioCommand::Start);
    unknownCommand.wParam = 9;
    InstancePacket hugeCommand = MakeCommandPacket(AudioCommand::Start);
    hugeCommand.wParam = ~0ull;
    const Case refused[] = {
        {"another registered message", otherMessage},
        {"command 9", unknownCommand},
        {"a command number beyond int", hugeCommand},
        {"a style colour of two values", Data(10, std::vector<uint8_t>(8, 1))},
        {"a style colour over 40 bytes", Data(10, std::vector<uint8_t>(41, 1))},
        {"data 1 sent to the companion", Data(1, std::vector<uint8_t>(2000, 1))},
    };
    for (const Case& c : refused)
        EXPECT_EQ(ParseCompanionInput(c.packet), std::nullopt) << c.what;
    InstancePacket lower = MakeCommandPacket(AudioCommand::Stop);
    // The same name written with its letters in other case is still accepted.
    lower.name = "{4695579f-999a-41D4-9faf-effce93ebe19}";
    EXPECT_TRUE(ParseCompanionInput(lower)) << "message names compare case-insensitively";
    EXPECT_TRUE(ParseCompanionInput(Data(10, std::vector<uint8_t>(12, 1))))
        << "three values without padding";
}

TEST(AudioLinkPackets, RegistrationNamesTheProgramsInstanceSocket) {
    EXPECT_EQ(ProgramPeerName(1234), "inst-1234");
    // Zero, negative numbers and numbers too large for a process id give an empty name instead of
    // a socket name.
    EXPECT_EQ(ProgramPeerName(0), "");
    EXPECT_EQ(ProgramPeerName(-5), "");
    EXPECT_EQ(ProgramPeerName(int64_t(1) << 40), "");
}
