// The commands' bookkeeping: the program's start (0, 3, 1) and end (2, 4, 5) sequences, commands
// out of order or before registration, colours clamped and sent only on change, and a program
// that went away.
#include <gtest/gtest.h>

#include "CompanionState.h"

using namespace dravik;
using namespace dravik::companion;
using audio::AudioCommand;
using E = CompanionState::Effect;

namespace {

std::vector<E> Cmd(CompanionState& s, AudioCommand c, int64_t arg = 0) {
    audio::CompanionInput in;
    in.command = c;
    in.argument = arg;
    return s.Apply(in);
}

std::vector<E> Style(CompanionState& s, audio::Rgb rgb) {
    audio::CompanionInput in;
    in.kind = audio::CompanionInput::Kind::StyleColour;
    in.style = rgb;
    return s.Apply(in);
}

}  // namespace

TEST(CompanionState, StartAndEndSequencesDriveTheCapture) {
    CompanionState s;
    // Before a program registers nothing is captured.
    EXPECT_EQ(Cmd(s, AudioCommand::Open), std::vector<E>{});
    EXPECT_EQ(Cmd(s, AudioCommand::Start), std::vector<E>{});
    EXPECT_EQ(Cmd(s, AudioCommand::Register, 0), std::vector<E>{});  // no such program
    EXPECT_EQ(s.Peer(), "");

    EXPECT_EQ(Cmd(s, AudioCommand::Register, 4321), std::vector<E>{E::SendColours});
    EXPECT_EQ(s.Peer(), "inst-4321");
    EXPECT_EQ(Cmd(s, AudioCommand::Open), std::vector<E>{E::OpenCapture});
    EXPECT_EQ(Cmd(s, AudioCommand::Start), std::vector<E>{E::StartCapture});
    EXPECT_EQ(Cmd(s, AudioCommand::Start), std::vector<E>{});  // repeated: nothing
    EXPECT_TRUE(s.CaptureRunning());

    EXPECT_EQ(Cmd(s, AudioCommand::Stop), std::vector<E>{E::StopCapture});
    EXPECT_EQ(Cmd(s, AudioCommand::Close), std::vector<E>{E::CloseCapture});
    EXPECT_EQ(Cmd(s, AudioCommand::Exit), std::vector<E>{});
    EXPECT_EQ(s.Peer(), "");

    // Start without open opens first; exit without stop and close does both.
    Cmd(s, AudioCommand::Register, 99);
    EXPECT_EQ(Cmd(s, AudioCommand::Start), (std::vector<E>{E::OpenCapture, E::StartCapture}));
    EXPECT_EQ(Cmd(s, AudioCommand::Exit), (std::vector<E>{E::StopCapture, E::CloseCapture}));
    EXPECT_FALSE(s.CaptureOpen());

    // A program that went away is forgotten the same way; a second report changes nothing.
    Cmd(s, AudioCommand::Register, 100);
    Cmd(s, AudioCommand::Start);
    EXPECT_EQ(s.PeerGone(), (std::vector<E>{E::StopCapture, E::CloseCapture}));
    EXPECT_EQ(s.PeerGone(), std::vector<E>{});
    EXPECT_EQ(s.Peer(), "");
}

TEST(CompanionState, ColoursAreClampedAndSentOnlyWhenTheyChange) {
    CompanionState s;
    EXPECT_EQ(Cmd(s, AudioCommand::AmbientR, 10), std::vector<E>{E::SendColours});
    EXPECT_EQ(Cmd(s, AudioCommand::AmbientR, 10), std::vector<E>{});
    EXPECT_EQ(Cmd(s, AudioCommand::AmbientG, 300), std::vector<E>{E::SendColours});
    EXPECT_EQ(Cmd(s, AudioCommand::AmbientB, -4), std::vector<E>{});  // clamped to 0: unchanged
    EXPECT_EQ(Style(s, {1, 2, 3}), std::vector<E>{E::SendColours});
    EXPECT_EQ(Style(s, {1, 2, 3}), std::vector<E>{});
    EXPECT_EQ(Style(s, {-1, 256, 7}), std::vector<E>{E::SendColours});
    EXPECT_EQ(s.Colours(), (audio::Colours{10, 255, 0, 0, 255, 7}));
    // Colours outlive a program: the next one gets them on registering.
    EXPECT_EQ(Cmd(s, AudioCommand::Register, 77), std::vector<E>{E::SendColours});
    EXPECT_EQ(s.Colours(), (audio::Colours{10, 255, 0, 0, 255, 7}));
}
