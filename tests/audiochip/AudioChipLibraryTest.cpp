// The program's binding to the audio chip library against the library's emulated back end: the
// loader, the start-up sequence (endpoint choice, features, values created, state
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

// Each test gets a temporary directory and the emulated back end, and the emulated chip writes its
// values to chip.state in that directory, so one test can start several HeadsetAudio instances
// against the same stored values.
class AudioChipLibraryTest : public ::testing::Test {
  protected:
    test::TempDir dir_;
    // Members are initialised in declaration order, so dir_ must be declared before state_ and
    // state_ before stateEnv_, which reads it.
    std::filesystem::path state_ = dir_ / "chip.state";
    test::ScopedEnv backend_{"DRAVIK_AUDIOCHIP_BACKEND", "emulated"};
    test::ScopedEnv stateEnv_{"DRAVIK_AUDIOCHIP_STATE", state_.string()};
    // Filled through Recorder; the start-up cases compare it, in order, against their expected
    // messages.
    std::vector<std::string> messages_;

    // The handler captures this, so a HeadsetAudio built with it must not outlive the fixture.
    HeadsetAudio::MessageHandler Recorder() {
        return [this](const std::string& m) { messages_.push_back(m); };
    }
    // Finds the property's value under any endpoint key containing `endpoint`, for example
    // "capture-2". It gives nullopt when no such key exists or its value is empty.
    std::optional<std::string> Stored(const std::string& endpoint, const std::string& name) {
        return test::StoredValue(state_, endpoint, name);
    }
};

// The program folder is set two levels above the built library, so a library at
// <folder>/SDK/osConfLib.so is what DefaultPath should name; Load with no argument then has to
// find it there.
TEST_F(AudioChipLibraryTest, LibraryLiesInTheProgramFoldersSdkFolder) {
    platform::SetProgramFolder(std::filesystem::path(DRAVIK_OSCONFLIB).parent_path().parent_path());
    EXPECT_EQ(AudioChipLibrary::DefaultPath(), std::filesystem::path(DRAVIK_OSCONFLIB));
    AudioChipLibrary lib;
    EXPECT_TRUE(lib.Load());
    // Clearing the program folder again keeps this setting away from the tests that run after this
    // one.
    platform::SetProgramFolder({});
}

// A file that does not exist and PartialLibrary.c, which exports only two entry points, both give
// LibraryNotFound and send no message.
TEST_F(AudioChipLibraryTest, MissingFileOrEntryPointIsLibraryNotFound) {
    HeadsetAudio missing(Recorder());
    AudioMirror mirror;
    EXPECT_EQ(missing.Start(mirror, dir_ / "SDK" / "osConfLib.so"), StartResult::LibraryNotFound);
    HeadsetAudio partial(Recorder());
    EXPECT_EQ(partial.Start(mirror, DRAVIK_OSCONFLIB_PARTIAL), StartResult::LibraryNotFound);
    AudioChipLibrary relative;
    EXPECT_FALSE(relative.Load("SDK/osConfLib.so"));  // only by absolute path
    EXPECT_TRUE(messages_.empty());
    // After a start that failed, setters still return false rather than calling into a half-bound
    // library.
    EXPECT_FALSE(partial.SetMicInLevel(mirror, 10));
}

// The start-up against chips of several shapes: which endpoints are chosen, what is said.
struct StartCase {
    const char* what;
    const char* endpoints;  // DRAVIK_AUDIOCHIP_EMULATED_ENDPOINTS
    const char* features;   // DRAVIK_AUDIOCHIP_EMULATED_FEATURES ("" = the chip's own)
    const char* init;       // DRAVIK_AUDIOCHIP_EMULATED_INIT
    // The value Start must return; any result other than Started must also leave the library with
    // zero property calls.
    StartResult result;
    uint32_t playbackType;  // 0: none chosen
    // When true, the chosen capture endpoint must be type 2; no other capture type is ever
    // accepted.
    bool captureFound;
    bool voiceChanger;
    // The messages expected through Recorder, in order; an empty list means Start reported
    // nothing.
    std::vector<std::string> messages;
};

