// The program's binding to the audio chip library against the library's emulated back end: the
// loader, the start-up sequence of Part 9.1 (endpoint choice, features, values created, state
// read) and the mends of the binding.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AudioChipTestSupport.h"
#include "audiochip/AudioChipLibrary.h"
#include "audiochip/HeadsetAudio.h"
#include "platform/Folders.h"
#include "support/TempDir.h"

using namespace dravik;
using namespace dravik::audiochip;

namespace {

class AudioChipLibraryTest : public ::testing::Test {
  protected:
    test::TempDir dir_;
    std::filesystem::path state_ = dir_ / "chip.state";
    test::ScopedEnv backend_{"DRAVIK_AUDIOCHIP_BACKEND", "emulated"};
    test::ScopedEnv stateEnv_{"DRAVIK_AUDIOCHIP_STATE", state_.string()};
    std::vector<std::string> messages_;

    HeadsetAudio::MessageHandler Recorder() {
        return [this](const std::string& m) { messages_.push_back(m); };
    }
    std::optional<std::string> Stored(const std::string& endpoint, const std::string& name) {
        return test::StoredValue(state_, endpoint, name);
    }
};

TEST_F(AudioChipLibraryTest, LibraryLiesInTheProgramFoldersSdkFolder) {
    platform::SetProgramFolder(std::filesystem::path(DRAVIK_OSCONFLIB).parent_path().parent_path());
    EXPECT_EQ(AudioChipLibrary::DefaultPath(), std::filesystem::path(DRAVIK_OSCONFLIB));
    AudioChipLibrary lib;
    EXPECT_TRUE(lib.Load());
    platform::SetProgramFolder({});
}

TEST_F(AudioChipLibraryTest, MissingFileOrEntryPointIsLibraryNotFound) {
    HeadsetAudio missing(Recorder());
    AudioMirror mirror;
    EXPECT_EQ(missing.Start(mirror, dir_ / "SDK" / "osConfLib.so"), StartResult::LibraryNotFound);
    HeadsetAudio partial(Recorder());
    EXPECT_EQ(partial.Start(mirror, DRAVIK_OSCONFLIB_PARTIAL), StartResult::LibraryNotFound);
    AudioChipLibrary relative;
    EXPECT_FALSE(relative.Load("SDK/osConfLib.so"));  // only by absolute path
    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(partial.SetMicInLevel(mirror, 10));
}

TEST_F(AudioChipLibraryTest, InitFailureShowsTheMessageAndMakesNoFurtherCall) {
    test::ScopedEnv fail("DRAVIK_AUDIOCHIP_EMULATED_INIT", "fail");
    HeadsetAudio audio(Recorder());
    AudioMirror mirror;
    EXPECT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::InitFailed);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "ConfLibInit called failed!");
    EXPECT_FALSE(audio.SetMicInLevel(mirror, 50));
    EXPECT_FALSE(audio.SetVoiceChanger(mirror, true));
    EXPECT_EQ(audio.Library().PropertyCalls(), 0);
    EXPECT_FALSE(std::filesystem::exists(state_));
}

TEST_F(AudioChipLibraryTest, StartChoosesEndpointsCreatesValuesAndReadsTheMirror) {
    HeadsetAudio audio(Recorder());
    AudioMirror mirror;
    mirror.micInValue = 7;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    EXPECT_TRUE(messages_.empty());
    // The speaker (type 4) comes first in the list, but the headphone (type 1) wins.
    ASSERT_TRUE(audio.Playback().found);
    EXPECT_EQ(audio.Playback().Type(), 1u);
    ASSERT_TRUE(audio.Capture().found);
    EXPECT_EQ(audio.Capture().Type(), 2u);
    EXPECT_TRUE(audio.VoiceChangerSupported());
    // The emulated chip's own values: microphone at 0.8, monitor muted at 0.5.
    EXPECT_TRUE(mirror.micInEnabled);
    EXPECT_EQ(mirror.micInValue, 80);
    EXPECT_FALSE(mirror.monitorEnabled);
    EXPECT_EQ(mirror.monitorValue, 50);
    EXPECT_FALSE(mirror.voiceChangerEnabled);
    EXPECT_EQ(mirror.voice, 1);
    // Missing values were created.
    for (const char* name : {"Enable_EQ_GFX", "EQ_Slider1", "EQ_Slider10", "Enable_RFX_GFX",
                             "RFX_ENVIRONMENT", "RFX_ROOMSIZE", "XearSurrHP_Enable"})
        EXPECT_EQ(Stored("playback-1", name), "0") << name;
    for (const char* name : {"Enable_ENC_LFX", "ENC_SELFCALIB", "MagicVoice_Selection"})
        EXPECT_EQ(Stored("capture-2", name), "0") << name;
    // Nothing on the speaker.
    for (const auto& [k, v] : test::ReadChipStore(state_))
        EXPECT_EQ(k.find("playback-4"), std::string::npos) << k;
}

