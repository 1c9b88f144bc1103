/*
 * Turns dravik-audio's arguments into CompanionOptions, and those options into a FrameSource.
 * ParseCompanionOptions walks argv once and stops at the first error. TakeValue lets each valued
 * option come as NAME=VALUE or as NAME VALUE. MakeSource prefers a replay recording over --source,
 * then builds the sound server capture, a paced test signal or a paced replay.
 */
#include "CompanionOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "FrameRecording.h"
#include "PacedSource.h"
#include "PulseCapture.h"
#include "SoundAnalyzer.h"
#include "WavFile.h"

namespace dravik::companion {
namespace {

// The test tone's level: half of full scale, so its bin reads about 4096.
constexpr float kToneAmplitude = 0.5f;

// Returns false only when arg is not this option, so the caller can try the next one. True means
// it matched, with either the value taken or error set. The spaced form consumes the next argument
// by advancing i, so the loop skips it: `--record out.txt` stores out.txt and moves i past it.
bool TakeValue(const std::string& arg, const char* name, int& i, int argc, const char* const* argv,
               std::string& value, std::string& error) {
    const std::string eq = std::string(name) + "=";
    // rfind at position 0 is a prefix test: `--source=sine:440` yields sine:440, while `--source=`
    // yields an empty value and no error.
    if (arg.rfind(eq, 0) == 0) {
        value = arg.substr(eq.size());
        return true;
    }
    if (arg != name)
        return false;
    // A trailing option with nothing after it still counts as matched, so this message is reported
    // instead of "unknown option".
    if (i + 1 >= argc) {
        error = std::string(name) + " needs a value";
        return true;
    }
    value = argv[++i];
    return true;
}

}  // namespace

std::optional<CompanionOptions> ParseCompanionOptions(int argc, const char* const* argv,
                                                      std::string& error) {
    CompanionOptions o;
    // Tracks an explicit --source, since o.source already holds its default of pulse and cannot
    // tell the two cases apart.
    bool sourceGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Cleared for each argument so the check below sees only this argument's error. A repeated
        // option simply overwrites the earlier value.
        error.clear();
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (TakeValue(arg, "--source", i, argc, argv, o.source, error)) {
            sourceGiven = true;
        } else if (TakeValue(arg, "--replay", i, argc, argv, o.replay, error) ||
                   TakeValue(arg, "--record", i, argc, argv, o.record, error)) {
        } else {
            error = "unknown option " + arg;
        }
        if (!error.empty())
            return std::nullopt;
    }
    // Checked after the loop so the order of the two options does not matter.
    if (sourceGiven && !o.replay.empty()) {
        error = "--replay and --source exclude each other";
        return std::nullopt;
    }
    return o;
}

std::unique_ptr<FrameSource> MakeSource(const CompanionOptions& o, std::string& error) {
    // A replay recording wins, and o.source is not looked at.
    if (!o.replay.empty()) {
        std::vector<audio::Spectrum> frames;
        if (!ReadFrameRecording(o.replay, frames, error)) {
            error = "--replay " + o.replay + ": " + error;
            return nullptr;
        }
        return MakeReplaySource(std::move(frames), "the recording " + o.replay);
    }
    const std::string& s = o.source;
    if (s == "pulse")
        return MakePulseCapture();
    if (s == "silence")
        return MakeSignalSource(MakeSilence(), "silence");
    if (s.rfind("sine:", 0) == 0) {
        const std::string hz = s.substr(5);
        char* end = nullptr;
        errno = 0;
        const double f = std::strtod(hz.c_str(), &end);
        // Rejects an empty number, trailing text (end not at the terminator), overflow, non-finite
        // values and anything not strictly between 0 and half of kSampleRate. So sine:440 passes,
        // while sine:440hz and sine:0 do not.
        if (hz.empty() || *end || errno || !std::isfinite(f) || f <= 0 || f >= kSampleRate / 2) {
            error = "--source=" + s + ": the tone must be a frequency above 0 and below 24000 Hz";
            return nullptr;
        }
        return MakeSignalSource(MakeSine(f, kToneAmplitude), "a sine tone of " + hz + " Hz");
    }
    if (s.rfind("wav:", 0) == 0) {
        const std::string file = s.substr(4);
        std::vector<float> samples;
        if (file.empty() || !ReadWavFile(file, samples, error)) {
            error = "--source=" + s + ": " + (file.empty() ? "no file named" : error);
            return nullptr;
        }
        return MakeSignalSource(MakeLoop(std::move(samples)), "the WAV file " + file);
    }
    error = "--source=" + s + ": not pulse, sine:HZ, wav:FILE or silence";
    return nullptr;
}

std::string CompanionUsage() {
    return "Usage: dravik-audio [OPTION]...\n"
           "Capture what the desktop plays and send its sound analysis to Dravik's music\n"
           "lighting. Started by the user or the desktop's autostart; Dravik finds it by its\n"
           "lock and socket (DravikAudioRecord) in $XDG_RUNTIME_DIR/Dravik/.\n"
           "\n"
           "  --source=pulse      the default sink's monitor on the sound server (default;\n"
           "                      PulseAudio or PipeWire's pipewire-pulse; PULSE_SERVER is\n"
           "                      honoured)\n"
           "  --source=sine:HZ    a sine tone at half of full scale instead of the desktop\n"
           "  --source=wav:FILE   a WAV file, played in a loop\n"
           "  --source=silence    nothing but silence\n"
           "  --replay FILE       send recorded frames (one line of 500 integers each), looped\n"
           "  --record FILE       also write every frame sent to FILE (the --replay format)\n"
           "  --help              show this help and exit\n"
           "  --version           show the version and exit\n"
           "\n"
           "DRAVIK_TRACE=stderr (or a file path) traces what it does. SIGINT or SIGTERM ends it.\n"
           "Exit status: 0 ended normally, 1 another copy is running or no runtime folder,\n"
           "2 bad command line.\n";
}

}  // namespace dravik::companion