// The table fixes the choice rules. An active playback type 1 beats a type 4 listed first. With 1
// inactive, 12 beats 7 and 4, and 7 beats 4. Capture takes type 2 even when inactive. Types 3 and
// 5 are never chosen. A chip whose only playback is inactive still starts, while one with no
// playback at all gives NoPlayback.
TEST_F(AudioChipLibraryTest, StartChoosesEndpointsAndReadsFeatures) {
    // The short feature text produces this message twice, and the voice changer stays off.
    const std::string featureFailed = "UpdateAPOAvailable failed!";
    const StartCase cases[] = {
        {"one of each", "playback:1,capture:2", "", "", StartResult::Started, 1, true, true, {}},
        {"type 1 before a speaker listed first",
         "playback:4,playback:1,capture:2",
         "",
         "",
         StartResult::Started,
         1,
         true,
         true,
         {}},
        {"inactive type 1: then 12",
         "playback:4,playback:7,playback:1:0,playback:12,capture:2",
         "",
         "",
         StartResult::Started,
         12,
         true,
         true,
         {}},
        {"7 before 4",
         "playback:4,playback:7,capture:2",
         "",
         "",
         StartResult::Started,
         7,
         true,
         true,
         {}},
        {"capture: first type 2, active or not",
         "playback:1,capture:3,capture:2:0",
         "",
         "",
         StartResult::Started,
         1,
         true,
         true,
         {}},
        {"no type of ours",
         "playback:5,capture:3",
         "",
         "",
         StartResult::Started,
         0,
         false,
         false,
         {}},
        {"only an inactive playback",
         "playback:1:0,capture:2",
         "",
         "",
         StartResult::Started,
         0,
         true,
         true,
         {}},
        {"no playback at all", "capture:2", "", "", StartResult::NoPlayback, 0, false, false, {}},
        {"feature bit absent",
         "playback:1,capture:2",
         "1,0,0,0,0,0,0",
         "",
         StartResult::Started,
         1,
         true,
         false,
         {}},
        {"short feature text",
         "playback:1,capture:2",
         "131072,0,0",
         "",
         StartResult::Started,
         1,
         true,
         false,
         {featureFailed, featureFailed}},
        {"init fails",
         "playback:1,capture:2",
         "",
         "fail",
         StartResult::InitFailed,
         0,
         false,
         false,
         {"ConfLibInit called failed!"}},
    };
    // Each case sets its own three variables and builds a new HeadsetAudio, so nothing chosen in
    // one case carries into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // messages_ belongs to the fixture and is shared by every iteration, so it must be emptied
        // per case.
        messages_.clear();
        test::ScopedEnv endpoints("DRAVIK_AUDIOCHIP_EMULATED_ENDPOINTS", c.endpoints);
        test::ScopedEnv features("DRAVIK_AUDIOCHIP_EMULATED_FEATURES", c.features);
        test::ScopedEnv init("DRAVIK_AUDIOCHIP_EMULATED_INIT", c.init);
        HeadsetAudio audio(Recorder());
        AudioMirror mirror;
        EXPECT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), c.result);
        // Playback counts as found exactly when the case names a type, so a 0 in the table means
        // nothing was chosen.
        EXPECT_EQ(audio.Playback().found, c.playbackType != 0);
        if (c.playbackType != 0) {
            EXPECT_EQ(audio.Playback().Type(), c.playbackType);
        }
        EXPECT_EQ(audio.Capture().found, c.captureFound);
        if (c.captureFound) {
            EXPECT_EQ(audio.Capture().Type(), 2u);
        }
        EXPECT_EQ(audio.VoiceChangerSupported(), c.voiceChanger);
        EXPECT_EQ(messages_, c.messages);
        // A start that stopped early must not have touched a single property.
        if (c.result != StartResult::Started) {
            EXPECT_EQ(audio.Library().PropertyCalls(), 0);
        }
    }
}

// Once ConfLibInit fails, every later operation returns false without a property call, and the
// emulated chip never writes its state file.
TEST_F(AudioChipLibraryTest, InitFailureStopsEveryAudioCall) {
    test::ScopedEnv fail("DRAVIK_AUDIOCHIP_EMULATED_INIT", "fail");
    HeadsetAudio audio(Recorder());
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::InitFailed);
    EXPECT_FALSE(audio.SetMicInLevel(mirror, 50));
    EXPECT_FALSE(audio.SetVoiceChanger(mirror, true));
    EXPECT_FALSE(audio.ApplyEqualiser({}));
    EXPECT_FALSE(audio.Library().CreateDeviceList());
    EXPECT_EQ(audio.Library().PropertyCalls(), 0);
    EXPECT_FALSE(std::filesystem::exists(state_));
}

