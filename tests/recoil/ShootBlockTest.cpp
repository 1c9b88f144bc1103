// The recoil block as the mouse gets it, for a hand-made pattern and the four factory patterns;
// every expected byte is written out by hand from the block layout and the bullet's six events.
#include <gtest/gtest.h>

#include "controls/ChartView.h"
#include "recoil/ShootControl.h"
#include "recoil/ShootDownload.h"
#include "recoil/ShootFiles.h"
#include "sim/SimTestBus.h"

using namespace dravik;
using namespace dravik::recoil;
using dravik::test::Hex;

namespace {

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
    return {bytes.begin() + static_cast<long>(from),
            bytes.begin() + static_cast<long>(from + count)};
}

// 24 bytes of bullet b of the slot whose header is at `header`.
std::vector<uint8_t> BulletBytes(const std::vector<uint8_t>& block, size_t header, int b) {
    return Slice(block, header + 4 + 24 * static_cast<size_t>(b), 24);
}

}  // namespace

TEST(ShootBlockTest, AHandMadeBulletBecomesItsSixEventsAndTheBlockKeepsTheLayout) {
    // Bullet 0: 3 to the left, 12 downward, 95 ms; the rest of the pattern is neutral.
    Json::Value document = NeutralPatternDocument();
    SetBullet(document, 0, ShootBullet{3, true, 12, false, 95});
    const PatternRead pattern = CheckPatternDocument(document);
    ASSERT_TRUE(pattern.Ok());
    const Json::Value& e = pattern.document["Events"];
    EXPECT_EQ(e[0]["Type"].asInt(), 1);
    EXPECT_EQ(e[0]["Button"].asInt(), 1);
    EXPECT_EQ(e[0]["Action"].asString(), "down");
    EXPECT_TRUE(e[0]["Delay"].isNumeric());
    EXPECT_EQ(e[0]["Delay"].asInt(), 10);
    EXPECT_EQ(e[2]["Action"].asString(), "down");  // left
    EXPECT_EQ(e[3]["Action"].asString(), "up");    // down
    EXPECT_EQ(e[3]["Delay"].asInt(), 95);
    EXPECT_EQ(BulletOf(pattern.events, 0), (ShootBullet{3, true, 12, false, 95}));

    const std::vector<uint8_t> block =
        BuildCheckedShootBlock({pattern.events, pattern.events, {}, pattern.events});
    // 16 + 2 x 4 + 4 x 4 + 4 x 540 = 2200 (0x0898); slot 2 empty.
    ASSERT_EQ(block.size(), 2200u);
    EXPECT_EQ(Slice(block, 0, 24), Hex("AA55 9808 0400 00000000000000000000 1800 EC02 C005 C405"));
    EXPECT_EQ(Slice(block, 24, 4), Hex("B4000000"));
    EXPECT_EQ(BulletBytes(block, 24, 0),
              Hex("0A008101 00000101 05008403 5F00050C 00008400 00000500"));
    // A neutral bullet: click, then moves of 0 to the right and downward.
    EXPECT_EQ(BulletBytes(block, 24, 1),
              Hex("0A008101 00000101 05000400 00000500 00000400 00000500"));
    EXPECT_EQ(Slice(block, 1472, 4), Hex("00000000"));
    EXPECT_EQ(Slice(block, 1476, 4), Hex("B4000000"));
}

TEST(ShootBlockTest, FourFullSlotsMake2920BytesAndMalformedSlotsMakeNoBlock) {
    const std::vector<MacroEvent> full = CheckPatternDocument(NeutralPatternDocument()).events;
    const std::vector<uint8_t> block = BuildCheckedShootBlock({full, full, full, full});
    ASSERT_EQ(block.size(), 2920u);
    EXPECT_EQ(Slice(block, 2, 2), Hex("680B"));
    EXPECT_EQ(Slice(block, 18, 2), Hex("EC02"));  // slot 1 at 24 + 4 + 720 = 748
    // A slot that is not a whole pattern, or not four slots: nothing to send.
    std::vector<MacroEvent> cut(full.begin(), full.end() - 1);
    EXPECT_TRUE(BuildCheckedShootBlock({full, cut, full, full}).empty());
    EXPECT_TRUE(BuildCheckedShootBlock({full, full, full}).empty());
}

