// The pattern files: factory copies for missing or damaged patterns, bullets written into the
// document, import and export round trips, and refused files that change nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/JsonFile.h"
#include "recoil/ShootFiles.h"
#include "support/TempDir.h"

using namespace dravik;
using namespace dravik::recoil;

namespace {

std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

class ShootFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(user);
        std::filesystem::create_directories(factory);
        for (int g = 0; g < 4; ++g) {
            Json::Value d = NeutralPatternDocument();
            d["Name"] = "factory " + std::to_string(g);
            SetBullet(d, 0, ShootBullet{static_cast<uint8_t>(g + 1), false, 5, false, 90});
            ASSERT_TRUE(platform::WriteJsonFile(factory / ShootFileName(g), d));
        }
    }

    test::TempDir dir;
    std::filesystem::path user = dir / "user";
    std::filesystem::path factory = dir / "DefaultData";
    CShootFiles files{user, factory};
};

}  // namespace

// Slot 1 holds damaged text, slot 2 gets a user file from the write below, and slots 0 and 3 have
// none, so EnsureSlots reports the three slots it filled from the factory copies, 0, 1 and 3, in
// ascending order.
TEST_F(ShootFilesTest, MissingAndDamagedPatternsGetTheirFactoryCopyAndDamagedOnesAreKeptAside) {
    Write(user / "ShootData_1.Shoot", "{ not json");
    // Writing bullet 3 of slot 2 before EnsureSlots gives slot 2 a good user file; its bytes are
    // kept to show that EnsureSlots leaves a good pattern untouched.
    ASSERT_TRUE(files.WriteBullet(2, 3, ShootBullet{7, true, 8, true, 40}));
    const std::string edited = Bytes(user / "ShootData_2.Shoot");

    EXPECT_EQ(files.EnsureSlots(), (std::vector<int>{0, 1, 3}));
    for (int g : {0, 1, 3})
        EXPECT_EQ(Bytes(user / ShootFileName(g)), Bytes(factory / ShootFileName(g))) << g;
    EXPECT_EQ(Bytes(user / "ShootData_2.Shoot"), edited);  // a good pattern stays
    // The damaged file is moved aside under a ".broken" suffix with its text unchanged, while its
    // slot gets the factory copy.
    EXPECT_EQ(Bytes(user / "ShootData_1.Shoot.broken"), "{ not json");
    EXPECT_EQ(BulletOf(files.Read(2).events, 3), (ShootBullet{7, true, 8, true, 40}));
}

// With slot 3's factory copy removed, EnsureSlots has nothing to copy there, so the slot reads as
// failed, lists no events and cannot be reset.
TEST_F(ShootFilesTest, WithoutAFactoryCopyASlotIsEmptyUntilABulletStartsAWholePattern) {
    std::filesystem::remove(factory / "ShootData_3.Shoot");
    files.EnsureSlots();
    EXPECT_FALSE(files.Read(3).Ok());
    EXPECT_TRUE(files.SlotEvents().value()[3].empty());
    EXPECT_EQ(files.Reset(3), ShootFileResult::Refused);

    // Bullet 29 is the last of 30 (0..29); writing it into the empty slot must build the whole
    // pattern, which Read then accepts.
    ASSERT_TRUE(files.WriteBullet(3, 29, ShootBullet{1, false, 2, true, 3}));
    const PatternRead read = files.Read(3);
    ASSERT_TRUE(read.Ok());  // all 180 events, none left null
    EXPECT_EQ(BulletOf(read.events, 29), (ShootBullet{1, false, 2, true, 3}));
    // Bullets other than the written one come out equal to a default ShootBullet.
    EXPECT_EQ(BulletOf(read.events, 0), ShootBullet{});
}

TEST_F(ShootFilesTest, WritingABulletKeepsTheOtherEventsAndMembers) {
    files.EnsureSlots();
    Json::Value before = platform::ReadJsonFile(user / "ShootData_0.Shoot");
    ASSERT_TRUE(files.WriteBullet(0, 1, ShootBullet{9, true, 200, false, 1000}));
    Json::Value after = platform::ReadJsonFile(user / "ShootData_0.Shoot");
    EXPECT_EQ(after["Name"].asString(), "factory 0");
    // Each bullet spans six events: bullet 1 is events 6..11, so 180 events hold 30 bullets, and
    // every event outside 6..11 must be unchanged.
    for (Json::ArrayIndex i = 0; i < 180; ++i) {
        if (i < 6 || i >= 12) {
            EXPECT_EQ(after["Events"][i], before["Events"][i]) << i;
        }
    }
    EXPECT_EQ(BulletOf(files.Read(0).events, 1), (ShootBullet{9, true, 200, false, 1000}));
    // Bullet 30 is one past the last bullet (180 / 6 = 30 bullets, 0..29), and slot 4 is one past
    // the four slots 0..3; both writes fail.
    EXPECT_FALSE(files.WriteBullet(0, 30, ShootBullet{}));
    EXPECT_FALSE(files.WriteBullet(4, 0, ShootBullet{}));
}