// The sentinel values show which mirror fields Start overwrites: only those whose property it
// reads successfully.
TEST_F(AudioChipLibraryTest, StartCreatesMissingValuesAndReadsOnlyWhatIsThere) {
    AudioMirror sentinel;
    sentinel.micInEnabled = false;
    sentinel.micInValue = 7;
    sentinel.monitorEnabled = true;
    sentinel.monitorValue = 9;
    sentinel.voice = 2;
    {
        HeadsetAudio audio;
        AudioMirror mirror = sentinel;
        ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
        // A chip that holds nothing yet: every read fails but the created selection.
        EXPECT_EQ(mirror.micInEnabled, false);
        EXPECT_EQ(mirror.micInValue, 7);
        EXPECT_EQ(mirror.monitorEnabled, true);
        EXPECT_EQ(mirror.monitorValue, 9);
        // The voice is the stored selection plus one. Selection 0 gives voice 1, and voice 4 is
        // stored as "3" (see MonitorAndVoiceOperations).
        EXPECT_EQ(mirror.voice, 1);  // "MagicVoice_Selection" was created as 0
        // On a fresh chip, Start creates these playback values as "0".
        for (const char* name : {"Enable_EQ_GFX", "EQ_Slider1", "EQ_Slider10", "Enable_RFX_GFX",
                                 "RFX_ENVIRONMENT", "RFX_ROOMSIZE", "XearSurrHP_Enable@-1"})
            EXPECT_EQ(Stored("playback-1", name), "0") << name;
        for (const char* name : {"Enable_ENC_LFX", "ENC_SELFCALIB", "MagicVoice_Selection",
                                 "VolumeControl@-1", "AAVolumeControl@0"})
            EXPECT_EQ(Stored("capture-2", name), "0") << name;
        // Read, never created: the chip's own state.
        for (const char* name : {"MuteControl", "VolumeScalarControl@-1", "AAMuteControl",
                                 "AAVolumeScalarControl@0", "Enable_MAGICVOICE"})
            EXPECT_FALSE(Stored("capture-2", name)) << name;
        // The values written by this first binding must be the ones the second binding below reads
        // back from the state file.
        ASSERT_TRUE(audio.SetEqBand(3, 5));
        ASSERT_TRUE(audio.SetMicInEnabled(mirror, true));
        ASSERT_TRUE(audio.SetMicInLevel(mirror, 35));
        ASSERT_TRUE(audio.SetMonitorEnabled(mirror, false));
        ASSERT_TRUE(audio.SetMonitorLevel(mirror, 64));
        ASSERT_TRUE(audio.SetVoice(mirror, 3));
    }
    // A second binding over the same state file. Start must read these values, not recreate them
    // as 0.
    HeadsetAudio again;
    AudioMirror mirror = sentinel;
    ASSERT_EQ(again.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    EXPECT_EQ(Stored("playback-1", "EQ_Slider3"), "5");  // not created anew
    EXPECT_TRUE(mirror.micInEnabled);
    EXPECT_EQ(mirror.micInValue, 35);
    EXPECT_FALSE(mirror.monitorEnabled);
    EXPECT_EQ(mirror.monitorValue, 64);
    EXPECT_EQ(mirror.voice, 3);
}

TEST_F(AudioChipLibraryTest, TheEmulatedChipKeepsItsValuesWithinARun) {
    // With no state file the value can only persist inside the emulated chip for the process's
    // lifetime; the second binding still reads 42.
    test::ScopedEnv noFile("DRAVIK_AUDIOCHIP_STATE", "");
    {
        HeadsetAudio audio;
        AudioMirror mirror;
        ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
        ASSERT_TRUE(audio.SetMonitorLevel(mirror, 42));
    }
    // The headset unplugged and plugged again: a new binding, the same chip.
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    EXPECT_EQ(mirror.monitorValue, 42);
}

// Endpoint types 5 and 3 are never chosen, so every setter fails before reaching the library, with
// no calls and no messages.
TEST_F(AudioChipLibraryTest, EndpointsNotFoundAreNeverUsed) {
    test::ScopedEnv list("DRAVIK_AUDIOCHIP_EMULATED_ENDPOINTS", "playback:5,capture:3");
    HeadsetAudio audio(Recorder());
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    EXPECT_FALSE(audio.SetMicInLevel(mirror, 30));
    EXPECT_FALSE(audio.SetMonitorEnabled(mirror, true));
    EXPECT_FALSE(audio.ApplyEqualiser({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(audio.Library().PropertyCalls(), 0);
    EXPECT_TRUE(messages_.empty());
}

// Three starts. The first stores the voice changer as on. The second lacks the feature, so its
// mirror keeps the default false. The third has the chip's own features and reads true, which
// proves the stored value was left untouched and only unread.
TEST_F(AudioChipLibraryTest, WithoutTheFeatureBitTheVoiceChangerStateIsNeverRead) {
    {
        HeadsetAudio audio;
        AudioMirror mirror;
        ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
        ASSERT_TRUE(audio.SetVoiceChanger(mirror, true));
    }
    {
        test::ScopedEnv features("DRAVIK_AUDIOCHIP_EMULATED_FEATURES", "1,0,0,0,0,0,0");
        HeadsetAudio audio;
        AudioMirror mirror;
        ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
        EXPECT_FALSE(mirror.voiceChangerEnabled);
    }
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    EXPECT_TRUE(mirror.voiceChangerEnabled);
}

// Two thousand digits are appended to the last item, so the text overflows whatever buffer the
// binding reads it into.
TEST_F(AudioChipLibraryTest, FeatureTextLongerThanTheBufferIsReadWithinIt) {
    std::string longText = "131072,0,0,0,0,0,0";
    longText.append(2000, '7');
    test::ScopedEnv features("DRAVIK_AUDIOCHIP_EMULATED_FEATURES", longText);
    HeadsetAudio audio(Recorder());
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    // Cut to the buffer, item 6 is far too long for a 32-bit value: refused, never overrun.
    EXPECT_EQ(messages_.size(), 2u);
}

// Enable_MICECHO is forced to 1 through the library directly. Switching the voice changer on
// writes it back to 0, while switching it off leaves the 1 in place.
TEST_F(AudioChipLibraryTest, SwitchingTheVoiceChangerOnClearsMicEchoOffLeavesIt) {
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    ASSERT_TRUE(audio.Library().SetInt(audio.Capture(), u"Enable_MICECHO", 1));
    ASSERT_TRUE(audio.SetVoiceChanger(mirror, true));
    EXPECT_TRUE(mirror.voiceChangerEnabled);
    EXPECT_EQ(Stored("capture-2", "Enable_MAGICVOICE"), "1");
    EXPECT_EQ(Stored("capture-2", "Enable_MICECHO"), "0");
    ASSERT_TRUE(audio.Library().SetInt(audio.Capture(), u"Enable_MICECHO", 1));
    ASSERT_TRUE(audio.SetVoiceChanger(mirror, false));
    EXPECT_FALSE(mirror.voiceChangerEnabled);
    EXPECT_EQ(Stored("capture-2", "Enable_MAGICVOICE"), "0");
    EXPECT_EQ(Stored("capture-2", "Enable_MICECHO"), "1");
}

// A refused write makes the setter return false and leaves both the mirror and the stored value
// alone. The third start still reads 35 and unmuted.
TEST_F(AudioChipLibraryTest, RefusedVolumeLeavesTheStoredValueOnTheNextStart) {
    {
        HeadsetAudio audio;
        AudioMirror mirror;
        ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
        ASSERT_TRUE(audio.SetMicInLevel(mirror, 35));
    }
    {
        // The emulated chip refuses writes to the properties named in this list.
        test::ScopedEnv refuse("DRAVIK_AUDIOCHIP_EMULATED_REFUSE",
                               "VolumeScalarControl,MuteControl");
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
    // Rounding reads 0.29f back as 29, and NaN comes back as 0.
    EXPECT_EQ(LevelFromScalar(0.29f), 29);
    EXPECT_EQ(LevelFromScalar(std::nan("")), 0);
}

// NaN, infinity and 1e300 (finite as a double) are all refused; the unchanged call count proves
// that none of them reached the library.
TEST_F(AudioChipLibraryTest, NonFiniteValuesNeverReachTheLibrary) {
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    const int calls = audio.Library().PropertyCalls();
    auto& lib = audio.Library();
    EXPECT_FALSE(lib.SetFloat(audio.Capture(), u"VolumeScalarControl", std::nan(""), -1));
    EXPECT_FALSE(lib.SetFloat(audio.Capture(), u"VolumeScalarControl",
                              std::numeric_limits<double>::infinity(), -1));
    EXPECT_FALSE(lib.SetFloat(audio.Capture(), u"VolumeScalarControl", 1e300, -1));
    EXPECT_EQ(lib.PropertyCalls(), calls);
}

// Enabling the monitor stores AAMuteControl as "0". Voice 4 stores selection "3". Voices 0 and 5
// are refused and leave the mirror at 4. The ten equaliser values go to EQ_Slider1 through
// EQ_Slider10 in order, so the fourth, -3, lands in EQ_Slider4, and Enable_EQ_GFX becomes 1.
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

// Refused: an unknown name, a playback property on the capture endpoint, channel -5, an endpoint
// whose record was altered, and any endpoint held from before CreateDeviceList made a new list.
TEST_F(AudioChipLibraryTest, TheLibraryRefusesWhatItDoesNotKnow) {
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    auto& lib = audio.Library();
    EXPECT_FALSE(lib.SetInt(audio.Capture(), u"NoSuchProperty", 1));
    EXPECT_FALSE(lib.SetInt(audio.Capture(), u"Enable_EQ_GFX", 1));  // a playback property
    EXPECT_FALSE(lib.GetNumber(audio.Capture(), u"VolumeScalarControl", -5));  // a bad channel
    Endpoint stale = audio.Capture();
    stale.record.word[2] ^= 1;  // from another device list
    EXPECT_FALSE(lib.GetNumber(stale, u"MuteControl"));
    ASSERT_TRUE(lib.CreateDeviceList());
    EXPECT_FALSE(lib.GetNumber(audio.Capture(), u"MuteControl"));  // the list was made anew
}

}  // namespace

namespace {

// A value set on channel 0 can be read only on channel 0; channels 1 and -1 hold nothing for it.
TEST_F(AudioChipLibraryTest, TheEmulatedChipKeepsValuesPerChannel) {
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    auto& lib = audio.Library();
    ASSERT_TRUE(lib.SetFloat(audio.Capture(), u"VolumeScalarControl", 0.25, 0));
    EXPECT_EQ(lib.GetNumber(audio.Capture(), u"VolumeScalarControl", 0), 0.25);
    EXPECT_FALSE(lib.GetNumber(audio.Capture(), u"VolumeScalarControl", 1));
    EXPECT_FALSE(lib.GetNumber(audio.Capture(), u"VolumeScalarControl", -1));
}

TEST(AudioChipEnvironment, TheProgramHandsOverItsHeadsetsAndTheDemoBackEnd) {
    test::ScopedEnv ids("DRAVIK_AUDIOCHIP_USB_IDS", "");
    test::ScopedEnv backend("DRAVIK_AUDIOCHIP_BACKEND", "");
    ::unsetenv("DRAVIK_AUDIOCHIP_USB_IDS");
    ::unsetenv("DRAVIK_AUDIOCHIP_BACKEND");
    // The ScopedEnv guards set both variables to empty, so they are unset first to test the absent
    // case. The ids come out as four-digit lower-case hex pairs joined by commas, for example
    // {0x0C76, 0x1630} becomes "0c76:1630". With false as the second argument the back end is left
    // unset.
    PrepareChipEnvironment({{0x0C76, 0x1630}, {0x1A2B, 0x00FF}}, false);
    EXPECT_STREQ(::getenv("DRAVIK_AUDIOCHIP_USB_IDS"), "0c76:1630,1a2b:00ff");
    EXPECT_EQ(::getenv("DRAVIK_AUDIOCHIP_BACKEND"), nullptr);
    PrepareChipEnvironment({}, true);
    EXPECT_STREQ(::getenv("DRAVIK_AUDIOCHIP_BACKEND"), "emulated");
    // What the user set stays.
    ::setenv("DRAVIK_AUDIOCHIP_BACKEND", "pulse", 1);
    // Values already present win: the user's "pulse" and the earlier id list both survive this
    // call.
    PrepareChipEnvironment({{1, 2}}, true);
    EXPECT_STREQ(::getenv("DRAVIK_AUDIOCHIP_BACKEND"), "pulse");
    EXPECT_STREQ(::getenv("DRAVIK_AUDIOCHIP_USB_IDS"), "0c76:1630,1a2b:00ff");
}

}  // namespace
