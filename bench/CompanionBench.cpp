// What the audio companion costs: dravik-audio's CPU (all its threads, the sound server's client
// thread included) and wake-ups, read from /proc, in three cases: started with nothing
// registered; registered and capturing with no sound server (waiting for one); and capturing and
// analysing music-like sound played into a private PulseAudio daemon's default sink, with the
// frames received per second by a program socket in this process.
//   dravik-bench-companion [SECONDS]      (default 20)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "ProcessStats.h"
#include "audio/AudioLinkPackets.h"
#include "platform/InstanceMessenger.h"
#include "support/PulseDaemon.h"
#include "support/Subprocess.h"
#include "support/WavWriter.h"

namespace fs = std::filesystem;
using namespace dravik;
using namespace dravik::bench;

namespace {

// Chords that change every quarter second over a bass line, and a noise burst (a drum) every half
// second: broadband and changing, as music is. 48 kHz mono 16 bit.
void WriteMusic(const fs::path& file, int seconds) {
    const double pi = std::acos(-1.0);
    const double chords[4][3] = {
        {261.6, 329.6, 392.0}, {220.0, 261.6, 329.6}, {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}};
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> noise(-1, 1);
    test::WriteWav(file, seconds, [&](double t) {
        const auto& chord = chords[size_t(t * 4) % 4];
        double v = 0.25 * std::sin(2 * pi * chord[0] / 2 * t);
        for (double f : chord)
            v += 0.15 * std::sin(2 * pi * f * t);
        const double sinceBeat = std::fmod(t, 0.5);
        return v + 0.4 * std::exp(-sinceBeat * 30) * noise(rng);
    });
}

bool Report(const char* name, pid_t pid, int seconds, const std::atomic<long>* frames) {
    const Sample a = Take(pid);
    const long fa = frames ? frames->load() : 0;
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const Sample b = Take(pid);
    const long fb = frames ? frames->load() : 0;
    if (::kill(pid, 0) != 0) {
        std::printf("%s failed: dravik-audio ended during the run\n", name);
        return false;
    }
    std::printf("%s cpu_percent=%.2f wakeups_per_s=%.1f", name,
                100.0 * (b.cpuSeconds - a.cpuSeconds) / seconds,
                double(b.switches - a.switches) / seconds);
    if (frames)
        std::printf(" frames_per_s=%.1f", double(fb - fa) / seconds);
    std::printf("\n");
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::string companion = (self.parent_path() / "dravik-audio").string();
    const fs::path home =
        fs::temp_directory_path() / ("dravik-bench-companion-" + std::to_string(getpid()));
    const fs::path folder = home / "run" / "Dravik";
    fs::create_directories(folder);
    test::PulseDaemon daemon(home / "pulse");
    const std::vector<std::pair<std::string, std::string>> env = {
        {"XDG_RUNTIME_DIR", (home / "run").string()}, {"PULSE_SERVER", daemon.Server()}};

    std::atomic<long> frames{0};
    platform::InstanceMessenger program(folder);
    program.Listen("", [&](const platform::InstancePacket& p) {
        if (audio::ReadSpectrum(p))
            ++frames;
    });
    auto send = [&](audio::AudioCommand c, int64_t arg = 0) {
        return program.SendToPeer(audio::kCompanionName, audio::MakeCommandPacket(c, arg));
    };

    bool ok = true;
    {
        test::Subprocess process({companion}, env);
        const pid_t pid = process.Pid();
        if (!test::WaitFor([&] { return fs::exists(folder / "DravikAudioRecord.sock"); }, 5000)) {
            std::printf("failed: dravik-audio did not start\n");
            return 1;
        }
        ok &= Report("idle_unregistered", pid, seconds, nullptr);
        send(audio::AudioCommand::Register, getpid());
        send(audio::AudioCommand::Open);
        send(audio::AudioCommand::Start);
        ok &= Report("registered_no_server", pid, seconds, &frames);

        WriteMusic(home / "music.wav", seconds + 30);
        if (!daemon.Start()) {
            std::printf("failed: the PulseAudio daemon did not start:\n%s\n", daemon.Log().c_str());
            return 1;
        }
        test::Subprocess player(
            {"/usr/bin/paplay", "--server=" + daemon.Server(), (home / "music.wav").string()}, {});
        // Connection (within the two-second retry) and the first frames are not in the figure.
        test::WaitFor([&] { return frames.load() > 100; }, 8000);
        ok &= Report("capturing_music", pid, seconds, &frames);
        process.Signal(SIGTERM);
        process.Wait(2000);
    }
    daemon.Stop();
    fs::remove_all(home);
    return ok ? 0 : 1;
}