TEST(ShootBlockTest, TheFactoryPatternsAreFourDistinctPatternsWithTheirDocumentedPulls) {
    CShootFiles files(DRAVIK_DEFAULT_DATA, DRAVIK_DEFAULT_DATA);
    const auto slots = files.SlotEvents().value();
    ASSERT_EQ(slots.size(), 4u);
    for (int g = 0; g < 4; ++g) {
        ASSERT_EQ(slots[g].size(), 180u) << "slot " << g;
        for (int h = 0; h < g; ++h)
            EXPECT_NE(slots[g], slots[h]) << g << " " << h;
        EXPECT_TRUE(files.Read(g).document["Description"].isString());
    }
    const std::vector<uint8_t> block = BuildCheckedShootBlock(slots);
    ASSERT_EQ(block.size(), 2920u);
    EXPECT_EQ(Slice(block, 0, 24), Hex("AA55 680B 0400 00000000000000000000 1800 EC02 C005 9408"));
    // Rifle, bullet 1: 0 right, 4 down, 95 ms (0x5F); bullet 6: 1 left, 7 down.
    EXPECT_EQ(BulletBytes(block, 24, 0),
              Hex("0A008101 00000101 05000400 5F000504 00000400 00000500"));
    EXPECT_EQ(BulletBytes(block, 24, 5),
              Hex("0A008101 00000101 05008401 5F000507 00008400 00000500"));
    // Submachine gun, bullet 8: 2 left, 3 down, 60 ms (0x3C); bullet 15: 2 right.
    EXPECT_EQ(BulletBytes(block, 748, 7),
              Hex("0A008101 00000101 05008402 3C000503 00008400 00000500"));
    EXPECT_EQ(BulletBytes(block, 748, 14),
              Hex("0A008101 00000101 05000402 3C000503 00000400 00000500"));
    // Light machine gun, bullet 5: 2 right, 9 down, 75 ms (0x4B).
    EXPECT_EQ(BulletBytes(block, 1472, 4),
              Hex("0A008101 00000101 05000402 4B000509 00000400 00000500"));
    // Marksman rifle, bullet 2: 1 right, 18 (0x12) down, 250 ms (0xFA).
    EXPECT_EQ(BulletBytes(block, 2196, 1),
              Hex("0A008101 00000101 05000401 FA000512 00000400 00000500"));
}

TEST(ShootBlockTest, EditValuesClampToWhatTheirBytesHold) {
    struct Case {
        const char* text;
        uint32_t limit;
        uint32_t expected;
    } cases[] = {
        {"300", 255, 255},  // not 44 (300 mod 256)
        {"255", 255, 255},
        {"256", 255, 255},
        {"0", 255, 0},
        {"", 255, 0},
        {"12abc", 255, 12},  // leading digits
        {"abc", 255, 0},
        {"-5", 255, 0},
        {"99999999999999999999999", 255, 255},  // no overflow on the way
        {"70000", 65535, 65535},
        {"65536", 65535, 65535},
        {"65535", 65535, 65535},
        {"95", 65535, 95},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampedEditNumber(c.text, c.limit), c.expected) << c.text;
    EXPECT_EQ(BulletFromEdits("300", true, "999", false, "70000"),
              (ShootBullet{255, true, 255, false, 65535}));
}

TEST(ShootChartTest, ThePathFollowsThePullAndFitsTheChartWithOneScale) {
    Json::Value document = NeutralPatternDocument();
    SetBullet(document, 0, ShootBullet{3, true, 12, false, 95});
    SetBullet(document, 1, ShootBullet{0, false, 8, true, 95});
    const auto path = PatternPath(CheckPatternDocument(document).events);
    ASSERT_EQ(path.size(), 31u);  // the origin, then one point per bullet
    EXPECT_EQ(path[1], (std::pair<double, double>{-3, 12}));
    EXPECT_EQ(path[2], (std::pair<double, double>{-3, 4}));
    EXPECT_EQ(path[30], (std::pair<double, double>{-3, 4}));
    EXPECT_TRUE(PatternPath({}).empty());

    CChartViewUI chart;
    chart.SetAttribute("view", "path");
    chart.SetPos({0, 0, 124, 224});  // 100 x 200 inside the 12-pixel margin
    chart.SetPath(path, 1);
    EXPECT_EQ(chart.GetPathHighlight(), 1);
    const auto pixels = chart.GetPathPixels();
    ASSERT_EQ(pixels.size(), 31u);
    // Span 3 x 12: scale 200 / 12, so the 3 counts across take 50 pixels, centred.
    EXPECT_EQ(pixels[0], (ui::Point{87, 12}));
    EXPECT_EQ(pixels[1], (ui::Point{37, 212}));
    chart.SetPath(path, 31);
    EXPECT_EQ(chart.GetPathHighlight(), -1);
}
