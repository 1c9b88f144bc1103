// Deleting a macro: keys follow the library's renumbering in the page and in every other
// profile, and a profile that cannot be written leaves all of them as they were.
#include <gtest/gtest.h>

#include <filesystem>

#include "macroeditor/MacroKeyRewrite.h"
#include "platform/JsonFile.h"

using namespace dravik;
namespace fs = std::filesystem;

namespace {

// Builds a key whose current function is the given triple and whose factory function is {0x10,
// 0x01, 0x00}, the function a key falls back to when its macro is deleted.
KeyRecord Key(uint8_t type, uint8_t p1, uint8_t p2 = 0) {
    KeyRecord k;
    k.current.SetFunction({type, p1, p2});
    k.factory.SetFunction({0x10, 0x01, 0x00});
    return k;
}

// Packs a function into the integer a profile stores under "Assignment": type times 65536, plus p1
// times 256, plus p2; for example (0x70, 2, 0) gives 0x700200.
int64_t Assignment(uint8_t type, uint8_t p1, uint8_t p2) {
    return type * 65536 + p1 * 256 + p2;
}

// Each assignment becomes one entry of Device[0].KeyList, with the default assignment (0x10, 1, 0)
// beside it, so a rewrite has a fallback to restore.
Json::Value ProfileWith(std::initializer_list<int64_t> assignments) {
    Json::Value doc;
    doc["profilename"] = "p";
    Json::Value& list = doc["Device"][0]["KeyList"];
    for (int64_t a : assignments) {
        Json::Value e;
        e["Assignment"] = Json::Int64(a);
        e["DefaultAssignment"] = Json::Int64(Assignment(0x10, 1, 0));
        list.append(e);
    }
    return doc;
}

class MacroKeyRewriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The random seed and the test name give each test its own folder, and the remove_all
        // before creating it clears anything a previous run left behind.
        folder =
            fs::temp_directory_path() /
            ("macro_rewrite_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    void Write(const std::string& id, const Json::Value& doc) {
        ASSERT_TRUE(platform::WriteJsonFile(folder / (id + ".Json"), doc));
    }
    // Reads the assignment back from the file on disk, so the checks see what the rewrite wrote.
    int64_t AssignmentIn(const std::string& id, int key) {
        return platform::ReadJsonFile(folder /
                                      (id + ".Json"))["Device"][0]["KeyList"][key]["Assignment"]
            .asInt64();
    }
    fs::path folder;
};

}  // namespace

TEST(MacroKeyRenumberTest, DeletedMacroKeysFallBackAndLaterOnesMoveDown) {
    std::vector<KeyRecord> keys = {Key(0x70, 2, 1), Key(0x71, 3, 5), Key(0x70, 1), Key(0x20, 2, 4)};
    EXPECT_TRUE(KeysUseMacro(keys, 2));
    EXPECT_FALSE(KeysUseMacro(keys, 0));
    // Deleting macro 2: key 0 used it and falls back to its factory function, key 1 used macro 3
    // and moves down to 2, key 2 uses macro 1 and keeps it, and key 3 is no macro key.
    EXPECT_TRUE(RenumberKeysForDeletedMacro(keys, 2));
    EXPECT_EQ(keys[0].current.Function(), (KeyFunction{0x10, 0x01, 0x00}));
    EXPECT_EQ(keys[1].current.Function(), (KeyFunction{0x71, 2, 5}));
    EXPECT_EQ(keys[2].current.Function(), (KeyFunction{0x70, 1, 0}));
    EXPECT_EQ(keys[3].current.Function(), (KeyFunction{0x20, 2, 4}));  // not a macro key
    std::vector<KeyRecord> none = {Key(0x70, 0), Key(0x20, 9)};
    // Neither key uses a macro at or above 1, so nothing changes and the call returns false.
    EXPECT_FALSE(RenumberKeysForDeletedMacro(none, 1));
}

TEST_F(MacroKeyRewriteTest, OtherProfilesAreRewrittenAndTheCurrentOneIsLeftToThePage) {
    Write("2024_01_01_00_00_00_001", ProfileWith({Assignment(0x70, 1, 1), Assignment(0x70, 2, 0)}));
    Write("2024_01_01_00_00_00_002", ProfileWith({Assignment(0x71, 0, 3)}));
    Write("2024_01_01_00_00_00_003", ProfileWith({Assignment(0x70, 1, 0)}));
    const std::vector<ProfileEntry> list = {{"one", "2024_01_01_00_00_00_001"},
                                            {"two", "2024_01_01_00_00_00_002"},
                                            {"cur", "2024_01_01_00_00_00_003"}};
    // Deleting macro 1 with profile 003 as the current one: profile 001 changes (its macro 1 key
    // falls back and its macro 2 key becomes macro 1), while profile 002 only uses macro 0 and
    // stays as it is, hence one rewrite.
    const ProfileRewrite r = RewriteOtherProfiles(list, folder, "2024_01_01_00_00_00_003", 1);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.rewritten, 1);
    EXPECT_EQ(AssignmentIn("2024_01_01_00_00_00_001", 0), Assignment(0x10, 1, 0));
    EXPECT_EQ(AssignmentIn("2024_01_01_00_00_00_001", 1), Assignment(0x70, 1, 0));
    EXPECT_EQ(AssignmentIn("2024_01_01_00_00_00_002", 0), Assignment(0x71, 0, 3));
    // The current profile still holds macro 1, because the page rewrites its keys.
    EXPECT_EQ(AssignmentIn("2024_01_01_00_00_00_003", 0), Assignment(0x70, 1, 0));
}

TEST_F(MacroKeyRewriteTest, AFailedWriteLeavesEveryProfileAsItWasAndNamesTheFailure) {
    Write("2024_01_01_00_00_00_001", ProfileWith({Assignment(0x70, 0, 1)}));
    Write("2024_01_01_00_00_00_002", ProfileWith({Assignment(0x70, 1, 1)}));
    Write("2024_01_01_00_00_00_003", ProfileWith({Assignment(0x70, 2, 1)}));
    const std::vector<ProfileEntry> list = {{"one", "2024_01_01_00_00_00_001"},
                                            {"two", "2024_01_01_00_00_00_002"},
                                            {"three", "2024_01_01_00_00_00_003"}};
    // The writer handed to the rewrite refuses profile 003 and passes every other file on to the
    // normal JSON writer.
    auto failOnThree = [](const fs::path& p, const Json::Value& v) {
        if (p.filename() == "2024_01_01_00_00_00_003.Json")
            return false;
        return platform::WriteJsonFile(p, v);
    };
    // No profile is named "none", so all three are candidates, and deleting macro 0 would change
    // each of them.
    const ProfileRewrite r = RewriteOtherProfiles(list, folder, "none", 0, failOnThree);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedName, "three");
    // All three files read back with their old assignments, including those the writer would have
    // accepted.
    EXPECT_EQ(AssignmentIn("2024_01_01_00_00_00_001", 0), Assignment(0x70, 0, 1));
    EXPECT_EQ(AssignmentIn("2024_01_01_00_00_00_002", 0), Assignment(0x70, 1, 1));
    EXPECT_EQ(AssignmentIn("2024_01_01_00_00_00_003", 0), Assignment(0x70, 2, 1));
}
