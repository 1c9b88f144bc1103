// Files: nothing is written relative to the working directory, the atomic writer's
// temporary file is unique and never follows a link or waits on a FIFO, reads of user files
// refuse FIFOs and devices without blocking, stale temporary files are removed, and the /tmp
// runtime fallback is used only when it is ours with mode 0700.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>

#include "platform/Folders.h"
#include "platform/JsonFile.h"
#include "support/TempDir.h"

using namespace dravik;
using namespace dravik::platform;
using dravik::test::ScopedEnv;
using dravik::test::TempDir;
namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Spit(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

size_t Entries(const fs::path& folder) {
    size_t n = 0;
    std::error_code ec;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder, ec))
        ++n;
    return n;
}

class WorkingDir {
  public:
    explicit WorkingDir(const fs::path& p) : old_(fs::current_path()) { fs::current_path(p); }
    ~WorkingDir() { fs::current_path(old_); }

  private:
    fs::path old_;
};

// Runs f on a thread; when it has not ended after the bound, opens the FIFO for reading (so a
// writer blocked on it goes on) and reports the hang.
template <typename F>
bool EndsWithin(F f, const fs::path& fifo, int ms = 3000) {
    auto done = std::async(std::launch::async, f);
    if (done.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready) {
        done.get();
        return true;
    }
    const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    done.wait();
    if (fd >= 0)
        ::close(fd);
    return false;
}

TEST(FileSafety, AFolderThatCannotBeMadeWritesNothingInTheWorkingDirectory) {
    TempDir dir;
    fs::create_directories(dir / "data");
    Spit(dir / "data" / "Dravik", "a file where the folder belongs");
    fs::create_directories(dir / "cwd");
    ScopedEnv data("XDG_DATA_HOME", (dir / "data").string());
    std::vector<fs::path> told;
    SetFolderProblemHandler([&](const fs::path& f) { told.push_back(f); });
    WorkingDir cwd(dir / "cwd");
    const fs::path mouse = UserDataFolder("mouse");
    EXPECT_TRUE(mouse.empty());
    EXPECT_TRUE(UserDataFolder("mouse").empty());
    EXPECT_FALSE(WriteJsonFile(mouse / "ProfileList.ini", Json::Value(Json::objectValue)));
    EXPECT_FALSE(WriteJsonFile(UserDataFolder() / "key_slots.json", Json::Value(1)));
    EXPECT_FALSE(WriteFileAtomically("relative.txt", "x"));
    EXPECT_FALSE(WriteFileAtomically("", "x"));
    EXPECT_EQ(Entries(dir / "cwd"), 0u) << "written into the working directory";
    // Told once, naming what is in the way.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], dir / "data" / "Dravik");
    SetFolderProblemHandler({});
}

TEST(FileSafety, ADanglingLinkInTheWayIsAFolderThatCannotBeMade) {
    TempDir dir;
    fs::create_directories(dir / "data");
    fs::create_symlink(dir / "nowhere", dir / "data" / "Dravik");
    ScopedEnv data("XDG_DATA_HOME", (dir / "data").string());
    int told = 0;
    SetFolderProblemHandler([&](const fs::path&) { ++told; });
    EXPECT_TRUE(UserDataFolder("keyboard").empty());
    EXPECT_EQ(told, 1);
    SetFolderProblemHandler({});
}

TEST(FileSafety, ALinkWhereTheOldTemporaryFileWasIsNotFollowed) {
    TempDir dir;
    Spit(dir / "victim", "keep me");
    fs::create_symlink(dir / "victim", dir / "doc.json.tmp");
    ASSERT_TRUE(WriteFileAtomically(dir / "doc.json", "new text"));
    EXPECT_EQ(Slurp(dir / "victim"), "keep me");
    EXPECT_EQ(Slurp(dir / "doc.json"), "new text");
    EXPECT_TRUE(fs::is_symlink(dir / "doc.json.tmp"));
    EXPECT_EQ(Entries(dir.Path()), 3u) << "a temporary file was left";
}

TEST(FileSafety, AFifoWhereTheOldTemporaryFileWasDoesNotBlock) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "doc.json.tmp").c_str(), 0600), 0);
    bool written = false;
    EXPECT_TRUE(EndsWithin([&] { written = WriteFileAtomically(dir / "doc.json", "text"); },
                           dir / "doc.json.tmp"))
        << "the writer waited on a FIFO";
    EXPECT_TRUE(written);
    EXPECT_EQ(Slurp(dir / "doc.json"), "text");
}

