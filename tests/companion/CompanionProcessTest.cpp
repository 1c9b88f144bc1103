// The dravik-audio program as a real process, with this test in the program's place: a real
// instance socket "inst-<pid>" that registers with command 0 and collects what the companion
// sends. Test sources first (the command line, the commands, a program that goes away or does
// not read), then the desktop's sound on a real PulseAudio daemon started by the test.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>

#include "FrameRecording.h"
#include "audio/AudioLinkPackets.h"
#include "platform/InstanceMessenger.h"
#include "support/PulseDaemon.h"
#include "support/Subprocess.h"
#include "support/TempDir.h"
#include "support/WavWriter.h"

using namespace dravik;
using namespace dravik::audio;
using platform::InstancePacket;

namespace {

std::string CompanionPath() {
    const char* dir = std::getenv("DRAVIK_BIN_DIR");
    return std::string(dir ? dir : ".") + "/dravik-audio";
}

size_t PeakBin(const Spectrum& s) {
    return size_t(std::max_element(s.begin(), s.end()) - s.begin());
}

int32_t Peak(const Spectrum& s) {
    return *std::max_element(s.begin(), s.end());
}

// Whether every received frame is among those sent, in the order sent: frames the program's full
// queue did not take are dropped, never reordered or repeated.
bool InOrderWithin(const std::vector<Spectrum>& received, const std::vector<Spectrum>& sent) {
    size_t at = 0;
    for (const Spectrum& r : received) {
        while (at < sent.size() && sent[at] != r)
            ++at;
        if (at++ == sent.size())
            return false;
    }
    return !received.empty() && received.size() + 10 >= sent.size() / 2;
}

// A tone at half scale for paplay.
void WriteTone(const std::filesystem::path& file, double hz, double seconds) {
    test::WriteWav(file, seconds,
                   [hz](double t) { return 0.5 * std::sin(2 * std::acos(-1.0) * hz * t); });
}

// The program's side: its instance socket, what arrived on it, and commands to the companion.
class Program {
  public:
    explicit Program(const std::filesystem::path& folder) : messenger_(folder) { Listen(); }

    void Listen() {
        ASSERT_TRUE(messenger_.Listen("", [this](const InstancePacket& p) {
            std::lock_guard<std::mutex> lock(m_);
            if (auto s = ReadSpectrum(p))
                frames_.push_back(*s);
            else if (auto c = ReadColours(p))
                colours_.push_back(*c);
            arrived_.notify_all();
        }));
    }
    void StopListening() { messenger_.StopListening(); }

    bool Send(AudioCommand c, int64_t arg = 0) {
        return messenger_.SendToPeer(kCompanionName, MakeCommandPacket(c, arg));
    }
    bool Register() { return Send(AudioCommand::Register, ::getpid()); }
    bool RegisterAndStart() {
        return Register() && Send(AudioCommand::Open) && Send(AudioCommand::Start);
    }
    bool SendStyle(Rgb rgb) {
        return messenger_.SendToPeer(kCompanionName, MakeStyleColourPacket(rgb));
    }

    // Waits (bounded) until a frame after the first `from` satisfies the condition.
    bool WaitForFrame(const std::function<bool(const Spectrum&)>& condition, int ms,
                      size_t* from = nullptr) {
        std::unique_lock<std::mutex> lock(m_);
        size_t at = from ? *from : 0;
        const bool found = arrived_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (; at < frames_.size(); ++at)
                if (condition(frames_[at]))
                    return true;
            return false;
        });
        if (from)
            *from = at;
        return found;
    }
    bool WaitForColours(const Colours& expected, int ms) {
        std::unique_lock<std::mutex> lock(m_);
        return arrived_.wait_for(lock, std::chrono::milliseconds(ms),
                                 [&] { return !colours_.empty() && colours_.back() == expected; });
    }
    size_t FrameCount() {
        std::lock_guard<std::mutex> lock(m_);
        return frames_.size();
    }
    std::vector<Spectrum> Frames() {
        std::lock_guard<std::mutex> lock(m_);
        return frames_;
    }
    // Frames arriving within ms (after waiting settleMs for what was in flight).
    size_t FramesWithin(int ms, int settleMs = 150) {
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
        const size_t before = FrameCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return FrameCount() - before;
    }

  private:
    platform::InstanceMessenger messenger_;
    std::mutex m_;
    std::condition_variable arrived_;
    std::vector<Spectrum> frames_;
    std::vector<Colours> colours_;
};

