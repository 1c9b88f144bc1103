/*
 * Runs the program headless as child processes in a temporary directory and checks its
 * single-instance behaviour and its command-line exit codes. Each copy shares the same runtime,
 * config and data folders, so every copy looks in the same place for the instance socket, but each
 * writes its own trace file. The order of steps matters: the first copy's socket must exist before
 * the second starts, and the first copy is stopped with SIGSTOP only after the second has been
 * answered.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "support/Subprocess.h"
#include "support/TempDir.h"

using namespace dravik::test;

namespace {
// A socket counts as present when any entry's name begins with "inst-" (rfind at position 0 is a
// prefix test); the error_code overload makes a folder that does not exist yet yield false instead
// of throwing, so WaitFor can poll from the start.
bool HasInstanceSocket(const std::filesystem::path& folder) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().filename().string().rfind("inst-", 0) == 0)
            return true;
    return false;
}
}  // namespace

TEST(SingleInstance, SecondCopyWakesTheFirstAndExitsZero) {
    TempDir dir;
    std::filesystem::create_directories(dir / "runtime");
    auto env = [&](const std::string& trace) {
        return std::vector<std::pair<std::string, std::string>>{
            {"XDG_RUNTIME_DIR", (dir / "runtime").string()},
            {"XDG_CONFIG_HOME", (dir / "config").string()},
            {"XDG_DATA_HOME", (dir / "data").string()},
            {"DRAVIK_TRACE", (dir / trace).string()}};
    };
    Subprocess first({ProgramPath(), "--headless"}, env("first.log"));
    ASSERT_TRUE(WaitFor([&] { return HasInstanceSocket(dir / "runtime" / "Dravik"); }));

    Subprocess second({ProgramPath(), "--headless"}, env("second.log"));
    // Finding the first copy's socket, the second copy hands over and ends with status 0 instead
    // of starting its own instance.
    EXPECT_EQ(second.Wait(10000), 0);
    EXPECT_NE(Slurp(dir / "second.log").find("软件标示："), std::string::npos);

    EXPECT_TRUE(WaitFor([&] {
        return Slurp(dir / "first.log").find("instance message Dravik wParam 0 lParam 1") !=
               std::string::npos;
    })) << Slurp(dir / "first.log");
    // Wait(0) does not block; -1 here means the process has not ended.
    EXPECT_EQ(first.Wait(0), -1);  // the first copy keeps running

    // A first copy that does not answer (stopped, as a hung one would be) does not lock the
    // user out silently: the next start says so and fails, within its bound.
    first.Signal(SIGSTOP);
    const auto asked = std::chrono::steady_clock::now();
    Subprocess third({ProgramPath(), "--headless"}, env("third.log"));
    // A stopped first copy cannot read the socket, so the third copy gives up with status 1.
    EXPECT_EQ(third.Wait(10000), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(4000));
    EXPECT_NE(Slurp(dir / "third.log").find("did not answer"), std::string::npos);
    // A stopped process leaves SIGTERM pending, so it must be continued first or the timed
    // shutdown below would wait forever.
    first.Signal(SIGCONT);

    // SIGTERM ends it in order, well within two seconds.
    const auto ended = std::chrono::steady_clock::now();
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(5000), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - ended, std::chrono::milliseconds(2000));
}

TEST(CommandLine, HelpVersionAndBadArguments) {
    EXPECT_EQ(Subprocess({ProgramPath(), "--help"}, {}).Wait(5000), 0);
    EXPECT_EQ(Subprocess({ProgramPath(), "--version"}, {}).Wait(5000), 0);
    // An unknown argument gives status 2, apart from success (0) and the no-answer failure (1).
    EXPECT_EQ(Subprocess({ProgramPath(), "--bogus"}, {}).Wait(5000), 2);
}