TEST_F(AudioChipLibraryTest, ExistingValuesAreNotOverwrittenAtStart) {
    {
        HeadsetAudio audio;
        AudioMirror mirror;
        ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
        ASSERT_TRUE(audio.SetEqBand(3, 5));
        AudioMirror m2;
        ASSERT_TRUE(audio.SetVoice(m2, 3));
    }
    HeadsetAudio again;
    AudioMirror mirror;
    ASSERT_EQ(again.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    EXPECT_EQ(Stored("playback-1", "EQ_Slider3"), "5");
    EXPECT_EQ(mirror.voice, 3);
}

TEST_F(AudioChipLibraryTest, PlaybackTypePriorityAmongActiveEndpoints) {
    test::ScopedEnv list("DRAVIK_AUDIOCHIP_EMULATED_ENDPOINTS",
                         "playback:4,playback:7,playback:1:0,playback:12,capture:3,capture:2:0");
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    EXPECT_EQ(audio.Playback().Type(), 12u);  // the type 1 endpoint is not active
    // The capture side takes the first type 2, active or not.
    ASSERT_TRUE(audio.Capture().found);
    EXPECT_EQ(audio.Capture().Type(), 2u);
    EXPECT_EQ(audio.Capture().State(), 0u);
}

TEST_F(AudioChipLibraryTest, EndpointsNotFoundAreNeverUsed) {
    test::ScopedEnv list("DRAVIK_AUDIOCHIP_EMULATED_ENDPOINTS", "playback:5,capture:3");
    HeadsetAudio audio(Recorder());
    AudioMirror mirror;
    const AudioMirror before = mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    EXPECT_FALSE(audio.Playback().found);
    EXPECT_FALSE(audio.Capture().found);
    EXPECT_EQ(audio.Library().PropertyCalls(), 0);
    EXPECT_TRUE(messages_.empty());  // no feature read on an endpoint that is not there
    EXPECT_FALSE(audio.SetMicInLevel(mirror, 30));
    EXPECT_FALSE(audio.ApplyEqualiser({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(audio.Library().PropertyCalls(), 0);
    EXPECT_EQ(mirror.micInValue, before.micInValue);
}

TEST_F(AudioChipLibraryTest, NoPlaybackEndpointStopsTheStart) {
    test::ScopedEnv list("DRAVIK_AUDIOCHIP_EMULATED_ENDPOINTS", "capture:2");
    HeadsetAudio audio;
    AudioMirror mirror;
    EXPECT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::NoPlayback);
    EXPECT_EQ(audio.Library().PropertyCalls(), 0);
}

TEST_F(AudioChipLibraryTest, WithoutTheFeatureBitTheVoiceChangerStateIsNeverRead) {
    {
        HeadsetAudio audio;
        AudioMirror mirror;
        ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
        ASSERT_TRUE(audio.SetVoiceChanger(mirror, true));
    }
    {
        test::ScopedEnv features("DRAVIK_AUDIOCHIP_EMULATED_FEATURES", "1,0,0,0,1,0,1");
        HeadsetAudio audio;
        AudioMirror mirror;
        ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
        EXPECT_FALSE(audio.VoiceChangerSupported());
        EXPECT_FALSE(mirror.voiceChangerEnabled);
    }
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    EXPECT_TRUE(mirror.voiceChangerEnabled);
}

TEST_F(AudioChipLibraryTest, ShortFeatureTextShowsTheMessageAndKeepsTheValues) {
    test::ScopedEnv features("DRAVIK_AUDIOCHIP_EMULATED_FEATURES", "131072,0,0");
    HeadsetAudio audio(Recorder());
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "UpdateAPOAvailable failed!");
    EXPECT_EQ(audio.Capture().feature[0], 0);
    EXPECT_FALSE(audio.VoiceChangerSupported());
}

TEST_F(AudioChipLibraryTest, FeatureTextLongerThanTheBufferIsReadWithinIt) {
    std::string longText = "131072,0,0,0,1,0,1";
    longText.append(2000, '7');
    test::ScopedEnv features("DRAVIK_AUDIOCHIP_EMULATED_FEATURES", longText);
    HeadsetAudio audio(Recorder());
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    // Item 6 is then far too long for a 32-bit value: the text is refused, not overrun.
    EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(AudioChipLibraryTest, SwitchingTheVoiceChangerOnClearsMicEchoOffLeavesIt) {
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    ASSERT_TRUE(audio.Library().SetInt(audio.Capture(), L"Enable_MICECHO", 1));
    ASSERT_TRUE(audio.SetVoiceChanger(mirror, true));
    EXPECT_TRUE(mirror.voiceChangerEnabled);
    EXPECT_EQ(Stored("capture-2", "Enable_MAGICVOICE"), "1");
    EXPECT_EQ(Stored("capture-2", "Enable_MICECHO"), "0");
    ASSERT_TRUE(audio.Library().SetInt(audio.Capture(), L"Enable_MICECHO", 1));
    ASSERT_TRUE(audio.SetVoiceChanger(mirror, false));
    EXPECT_FALSE(mirror.voiceChangerEnabled);
    EXPECT_EQ(Stored("capture-2", "Enable_MAGICVOICE"), "0");
    EXPECT_EQ(Stored("capture-2", "Enable_MICECHO"), "1");
}

TEST_F(AudioChipLibraryTest, RefusedVolumeLeavesTheStoredValueOnTheNextStart) {
    {
        HeadsetAudio audio;
        AudioMirror mirror;
        ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
        ASSERT_TRUE(audio.SetMicInLevel(mirror, 35));
    }
    {
        test::ScopedEnv refuse("DRAVIK_AUDIOCHIP_EMULATED_REFUSE", "VolumeScalarControl,MuteControl");
        HeadsetAudio audio;
        AudioMirror mirror;
        ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
        EXPECT_EQ(mirror.micInValue, 35);
        EXPECT_FALSE(audio.SetMicInLevel(mirror, 90));
        EXPECT_EQ(mirror.micInValue, 35);
        EXPECT_FALSE(audio.SetMicInEnabled(mirror, false));
        EXPECT_TRUE(mirror.micInEnabled);
    }
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    EXPECT_EQ(mirror.micInValue, 35);
    EXPECT_TRUE(mirror.micInEnabled);
}

TEST_F(AudioChipLibraryTest, LevelsAreRoundedNotTruncated) {
    // 0.29f × 100 is 28.99999…: truncation would read 28 back.
    for (int level : {29, 57, 58, 1, 99, 100, 0}) {
        {
            HeadsetAudio audio;
            AudioMirror mirror;
            ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
            ASSERT_TRUE(audio.SetMicInLevel(mirror, level));
            ASSERT_TRUE(audio.SetMonitorLevel(mirror, level));
        }
        HeadsetAudio audio;
        AudioMirror mirror;
        ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
        EXPECT_EQ(mirror.micInValue, level);
        EXPECT_EQ(mirror.monitorValue, level);
    }
    EXPECT_EQ(LevelFromScalar(0.29f), 29);
    EXPECT_EQ(LevelFromScalar(std::nan("")), 0);
}

TEST_F(AudioChipLibraryTest, NonFiniteValuesNeverReachTheLibrary) {
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    const int calls = audio.Library().PropertyCalls();
    auto& lib = audio.Library();
    EXPECT_FALSE(lib.SetFloat(audio.Capture(), L"VolumeScalarControl", std::nan(""), -1));
    EXPECT_FALSE(lib.SetFloat(audio.Capture(), L"VolumeScalarControl",
                              std::numeric_limits<double>::infinity(), -1));
    EXPECT_FALSE(lib.SetFloat(audio.Capture(), L"VolumeScalarControl", 1e300, -1));
    EXPECT_EQ(lib.PropertyCalls(), calls);
}

TEST_F(AudioChipLibraryTest, MonitorAndVoiceOperationsUpdateTheMirrorOnSuccess) {
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    EXPECT_TRUE(audio.SetMonitorEnabled(mirror, true));
    EXPECT_TRUE(mirror.monitorEnabled);
    EXPECT_EQ(Stored("capture-2", "AAMuteControl"), "0");
    EXPECT_TRUE(audio.SetVoice(mirror, 4));
    EXPECT_EQ(mirror.voice, 4);
    EXPECT_EQ(Stored("capture-2", "MagicVoice_Selection"), "3");
    EXPECT_FALSE(audio.SetVoice(mirror, 0));
    EXPECT_FALSE(audio.SetVoice(mirror, 5));
    EXPECT_EQ(mirror.voice, 4);
    EXPECT_TRUE(audio.ApplyEqualiser({7, 11, 2, -3, -1, 4, 9, 12, 9, 5}));
    EXPECT_EQ(Stored("playback-1", "Enable_EQ_GFX"), "1");
    EXPECT_EQ(Stored("playback-1", "EQ_Slider4"), "-3");
    EXPECT_EQ(Stored("playback-1", "EQ_Slider10"), "5");
}

TEST_F(AudioChipLibraryTest, TheLibraryRefusesWhatItDoesNotKnow) {
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    auto& lib = audio.Library();
    EXPECT_FALSE(lib.SetInt(audio.Capture(), L"NoSuchProperty", 1));
    EXPECT_FALSE(lib.SetInt(audio.Capture(), L"Enable_EQ_GFX", 1));  // a playback property
    EXPECT_FALSE(lib.GetNumber(audio.Capture(), L"VolumeScalarControl", -5));  // a bad channel
    Endpoint stale = audio.Capture();
    stale.record.word[2] ^= 1;  // from another device list
    EXPECT_FALSE(lib.GetNumber(stale, L"MuteControl"));
    ASSERT_TRUE(lib.CreateDeviceList());
    EXPECT_FALSE(lib.GetNumber(audio.Capture(), L"MuteControl"));  // the list was made anew
}

}  // namespace