class CompanionProcessTest : public ::testing::Test {
  protected:
    void SetUp() override { std::filesystem::create_directories(Folder()); }

    std::filesystem::path Folder() const { return dir_ / "runtime" / "Dravik"; }
    std::string TraceText() const { return test::Slurp(dir_ / "trace.txt"); }

    std::unique_ptr<test::Subprocess> Run(std::vector<std::string> args,
                                          const std::string& pulseServer = "") {
        args.insert(args.begin(), CompanionPath());
        std::vector<std::pair<std::string, std::string>> env = {
            {"XDG_RUNTIME_DIR", (dir_ / "runtime").string()},
            {"DRAVIK_TRACE", (dir_ / "trace.txt").string()},
            {"PULSE_SERVER",
             pulseServer.empty() ? "unix:" + (dir_ / "no-server").string() : pulseServer}};
        return std::make_unique<test::Subprocess>(args, env);
    }
    // Starts the companion and waits until its socket is there.
    std::unique_ptr<test::Subprocess> Start(std::vector<std::string> args,
                                            const std::string& pulseServer = "") {
        auto p = Run(std::move(args), pulseServer);
        EXPECT_TRUE(test::WaitFor(
            [&] { return std::filesystem::exists(Folder() / "DravikAudioRecord.sock"); }, 5000))
            << TraceText();
        return p;
    }

    test::TempDir dir_;
};

}  // namespace

TEST_F(CompanionProcessTest, CommandLineErrorsHelpAndASecondCopy) {
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"--help"}, 0},
        {{"--version"}, 0},
        {{"--source=sine:-3"}, 2},
        {{"--source=wav:" + (dir_ / "missing.wav").string()}, 2},
        {{"--replay=" + (dir_ / "missing.txt").string()}, 2},
        {{"--frobnicate"}, 2},
    };
    for (const auto& [args, status] : cases)
        EXPECT_EQ(Run(args)->Wait(5000), status) << args[0];

    auto first = Start({"--source=silence"});
    EXPECT_TRUE(std::filesystem::exists(Folder() / "DravikAudioRecord.lock"));
    EXPECT_EQ(Run({"--source=silence"})->Wait(5000), 1);
    first->Signal(SIGTERM);
    EXPECT_EQ(first->Wait(2000), 0);
    EXPECT_FALSE(std::filesystem::exists(Folder() / "DravikAudioRecord.sock"));
}

TEST_F(CompanionProcessTest, SineStreamsAtTheHopRateToTheRegisteredProgramOnly) {
    auto companion = Start({"--source=sine:1000", "--record=" + (dir_ / "rec.txt").string()});
    Program program(Folder());
    // Before command 0 the capture is not started and nothing is sent.
    ASSERT_TRUE(program.Send(AudioCommand::Open));
    ASSERT_TRUE(program.Send(AudioCommand::Start));
    EXPECT_EQ(program.FramesWithin(300), 0u);

    ASSERT_TRUE(program.RegisterAndStart());
    EXPECT_TRUE(program.WaitForColours({0, 0, 0, 0, 0, 0}, 2000)) << "colours on registering";
    ASSERT_TRUE(program.WaitForFrame([](const Spectrum& s) { return PeakBin(s) == 21; }, 2000));
    const size_t perSecond = program.FramesWithin(1000, 0);
    EXPECT_GE(perSecond, 70u);  // 93.75 at 48 kHz and 512 a hop
    EXPECT_LE(perSecond, 100u);
    for (const Spectrum& s : program.Frames()) {
        EXPECT_EQ(PeakBin(s), 21u);
        EXPECT_NEAR(Peak(s), 3800, 400);  // half scale, a third of a bin off centre
    }

    ASSERT_TRUE(program.Send(AudioCommand::AmbientR, 10));
    ASSERT_TRUE(program.Send(AudioCommand::AmbientG, 300));
    ASSERT_TRUE(program.Send(AudioCommand::AmbientB, 20));
    ASSERT_TRUE(program.SendStyle({1, 2, 3}));
    EXPECT_TRUE(program.WaitForColours({10, 255, 20, 1, 2, 3}, 2000));

    ASSERT_TRUE(program.Send(AudioCommand::Stop));
    EXPECT_EQ(program.FramesWithin(300), 0u);
    companion->Signal(SIGTERM);
    ASSERT_EQ(companion->Wait(2000), 0);

    // The recording holds every frame sent (the program got them all but for any dropped at a
    // full queue).
    std::vector<Spectrum> recorded;
    std::string error;
    ASSERT_TRUE(companion::ReadFrameRecording(dir_ / "rec.txt", recorded, error)) << error;
    EXPECT_TRUE(InOrderWithin(program.Frames(), recorded));
}