TEST_F(ShootFilesTest, ExportAndImportRoundTripByteForByte) {
    files.EnsureSlots();
    ASSERT_TRUE(files.WriteBullet(1, 4, ShootBullet{3, true, 12, false, 95}));
    const std::filesystem::path out = dir / "gun2.shoot";
    ASSERT_EQ(files.Export(1, out), ShootFileResult::Done);
    EXPECT_EQ(Bytes(out), Bytes(user / "ShootData_1.Shoot"));

    ASSERT_EQ(files.Import(3, out), ShootFileResult::Done);
    EXPECT_EQ(Bytes(user / "ShootData_3.Shoot"), Bytes(out));
    // The imported slot now lists the same events as the slot it was exported from.
    EXPECT_EQ(files.SlotEvents().value()[3], files.SlotEvents().value()[1]);

    // Exporting again replaces the old export; exporting onto the pattern's own file is refused
    // and leaves it whole.
    ASSERT_TRUE(files.WriteBullet(1, 4, ShootBullet{}));
    // Exporting onto an existing export replaces it with the pattern's current bytes.
    ASSERT_EQ(files.Export(1, out), ShootFileResult::Done);
    EXPECT_EQ(Bytes(out), Bytes(user / "ShootData_1.Shoot"));
    const std::string own = Bytes(user / "ShootData_1.Shoot");
    EXPECT_EQ(files.Export(1, user / "ShootData_1.Shoot"), ShootFileResult::SameFile);
    // A path spelled with "." still names the pattern's own file and is refused as the same file.
    EXPECT_EQ(files.Export(1, user / "." / "ShootData_1.Shoot"), ShootFileResult::SameFile);
    EXPECT_EQ(Bytes(user / "ShootData_1.Shoot"), own);
    // No pattern to export, or a target that cannot be written: the target is untouched.
    std::filesystem::remove(user / "ShootData_2.Shoot");
    // Slot 2's user file is removed first, so there is nothing to export.
    EXPECT_EQ(files.Export(2, out), ShootFileResult::NoSource);
    // The target folder does not exist, so the write fails.
    EXPECT_EQ(files.Export(1, dir / "no-such-folder" / "x.shoot"), ShootFileResult::WriteFailed);
    // out still holds the export from above, whose bytes equal the pattern's own file.
    EXPECT_EQ(Bytes(out), own);
}

TEST_F(ShootFilesTest, RefusedImportsChangeNothing) {
    files.EnsureSlots();
    const std::string good = Bytes(factory / "ShootData_0.Shoot");
    // Each variant copies the parsed factory pattern, applies one change and formats it again, so
    // every case differs from a good file by one fault only.
    Json::Value d = platform::ParseJsonText(good);
    auto variant = [&](auto change) {
        Json::Value copy = d;
        change(copy);
        return platform::FormatStyledJson(copy);
    };
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"not JSON", "{\"Events\": ["},
        {"empty", ""},
        {"array root", "[" + good + "]"},
        {"no events", "{\"Name\": \"x\"}"},
        {"179 events", variant([](Json::Value& v) { v["Events"].resize(179); })},
        {"181 events", variant([](Json::Value& v) { v["Events"].append(v["Events"][0]); })},
        {"events out of order",
         variant([](Json::Value& v) { std::swap(v["Events"][2], v["Events"][3]); })},
        {"move beyond a byte", variant([](Json::Value& v) { v["Events"][2]["Button"] = 300; })},
        {"action neither down nor up",
         variant([](Json::Value& v) { v["Events"][3]["Action"] = "left"; })},
        {"delay as text with letters",
         variant([](Json::Value& v) { v["Events"][3]["Delay"] = "9x"; })},
        {"too large", good.substr(0, good.size() - 3) + std::string(130 * 1024, ' ') + "}\r\n"},
    };
    // Snapshot of slot 2's user file; after every refused import it must still match byte for
    // byte.
    const std::string before = Bytes(user / "ShootData_2.Shoot");
    for (const auto& c : cases) {
        Write(dir / "in.shoot", c.text);
        EXPECT_EQ(files.Import(2, dir / "in.shoot"), ShootFileResult::Refused) << c.what;
        EXPECT_EQ(Bytes(user / "ShootData_2.Shoot"), before) << c.what;
    }
    EXPECT_EQ(files.Import(2, dir / "missing.shoot"), ShootFileResult::Refused);
    EXPECT_EQ(files.Import(2, dir.Path()), ShootFileResult::Refused);  // a folder
    EXPECT_EQ(Bytes(user / "ShootData_2.Shoot"), before);
    // Delays given as digit strings are accepted (and clamped when read).
    Write(dir / "in.shoot", variant([](Json::Value& v) { v["Events"][3]["Delay"] = "70000"; }));
    ASSERT_EQ(files.Import(2, dir / "in.shoot"), ShootFileResult::Done);
    EXPECT_EQ(BulletOf(files.Read(2).events, 0).delay, 65535);
}
