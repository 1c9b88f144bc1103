// The macro block's bytes, written out by hand from the block layout, and the walk over the
// keys that picks and renumbers the macros.
#include "macros/MacroBlock.h"

#include <gtest/gtest.h>

#include "sim/SimTestBus.h"

using namespace dravik;
using dravik::test::Hex;

namespace {

const std::vector<MacroEvent> kLeftClickThenMoveLeft = {
    {1, 0x01, true, 120}, {1, 0x01, false, 0}, {4, 10, true, 50}};
// Library macro 5: key A down (30 ms) and up; library macro 2: LShift down, longest pause.
const std::vector<MacroEvent> kMacro5 = {{10, 0x04, true, 30}, {10, 0x04, false, 0}};
const std::vector<MacroEvent> kMacro2 = {{9, 0x02, true, 65535}};

KeyRecord Key(uint16_t index, KeyFunction current, KeyFunction factory) {
    KeyRecord r;
    r.current.keyIndex = r.factory.keyIndex = index;
    r.current.SetFunction(current);
    r.factory.SetFunction(factory);
    return r;
}

}  // namespace

TEST(MacroBlockTest, BytesMatchTheHandWrittenLayout) {
    struct Case {
        const char* what;
        std::vector<std::vector<MacroEvent>> macros;
        std::string expected;
    } cases[] = {
        {"empty", {}, "AA55 1000 0000 00000000000000000000"},
        {"one macro, three events",
         {kLeftClickThenMoveLeft},
         "AA55 2200 0100 00000000000000000000 1200 03000000 78008101 00000101 3200840A"},
        {"two macros",
         {kMacro5, kMacro2},
         "AA55 2800 0200 00000000000000000000 1400 2000"
         " 02000000 1E008A04 00000A04"
         " 01000000 FFFF8902"},
        {"a macro without events", {{}}, "AA55 1600 0100 00000000000000000000 1200 00000000"},
    };
    for (const Case& c : cases) {
        const MacroBlock block = BuildMacroBlock(c.macros, 4096, kMouseMacroEventLimit);
        EXPECT_EQ(block.result, 0) << c.what;
        EXPECT_EQ(block.bytes, Hex(c.expected)) << c.what;
    }
}

TEST(MacroBlockTest, BlocksThatDoNotFitAreRefusedWithTheirOverflow) {
    const MacroEvent e{10, 0x04, true, 1};
    struct Case {
        const char* what;
        std::vector<std::vector<MacroEvent>> macros;
        uint32_t capacity;
        size_t perMacroLimit;
        int32_t result;
    } cases[] = {
        // 16 + 6 + 4 x 26 = 126 fits into 128; 27 events make 130: (2 div 4) + 1.
        {"just fits", {std::vector<MacroEvent>(26, e)}, 128, 64, 0},
        {"two bytes over", {std::vector<MacroEvent>(27, e)}, 128, 64, 1},
        {"ten bytes over", {std::vector<MacroEvent>(29, e)}, 128, 64, 3},
        {"no capacity", {{e}}, 0, 64, (26 / 4) + 1},
        {"65 events on a mouse", {{e}, std::vector<MacroEvent>(65, e)}, 4096, 64, 65},
        {"65 events on a keyboard", {std::vector<MacroEvent>(65, e)}, 4096, 0, 0},
        // 17 x 1000 events: 16 + 102 + 68000 = 68118 bytes. The size field has 16 bits, so a
        // device with room for more still gets nothing: (68118 - 65535) div 4 + 1 = 646.
        {"beyond 65535 bytes",
         std::vector<std::vector<MacroEvent>>(17, std::vector<MacroEvent>(1000, e)), 1u << 20, 0,
         646},
    };
    for (const Case& c : cases) {
        const MacroBlock block = BuildMacroBlock(c.macros, c.capacity, c.perMacroLimit);
        EXPECT_EQ(block.result, c.result) << c.what;
        EXPECT_EQ(block.bytes.empty(), c.result != 0) << c.what;
    }
}

