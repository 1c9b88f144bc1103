#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "platform/Folders.h"
#include "platform/JsonFile.h"
#include "platform/SettingsStore.h"
#include "support/TempDir.h"

using namespace dravik::platform;
using dravik::test::IsolatedXdg;
using dravik::test::TempDir;

namespace {
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(JsonFile, WritesStyledCrLfWithTrailingBreakAndNoLeftovers) {
    TempDir dir;
    Json::Value v;
    v["b"] = 2;
    v["a"]["x"] = "文字";
    ASSERT_TRUE(WriteJsonFile(dir / "doc.json", v));
    std::string text = Slurp(dir / "doc.json");
    EXPECT_EQ(text,
              "{\r\n   \"a\" : {\r\n      \"x\" : \"文字\"\r\n   },\r\n   \"b\" : 2\r\n}\r\n\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "doc.json.tmp"));
    EXPECT_EQ(ReadJsonFile(dir / "doc.json"), v);
}

TEST(JsonFile, BadInputReadsAsNull) {
    TempDir dir;
    const std::string deep(100000, '[');
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"truncated", "{\"a\": [1, 2"}, {"not json", "hello"}, {"empty", ""}, {"deep", deep}};
    for (const auto& c : cases) {
        std::ofstream(dir / "f.json", std::ios::binary) << c.text;
        EXPECT_TRUE(ReadJsonFile(dir / "f.json").isNull()) << c.name;
    }
    EXPECT_TRUE(ReadJsonFile(dir / "missing.json").isNull());
}

TEST(JsonFile, AcceptsCommentsAndBom) {
    TempDir dir;
    std::ofstream(dir / "f.json", std::ios::binary) << "\xEF\xBB\xBF{ // note\n \"a\": 1 }";
    EXPECT_EQ(ReadJsonFile(dir / "f.json")["a"].asInt(), 1);
}

namespace {
size_t OpenFileDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}
}  // namespace

// Each way the atomic write can fail on the target's own path: the target keeps its old bytes, no
// temporary file is left behind, no descriptor leaks and the failure is reported.
TEST(JsonFile, AFailedWriteToTheSamePathKeepsTheOldBytesAndLeavesNoTemporaryFile) {
    namespace fs = std::filesystem;
    const std::string oldBytes = "old bytes\r\n";
    const std::string newBytes(4096, 'n');
    // (the temporary file's name is unique and made exclusively, so what lies at the
    // old fixed name "<file>.tmp" — a folder, a link to a device — no longer makes a write fail;
    // FileSafetyTest shows that it is left alone.)
    enum class Setup { FileSizeLimit, TargetIsAFolder };
    const struct {
        const char* name;
        Setup setup;
    } cases[] = {
        {"a write fails part-way (file-size limit)", Setup::FileSizeLimit},
        {"the rename fails (the target is a folder)", Setup::TargetIsAFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path target = dir / "doc.json";
        const fs::path temp = dir / "doc.json.tmp";
        // What must be unchanged afterwards: the file's bytes, or the folder's content.
        const fs::path keep = c.setup == Setup::TargetIsAFolder ? target / "inside" : target;
        if (c.setup == Setup::TargetIsAFolder)
            fs::create_directory(target);
        std::ofstream(keep, std::ios::binary) << oldBytes;

        bool written = true;
        if (c.setup == Setup::FileSizeLimit) {
            // In a child: the limit and the ignored SIGXFSZ must not reach the test process.
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{1000, 1000};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                _exit(WriteFileAtomically(target, newBytes) ? 0 : 3);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status)) << status;
            written = WEXITSTATUS(status) == 0;
        } else {
            const size_t fds = OpenFileDescriptors();
            written = WriteFileAtomically(target, newBytes);
            EXPECT_EQ(OpenFileDescriptors(), fds);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(Slurp(keep), oldBytes);
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
        size_t entries = 0;  // no temporary file of any name is left
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.Path()))
            ++entries;
        EXPECT_EQ(entries, 1u);
        EXPECT_EQ(c.setup == Setup::TargetIsAFolder, fs::is_directory(target));
    }
    EXPECT_FALSE(WriteJsonFile(fs::path("/no-such-folder") / "doc.json", Json::Value(7)));
}

TEST(Folders, UserDataFolderFollowsXdgAndIsCreated) {
    IsolatedXdg xdg;
    auto folder = UserDataFolder("mouse");
    EXPECT_EQ(folder, xdg.Root() / "data" / "Dravik" / "mouse");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(RuntimeFolder(), xdg.Root() / "runtime" / "Dravik");
}

TEST(SettingsStore, LanguageWordRoundTripsUnderTheProductKey) {
    IsolatedXdg xdg;
    SettingsStore store;
    EXPECT_EQ(ProductKeyPath(), "SOFTWARE\\Dravik");
    EXPECT_FALSE(store.GetDword(ProductKeyPath(), "LANGUAGE"));
    ASSERT_TRUE(store.SetDword(ProductKeyPath(), "LANGUAGE", 7));
    ASSERT_TRUE(store.SetString(ProductKeyPath(), "Other", "x"));
    SettingsStore reopened;
    EXPECT_EQ(reopened.GetDword(ProductKeyPath(), "LANGUAGE"), 7u);
    EXPECT_FALSE(reopened.GetString(ProductKeyPath(), "LANGUAGE"));  // typed: a word is no string
    EXPECT_EQ(reopened.GetString(ProductKeyPath(), "Other"), "x");
    EXPECT_EQ(reopened.File(), xdg.Root() / "config" / "Dravik" / "registry.json");
}

TEST(SettingsStore, BrokenFileReadsAsEmptyAndIsRepairedOnWrite) {
    TempDir dir;
    std::ofstream(dir / "registry.json") << "{broken";
    SettingsStore store(dir / "registry.json");
    EXPECT_FALSE(store.GetDword("K", "N"));
    EXPECT_TRUE(store.SetDword("K", "N", 0xFFFFFFFFu));
    EXPECT_EQ(store.GetDword("K", "N"), 0xFFFFFFFFu);
}

TEST(JsonFile, TextStaysUtf8AndEscapesSurviveTheRoundTrip) {
    TempDir dir;
    Json::Value v;
    v["s"] = std::string("a\\u00e9\"\x01 é 𝄞 ไทย");
    ASSERT_TRUE(WriteJsonFile(dir / "doc.json", v));
    std::string text = Slurp(dir / "doc.json");
    EXPECT_NE(text.find("é 𝄞 ไทย"), std::string::npos) << text;
    EXPECT_NE(text.find("a\\\\u00e9\\\"\\u0001"), std::string::npos) << text;
    EXPECT_EQ(ReadJsonFile(dir / "doc.json"), v);
}

TEST(JsonFile, ADocumentWithCommentsIsSavedAsStrictJson) {
    TempDir dir;
    std::ofstream(dir / "in.json", std::ios::binary)
        << "{\"a\": [{\"b\": 1}], //c\n \"n\": null /* d */}";
    Json::Value v = ReadJsonFile(dir / "in.json");
    ASSERT_TRUE(v.isObject());
    ASSERT_TRUE(WriteJsonFile(dir / "out.json", v));
    EXPECT_EQ(Slurp(dir / "out.json").find("//"), std::string::npos);
    EXPECT_EQ(ReadJsonFile(dir / "out.json"), v);
}