TEST_F(CompanionProcessTest, ReplaySendsTheRecordedFramesInOrderAndLoops) {
    std::ofstream rec(dir_ / "frames.txt");
    for (int32_t v : {100, 200, 300}) {
        Spectrum s{};
        s[size_t(v / 10)] = v;
        rec << companion::FormatFrame(s);
    }
    rec.close();
    auto companion = Start(
        {"--replay", (dir_ / "frames.txt").string(), "--record=" + (dir_ / "sent.txt").string()});
    Program program(Folder());
    ASSERT_TRUE(program.RegisterAndStart());
    ASSERT_TRUE(test::WaitFor([&] { return program.FrameCount() >= 7; }, 3000));
    companion->Signal(SIGTERM);
    ASSERT_EQ(companion->Wait(2000), 0);
    std::vector<Spectrum> sent;
    std::string error;
    ASSERT_TRUE(companion::ReadFrameRecording(dir_ / "sent.txt", sent, error)) << error;
    ASSERT_GE(sent.size(), 7u);
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(Peak(sent[i]), int32_t(100 * (i % 3 + 1))) << i;
    EXPECT_TRUE(InOrderWithin(program.Frames(), sent));
}

// The program goes away in four ways; each time the companion forgets it (no frame reaches a
// new socket of the same name) until command 0 comes again. A crash is noticed at the next frame
// or, when none flow, at the next check of the program's socket.
TEST_F(CompanionProcessTest, AProgramThatGoesAwayIsForgottenUntilCommandZero) {
    auto companion = Start({"--source=sine:5000"});
    Program program(Folder());
    const std::string socket = (Folder() / ("inst-" + std::to_string(::getpid()) + ".sock"));
    auto crash = [&] {
        program.StopListening();
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, socket.c_str(), socket.size());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    };
    struct Way {
        const char* what;
        bool capturing;  // frames flow when it goes
        std::function<void()> leave;
    };
    const Way ways[] = {
        {"commands 2, 4, 5", true,
         [&] {
             program.Send(AudioCommand::Stop);
             program.Send(AudioCommand::Close);
             program.Send(AudioCommand::Exit);
         }},
        {"its socket removed", true, [&] { program.StopListening(); }},
        {"a crash: its socket left with nobody reading", true, crash},
        {"a crash while the capture is only open", false, crash},
    };
    size_t forgotten = 0;
    for (const auto& [way, capturing, leave] : ways) {
        if (capturing) {
            ASSERT_TRUE(program.RegisterAndStart()) << way;
            size_t from = program.FrameCount();
            ASSERT_TRUE(program.WaitForFrame([](const Spectrum& s) { return PeakBin(s) == 107; },
                                             2000, &from))
                << way;
        } else {
            ASSERT_TRUE(program.Register() && program.Send(AudioCommand::Open)) << way;
            EXPECT_TRUE(program.WaitForColours({0, 0, 0, 0, 0, 0}, 2000)) << way;
        }
        leave();
        // The companion notices; then the program is back under the same name.
        ++forgotten;
        EXPECT_TRUE(test::WaitFor(
            [&] {
                const std::string trace = TraceText();
                size_t n = 0;
                for (size_t at = 0;
                     (at = trace.find("waiting for command 0", at)) != std::string::npos; ++at)
                    ++n;
                return n == forgotten;
            },
            5000))
            << way << "\n"
            << TraceText();
        program.StopListening();
        program.Listen();
        EXPECT_EQ(program.FramesWithin(300, 0), 0u) << way;
    }
    companion->Signal(SIGTERM);
    EXPECT_EQ(companion->Wait(2000), 0);
}