TEST(MacroBlockTest, KeysPickMacrosInKeyOrderAndGetDeviceNumbers) {
    const KeyFunction left{KF_MOUSE_BUTTON, 0x01, 0};
    const KeyFunction right{KF_MOUSE_BUTTON, 0x02, 0};
    std::vector<KeyRecord> keys = {
        Key(0, {KF_MACRO_MODE, 5, 1}, left),   Key(1, right, right),
        Key(2, {KF_MACRO_COUNT, 2, 3}, left),  Key(3, {KF_MACRO_MODE, 5, 0}, left),
        Key(4, {KF_MACRO_MODE, 1, 0}, left),    // no device slot
        Key(5, {KF_MACRO_COUNT, 9, 2}, right),  // beyond the library
    };
    const std::map<int, int> slots = {{0, 3}, {1, 0}, {2, 1}, {3, 2}, {4, 0xAA}, {5, 4}};
    const MacroKeyPlan plan = PlanMacroKeys(keys, slots, 0xAA, 6);
    EXPECT_EQ(plan.used, (std::vector<int>{5, 2}));
    EXPECT_EQ(plan.records[0].current.Function(), (KeyFunction{KF_MACRO_MODE, 0, 1}));
    EXPECT_EQ(plan.records[1].current.Function(), right);
    EXPECT_EQ(plan.records[2].current.Function(), (KeyFunction{KF_MACRO_COUNT, 1, 3}));
    EXPECT_EQ(plan.records[3].current.Function(), (KeyFunction{KF_MACRO_MODE, 0, 0}));
    EXPECT_EQ(plan.records[4].current.Function(), (KeyFunction{KF_MACRO_MODE, 1, 0}));
    EXPECT_EQ(plan.records[5].current, keys[5].factory);
    // The page's own records keep library numbers.
    EXPECT_EQ(keys[0].current.param1, 5);

    // A download that failed: the device copy plays no macro, the page keeps its functions.
    MacroKeyPlan failed = plan;
    failed.DropMacros();
    EXPECT_TRUE(failed.used.empty());
    EXPECT_EQ(failed.records[0].current, keys[0].factory);
    EXPECT_EQ(failed.records[2].current, keys[2].factory);
    EXPECT_EQ(failed.records[4].current, keys[4].factory);
    EXPECT_EQ(failed.records[1].current.Function(), right);
    EXPECT_EQ(keys[2].current.Function(), (KeyFunction{KF_MACRO_COUNT, 2, 3}));

    // The same walk over a slot array indexed by key.
    const std::vector<uint8_t> slotArray = {3, 0, 1, 2, 0xAA, 4};
    const MacroKeyPlan fromArray = PlanMacroKeys(keys, slotArray, 0xAA, 6);
    EXPECT_EQ(fromArray.used, plan.used);
    EXPECT_EQ(fromArray.records, plan.records);

    // The block for this plan: macros 5 and 2 as device macros 0 and 1.
    const MacroBlock block = BuildMacroBlock({kMacro5, kMacro2}, 4096, kMouseMacroEventLimit);
    EXPECT_EQ(block.bytes, Hex("AA55 2800 0200 00000000000000000000 1400 2000 02000000 1E008A04"
                               " 00000A04 01000000 FFFF8902"));
}

TEST(MacroBlockTest, TheShootBlockSharesTheLayout) {
    // Four slots of 30 bullets x 6 events: 16 + 4 x 2 + 4 x 4 + 4 x 720 = 2920 (0x0B68) bytes;
    // slot offsets 24, 24 + 4 + 720 = 748 (0x02EC), 1472 (0x05C0), 2196 (0x0894).
    const std::vector<MacroEvent> slot(180, MacroEvent{1, 1, true, 10});
    const MacroBlock block = BuildShootBlock({slot, slot, slot, slot});
    ASSERT_EQ(block.result, 0);
    ASSERT_EQ(block.bytes.size(), 2920u);
    EXPECT_EQ(std::vector<uint8_t>(block.bytes.begin(), block.bytes.begin() + 32),
              Hex("AA55 680B 0400 00000000000000000000 1800 EC02 C005 9408 B4000000 0A008101"));
    EXPECT_EQ(std::vector<uint8_t>(block.bytes.begin() + 748, block.bytes.begin() + 756),
              Hex("B4000000 0A008101"));
}