TEST(FileSafety, TemporaryFilesAreUniqueAndNoneIsLeft) {
    TempDir dir;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(WriteFileAtomically(dir / "doc.json", std::to_string(i)));
    EXPECT_EQ(Entries(dir.Path()), 1u);
    // A target that cannot be replaced (a folder of its name): false, nothing left behind.
    fs::create_directories(dir / "folder.json" / "inside");
    EXPECT_FALSE(WriteFileAtomically(dir / "folder.json", "x"));
    EXPECT_EQ(Entries(dir.Path()), 2u);
}

TEST(FileSafety, ReadsRefuseFifosAndDevicesWithoutBlocking) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    std::optional<std::string> text = std::string("not read");
    int error = 0;
    EXPECT_TRUE(EndsWithin(
        [&] {
            text = ReadUserFile(dir / "pipe.json", 1 << 20);
            error = errno;
        },
        dir / "pipe.json"));
    EXPECT_FALSE(text.has_value());
    EXPECT_EQ(error, EINVAL);
    EXPECT_TRUE(ReadJsonFile(dir / "pipe.json").isNull());
    EXPECT_FALSE(ReadUserFile("/dev/zero", 1 << 20).has_value());
    EXPECT_FALSE(ReadUserFile(dir.Path(), 1 << 20).has_value());
    Spit(dir / "ok.json", "{\"a\": 1}");
    EXPECT_EQ(ReadUserFile(dir / "ok.json", 100).value_or(""), "{\"a\": 1}");
    EXPECT_FALSE(ReadUserFile(dir / "ok.json", 3).has_value());
    EXPECT_EQ(ReadJsonFile(dir / "ok.json")["a"].asInt(), 1);
}

TEST(FileSafety, StaleTemporaryFilesOfOursAreRemoved) {
    TempDir dir;
    fs::create_directories(dir / "mouse");
    Spit(dir / "mouse" / "ProfileList.ini.tmp", "half");
    Spit(dir / "mouse" / "2024_01_01.Json.1a2b0001deadbeef.dravik-tmp", "half");
    Spit(dir / "mouse" / "ProfileList.ini", "{}");
    Spit(dir / "victim.tmp", "not ours to follow");
    fs::create_symlink(dir / "victim.tmp", dir / "mouse" / "link.tmp");
    EXPECT_EQ(RemoveStaleTempFiles(dir.Path(), 2), 3u);  // the two in mouse/ and victim.tmp
    EXPECT_TRUE(fs::exists(dir / "mouse" / "ProfileList.ini"));
    EXPECT_FALSE(fs::exists(dir / "mouse" / "ProfileList.ini.tmp"));
    EXPECT_FALSE(fs::exists(dir / "mouse" / "2024_01_01.Json.1a2b0001deadbeef.dravik-tmp"));
    EXPECT_TRUE(fs::is_symlink(dir / "mouse" / "link.tmp"));
}

TEST(FileSafety, RuntimeFallbackOnlyWhenOursWithMode0700) {
    TempDir tmp;
    const fs::path shared = tmp / ("dravik-" + std::to_string(::getuid()));
    // Free: made with mode 0700 and used.
    EXPECT_EQ(PrivateTempFolder(tmp.Path()), shared);
    struct stat st {};
    ASSERT_EQ(::lstat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Open to others: not used.
    ::chmod(shared.c_str(), 0777);
    fs::path other = PrivateTempFolder(tmp.Path());
    EXPECT_NE(other, shared);
    ASSERT_FALSE(other.empty());
    ASSERT_EQ(::lstat(other.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    // Another user's folder: not used.
    ::chmod(shared.c_str(), 0700);
    if (::chown(shared.c_str(), ::getuid() + 4321, ::getgid()) == 0) {  // needs root
        EXPECT_NE(PrivateTempFolder(tmp.Path()), shared);
    }
    // A link to a folder of ours: not used.
    fs::remove(shared);
    fs::create_directories(tmp / "real");
    ::chmod((tmp / "real").c_str(), 0700);
    fs::create_symlink(tmp / "real", shared);
    EXPECT_NE(PrivateTempFolder(tmp.Path()), shared);
}

}  // namespace