// A program that does not read: the companion's frames are dropped at the full queue and the
// companion stays responsive (it ends at once on SIGTERM).
TEST_F(CompanionProcessTest, AProgramThatDoesNotReadNeverBlocksTheCompanion) {
    auto companion = Start({"--source=sine:1000"});
    const std::string socket = (Folder() / ("inst-" + std::to_string(::getpid()) + ".sock"));
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socket.c_str(), socket.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    platform::InstanceMessenger sender(Folder());
    for (auto [c, arg] : {std::pair{AudioCommand::Register, int64_t(::getpid())},
                          {AudioCommand::Open, 0},
                          {AudioCommand::Start, 0}})
        ASSERT_TRUE(sender.SendToPeer(kCompanionName, MakeCommandPacket(c, arg)));
    EXPECT_TRUE(
        test::WaitFor([&] { return TraceText().find("frame dropped") != std::string::npos; }, 5000))
        << TraceText();
    const auto t0 = std::chrono::steady_clock::now();
    companion->Signal(SIGTERM);
    EXPECT_EQ(companion->Wait(1000), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000));
    ::close(fd);
}

// The desktop's sound: tones played into the default sink of a real PulseAudio daemon peak in
// their bins and silence reads (nearly) zero; a new default sink is followed; without a server
// the companion says why and sends nothing, and it connects once one is there.
TEST_F(CompanionProcessTest, DesktopSoundOnARealPulseAudioDaemon) {
    test::PulseDaemon daemon(dir_ / "pulse");
    auto companion = Start({}, daemon.Server());
    Program program(Folder());
    ASSERT_TRUE(program.RegisterAndStart());
    EXPECT_TRUE(test::WaitFor(
        [&] { return TraceText().find("no sound server") != std::string::npos; }, 3000))
        << TraceText();
    EXPECT_EQ(program.FramesWithin(300, 0), 0u);

    ASSERT_TRUE(daemon.Start()) << daemon.Log();
    ASSERT_TRUE(program.WaitForFrame([](const Spectrum&) { return true; }, 5000))
        << "no frames once the server is there\n"
        << TraceText();
    EXPECT_NE(TraceText().find("capturing headset_out.monitor"), std::string::npos) << TraceText();

    WriteTone(dir_ / "1k.wav", 1000, 0.5);
    WriteTone(dir_ / "5k.wav", 5000, 0.5);
    auto play = [&](const char* file, const std::string& sink = "") {
        std::vector<std::string> args = {"/usr/bin/paplay", "--server=" + daemon.Server()};
        if (!sink.empty())
            args.push_back("--device=" + sink);
        args.push_back((dir_ / file).string());
        return std::make_unique<test::Subprocess>(
            args, std::vector<std::pair<std::string, std::string>>{});
    };
    auto loudIn = [](size_t bin) {
        return [bin](const Spectrum& s) { return PeakBin(s) == bin && Peak(s) > 2000; };
    };
    auto quiet = [](const Spectrum& s) { return Peak(s) < 50; };
    struct Step {
        const char* file;
        size_t bin;
        std::string sink;
    };
    size_t from = 0;
    for (const Step& step : {Step{"1k.wav", 21, ""}, Step{"5k.wav", 107, ""}}) {
        auto player = play(step.file);
        EXPECT_TRUE(program.WaitForFrame(loudIn(step.bin), 5000, &from)) << step.file;
        ASSERT_EQ(player->Wait(10000), 0) << step.file;
        EXPECT_TRUE(program.WaitForFrame(quiet, 3000, &from)) << "silence after " << step.file;
    }

    // The user picks another output: the companion follows it.
    daemon.Pactl("set-default-sink other_out");
    EXPECT_TRUE(test::WaitFor(
        [&] { return TraceText().find("capturing other_out.monitor") != std::string::npos; }, 5000))
        << TraceText();
    from = program.FrameCount();
    auto player = play("5k.wav", "other_out");
    EXPECT_TRUE(program.WaitForFrame(loudIn(107), 5000, &from)) << "the new default sink";
    player->Wait(10000);

    // The server goes away and comes back.
    daemon.Stop();
    EXPECT_TRUE(test::WaitFor(
        [&] { return TraceText().find("sound server lost") != std::string::npos; }, 3000))
        << TraceText();
    EXPECT_EQ(program.FramesWithin(300), 0u);
    ASSERT_TRUE(daemon.Start()) << daemon.Log();
    from = program.FrameCount();
    EXPECT_TRUE(program.WaitForFrame([](const Spectrum&) { return true; }, 5000, &from))
        << TraceText();

    companion->Signal(SIGTERM);
    EXPECT_EQ(companion->Wait(2000), 0);
}
