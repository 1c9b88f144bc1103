// The library's real back end against a real PulseAudio daemon started by each test: the
// headset's sink and source found by their USB ids, the microphone level and mute on the
// source, the monitor loopback, the equaliser and voice-changer LADSPA filters (swh-plugins'
// mbeq, rubberband's pitch shifter: when the daemon cannot load them the tests fail and say so),
// everything unloaded at the end, the headset going away and coming back, and a daemon restart.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "AudioChipTestSupport.h"
#include "audiochip/HeadsetAudio.h"
#include "support/PulseDaemon.h"
#include "support/TempDir.h"

using namespace dravik;
using namespace dravik::audiochip;

namespace {

// Preset 1 of the equaliser and what mbeq's fifteen bands (50 Hz … 20 kHz) get from it: each
// band's gain interpolated on a log-frequency scale between the two of our ten bands (31.25 Hz
// … 16 kHz, an octave apart) around it, rounded; beyond 16 kHz the last band's. Worked out by
// hand.
const std::array<int, 10> kPreset1 = {7, 11, 2, -3, -1, 4, 9, 12, 9, 5};
// The fifteen mbeq controls for preset 1. Its first band, 50 Hz, lies log2(50/31.25) ≈ 0.68 of an
// octave above our 31.25 Hz band, so it gets 7 + 0.68 × (11 − 7) ≈ 9.7, rounded to 10. The last
// value is band 10's 5.
const char* const kPreset1Controls = "control=10,5,0,-2,-2,-1,1,3,6,8,10,11,11,8,5";

// A PulseAudio daemon of its own runs in each test's directory, and the environment points the
// binding at it with the pulse back end, the headset's USB id and a state file.
class PulseBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // An ASSERT in SetUp stops the test body from running against a daemon that never started,
        // and the failure shows the daemon log.
        ASSERT_TRUE(daemon_.Start()) << "the test's PulseAudio daemon did not start:\n"
                                     << daemon_.Log();
    }

    // Lines of `pactl list short modules` that are ours.
    std::string OurModules() const {
        // The binding's modules are recognised by "dravik_" in their line, so an empty string
        // means none of them is loaded.
        std::string out;
        std::istringstream in(daemon_.Pactl("list short modules"));
        for (std::string line; std::getline(in, line);)
            if (line.find("dravik_") != std::string::npos)
                out += line + "\n";
        return out;
    }
    std::string Default(const char* what) const {  // "sink" or "source"
        // pactl's trailing newline and spaces are trimmed so the name can be compared with ==.
        std::string out = daemon_.Pactl(std::string("get-default-") + what);
        while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
            out.pop_back();
        return out;
    }
    // The block of `pactl list sink-inputs` that names media.name.
    std::string SinkInput(const std::string& mediaName) const {
        // The sink input is located by its quoted media name, and the result is cut from the "Sink
        // Input #" header before it to the next header or the end. It is empty when the name does
        // not appear.
        const std::string all = daemon_.Pactl("list sink-inputs");
        const auto at = all.find("\"" + mediaName + "\"");
        if (at == std::string::npos)
            return std::string();
        const auto start = all.rfind("Sink Input #", at);
        const auto end = all.find("Sink Input #", at);
        return all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    // The equaliser (preset 1), the monitor and the voice changer switched on.
    void SwitchEverythingOn(HeadsetAudio& audio, AudioMirror& mirror) {
        ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
        ASSERT_TRUE(audio.ApplyEqualiser(kPreset1));
        ASSERT_TRUE(audio.SetMonitorEnabled(mirror, true));
        ASSERT_TRUE(audio.SetVoiceChanger(mirror, true));
    }
    ::testing::AssertionResult Eventually(const std::function<bool()>& condition,
                                          const std::string& what) {
        // Polls the condition through test::WaitFor with 5000 as the limit. On failure it adds our
        // modules and the daemon log to explain why.
        if (test::WaitFor(condition, 5000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << what << "\nour modules:\n"
                                             << OurModules() << "daemon log:\n"
                                             << daemon_.Log();
    }

    test::TempDir dir_;
    // The daemon is built from dir_ and server_ from the daemon, so these members depend on their
    // declaration order.
    test::PulseDaemon daemon_{dir_.Path()};
    test::ScopedEnv server_{"PULSE_SERVER", daemon_.Server()};
    test::ScopedEnv home_{"HOME", (dir_ / "home").string()};
    test::ScopedEnv backend_{"DRAVIK_AUDIOCHIP_BACKEND", "pulse"};
    // This id is what lets the binding recognise the headset's sink and source among the daemon's
    // devices.
    test::ScopedEnv ids_{"DRAVIK_AUDIOCHIP_USB_IDS", "0c76:1630"};
    test::ScopedEnv state_{"DRAVIK_AUDIOCHIP_STATE", (dir_ / "chip.state").string()};
};

TEST_F(PulseBackendTest, TheHeadsetsSinkAndSourceAreTheEndpoints) {
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    // Neither the other sink nor the monitor sources are endpoints.
    EXPECT_EQ(audio.Library().DeviceCount(Flow::Playback), 1);
    EXPECT_EQ(audio.Library().DeviceCount(Flow::Capture), 1);
    ASSERT_TRUE(audio.Playback().found);
    EXPECT_EQ(audio.Playback().Type(), 1u);
    ASSERT_TRUE(audio.Capture().found);
    EXPECT_TRUE(audio.VoiceChangerSupported()) << "rubberband-ladspa is not installed";
    // Start reads the source's own volume and mute instead of stored values, so a fresh source
    // gives 100 and unmuted.
    EXPECT_EQ(mirror.micInValue, 100);  // a new source's volume
    EXPECT_TRUE(mirror.micInEnabled);
}

TEST_F(PulseBackendTest, MicrophoneLevelAndMuteAreTheSourcesOwn) {
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    ASSERT_TRUE(audio.SetMicInLevel(mirror, 40));
    EXPECT_NE(daemon_.Pactl("get-source-volume headset_mic").find(" 40% "), std::string::npos)
        << daemon_.Pactl("get-source-volume headset_mic");
    ASSERT_TRUE(audio.SetMicInEnabled(mirror, false));
    EXPECT_NE(daemon_.Pactl("get-source-mute headset_mic").find("yes"), std::string::npos);
    // What the desktop sets is what the next start reads.
    daemon_.Pactl("set-source-volume headset_mic 29%");
    daemon_.Pactl("set-source-mute headset_mic 0");
    HeadsetAudio again;
    AudioMirror read;
    read.micInEnabled = false;
    ASSERT_EQ(again.Start(read, DRAVIK_OSCONFLIB), StartResult::Started);
    EXPECT_EQ(read.micInValue, 29);
    EXPECT_TRUE(read.micInEnabled);
}

TEST_F(PulseBackendTest, MonitorLoopbackComesAndGoesAtItsVolume) {
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    EXPECT_FALSE(mirror.monitorEnabled);
    // A level set while the monitor is off loads nothing; enabling it loads a loopback from
    // headset_mic to headset_out at the stored 30%.
    ASSERT_TRUE(audio.SetMonitorLevel(mirror, 30));
    EXPECT_EQ(OurModules(), "");  // muted: nothing loaded
    ASSERT_TRUE(audio.SetMonitorEnabled(mirror, true));
    const std::string modules = OurModules();
    EXPECT_NE(modules.find("module-loopback"), std::string::npos) << modules;
    EXPECT_NE(modules.find("source=headset_mic sink=headset_out"), std::string::npos) << modules;
    EXPECT_NE(SinkInput("dravik_monitor").find(" 30% "), std::string::npos)
        << SinkInput("dravik_monitor");
    // Changing the level while the monitor is on moves the existing sink input's volume to 55%.
    ASSERT_TRUE(audio.SetMonitorLevel(mirror, 55));
    EXPECT_NE(SinkInput("dravik_monitor").find(" 55% "), std::string::npos);
    ASSERT_TRUE(audio.SetMonitorEnabled(mirror, false));
    EXPECT_EQ(OurModules(), "");
}

TEST_F(PulseBackendTest, EqualiserPresetLoadsTheLadspaSinkAsDefault) {
    // other_out is made default first, so disabling the equaliser must restore it rather than
    // leave headset_out.
    daemon_.Pactl("set-default-sink other_out");
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    ASSERT_TRUE(audio.ApplyEqualiser(kPreset1))
        << "the equaliser (module-ladspa-sink with swh-plugins' mbeq) could not be loaded:\n"
        << daemon_.Log();
    // The filter is made anew once the ten bands have settled, not once per band.
    auto only = [&](const std::string& controls) {
        const std::string modules = OurModules();
        return modules.find(controls) != std::string::npos &&
               std::count(modules.begin(), modules.end(), '\n') == 1;
    };
    EXPECT_TRUE(Eventually([&] { return only(kPreset1Controls); }, "preset 1 is not applied"));
    EXPECT_NE(OurModules().find("sink_master=headset_out plugin=mbeq_1197 label=mbeq"),
              std::string::npos)
        << OurModules();
    EXPECT_EQ(Default("sink").rfind("dravik_eq_", 0), 0u) << Default("sink");
    // Band 10 is the last of ours, so it moves only the last two mbeq controls: 20 kHz takes 20
    // directly, and the one below it becomes 13.
    ASSERT_TRUE(audio.SetEqBand(10, 20));
    EXPECT_TRUE(Eventually([&] { return only("control=10,5,0,-2,-2,-1,1,3,6,8,10,11,11,13,20"); },
                           "the moved band is not applied"));
    EXPECT_EQ(Default("sink").rfind("dravik_eq_", 0), 0u) << Default("sink");
    ASSERT_TRUE(audio.SetEqEnabled(false));
    EXPECT_EQ(OurModules(), "");
    EXPECT_EQ(Default("sink"), "other_out");  // the previous default
}

TEST_F(PulseBackendTest, VoiceChangerPutsThePitchShifterOnTheCapturePath) {
    // headset_mic must come back as the default source once the voice changer is switched off.
    daemon_.Pactl("set-default-source headset_mic");
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    ASSERT_TRUE(audio.SetVoiceChanger(mirror, true))
        << "the voice changer (rubberband-ladspa's pitch shifter) could not be loaded:\n"
        << daemon_.Log();
    std::string modules = OurModules();
    EXPECT_NE(modules.find("plugin=ladspa-rubberband label=rubberband-pitchshifter-stereo "
                           "control=0,5,0,3,1,0"),
              std::string::npos)
        << modules;
    EXPECT_NE(modules.find("source=headset_mic sink=dravik_voice_fx"), std::string::npos)
        << modules;
    EXPECT_EQ(Default("source"), "dravik_voice_mic");
    // Switching the voice changer on also stores Enable_MICECHO as 0, as it does in the emulated
    // tests.
    EXPECT_EQ(test::StoredValue(dir_ / "chip.state", "capture", "Enable_MICECHO"), "0");
    // Voice 3 changes only the second pitch-shifter control, from 5 to 9.
    ASSERT_TRUE(audio.SetVoice(mirror, 3));
    EXPECT_NE(OurModules().find("control=0,9,0,3,1,0"), std::string::npos) << OurModules();
    ASSERT_TRUE(audio.SetVoiceChanger(mirror, false));
    EXPECT_EQ(OurModules(), "");
    EXPECT_EQ(Default("source"), "headset_mic");
}

// Dropping HeadsetAudio unloads every module and restores both defaults. A new start then reloads
// everything from the stored values.
TEST_F(PulseBackendTest, EverythingIsUnloadedWhenTheProgramEnds) {
    daemon_.Pactl("set-default-sink headset_out");
    daemon_.Pactl("set-default-source headset_mic");
    {
        HeadsetAudio audio;
        AudioMirror mirror;
        ASSERT_NO_FATAL_FAILURE(SwitchEverythingOn(audio, mirror));
        ASSERT_NE(OurModules(), "");
    }
    EXPECT_EQ(OurModules(), "");
    EXPECT_EQ(Default("sink"), "headset_out");
    EXPECT_EQ(Default("source"), "headset_mic");
    // And the next start applies what was stored again.
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    EXPECT_TRUE(mirror.monitorEnabled);
    EXPECT_TRUE(mirror.voiceChangerEnabled);
    EXPECT_NE(OurModules().find(kPreset1Controls), std::string::npos) << OurModules();
}

TEST_F(PulseBackendTest, AProgramEndingWithoutLettingGoStillUnloadsOurs) {
    daemon_.Pactl("set-default-sink headset_out");
    // The child leaks its HeadsetAudio and calls exit, so no destructor runs. The parent still
    // expects ours unloaded and the default sink back.
    const pid_t child = ::fork();
    if (child == 0) {
        static auto* audio = new HeadsetAudio;  // never deleted: the program just ends
        AudioMirror mirror;
        const bool on = audio->Start(mirror, DRAVIK_OSCONFLIB) == StartResult::Started &&
                        audio->ApplyEqualiser(kPreset1) && audio->SetMonitorEnabled(mirror, true);
        std::exit(on ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Exit code 0 means the child's start and both operations succeeded, so an empty module list
    // really proves the unloading.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << daemon_.Log();
    EXPECT_EQ(OurModules(), "");
    EXPECT_EQ(Default("sink"), "headset_out");
}

TEST_F(PulseBackendTest, ModulesLeftByACrashedRunAreReplaced) {
    // A module named like ours is loaded before the start, and Start has to remove it.
    daemon_.Pactl("load-module module-null-sink sink_name=dravik_voice_out");  // as if left behind
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    EXPECT_EQ(OurModules(), "");
}

TEST_F(PulseBackendTest, TheHeadsetGoingAwayTakesOursAndItsReturnBringsThemBack) {
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_NO_FATAL_FAILURE(SwitchEverythingOn(audio, mirror));
    // Unplugged: the sink and source go.
    std::smatch m;
    std::string modules = daemon_.Pactl("list short modules");
    // Each regex takes the module index (group 1) of the row that loads the named sink or source,
    // and that module is unloaded to simulate the unplug.
    for (const char* name : {"headset_mic", "headset_raw", "headset_out"}) {
        std::regex row(std::string("(\\d+)\\s+module-[a-z-]+\\s+[^\\n]*(sink|source)_name=") +
                       name + "\\b");
        ASSERT_TRUE(std::regex_search(modules, m, row)) << modules;
        daemon_.Pactl("unload-module " + m[1].str());
    }
    EXPECT_TRUE(Eventually([&] { return OurModules().empty(); }, "ours stay after the unplug"));
    // Plugged again.
    auto load = [&](const std::string& line) {  // the arguments quoted for the shell
        const auto space = line.find(' ');
        daemon_.Pactl("load-module " + line.substr(0, space) + " \"" + line.substr(space + 1) +
                      "\"");
    };
    for (const auto& mod : test::kHeadsetSinkModules)
        load(mod);
    for (const auto& mod : test::kHeadsetSourceModules)
        load(mod);
    // On replug, all three of ours must return: the equaliser with preset 1's controls, the
    // loopback and the pitch shifter.
    EXPECT_TRUE(Eventually(
        [&] {
            const std::string ours = OurModules();
            return ours.find(kPreset1Controls) != std::string::npos &&
                   ours.find("module-loopback") != std::string::npos &&
                   ours.find("rubberband") != std::string::npos;
        },
        "ours are not back after the replug"));
}

TEST_F(PulseBackendTest, ADaemonRestartIsSurvived) {
    HeadsetAudio audio;
    AudioMirror mirror;
    ASSERT_EQ(audio.Start(mirror, DRAVIK_OSCONFLIB), StartResult::Started);
    ASSERT_TRUE(audio.SetMicInLevel(mirror, 35));
    ASSERT_TRUE(audio.ApplyEqualiser(kPreset1));
    ASSERT_TRUE(audio.SetMonitorEnabled(mirror, true));
    // After the restart the stored equaliser, monitor and 35% mic level must be applied again, and
    // the endpoints held from before must still accept new levels.
    daemon_.Stop();
    ASSERT_TRUE(daemon_.Start()) << daemon_.Log();
    EXPECT_TRUE(Eventually(
        [&] {
            return OurModules().find(kPreset1Controls) != std::string::npos &&
                   OurModules().find("module-loopback") != std::string::npos &&
                   daemon_.Pactl("get-source-volume headset_mic").find(" 35% ") !=
                       std::string::npos;
        },
        "the stored values were not applied again after the restart"));
    // The endpoints the program holds still work.
    EXPECT_TRUE(audio.SetMicInLevel(mirror, 60));
    EXPECT_NE(daemon_.Pactl("get-source-volume headset_mic").find(" 60% "), std::string::npos);
}

}  // namespace
