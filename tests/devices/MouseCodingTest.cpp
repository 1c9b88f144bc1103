// The mouse's pure codings: DPI code <-> DPI per sensor, the 86-byte settings block both ways,
// and the key slot search with its stored map. Expected bytes are written out by hand.
#include <gtest/gtest.h>

#include <fstream>

#include "devices/MouseDpiCoding.h"
#include "devices/MouseKeySlots.h"
#include "devices/MouseSettingsBlock.h"
#include "support/TempDir.h"

using namespace dravik;

namespace {

TEST(MouseDpiCodingTest, CodesAndDpiFollowEachSensorsTable) {
    // Traced from the cases: the linear coding gives 100 + 50 × code, so code 7 gives 450, and
    // 3325 code 10 gives 600 the same way. For 8925, code 0 is 50 and each step adds 50, so 99
    // gives 5000 and 100 gives 5100.
    const DpiCoding s8925{0x8925, 0, 0, 0};
    const DpiCoding s3104{0x3104, 50, 100, 114};
    const DpiCoding s3325a{0x3325, 50, 100, 0};
    const DpiCoding s3325b{0x3325, 100, 200, 0};
    const DpiCoding linear{0x1234, 50, 100, 0};
    struct Case {
        const char* what;
        DpiCoding coding;
        int code, dpi;
    } toDpi[] = {
        {"8925 code 100", s8925, 100, 5100}, {"8925 code 99", s8925, 99, 5000},
        {"8925 code 0", s8925, 0, 50},       {"3104 code 0", s3104, 0, 200},
        {"3104 code 1", s3104, 1, 400},      {"3104 code 2", s3104, 2, 400},
        {"3104 code 52", s3104, 52, 2900},   {"3104 code 53", s3104, 53, 2900},
        {"3104 code 104", s3104, 104, 8000}, {"3104 code 110", s3104, 110, 8000},
        {"3325 code 10", s3325a, 10, 600},   {"3325 code 49", s3325b, 49, 5200},
        {"linear code 7", linear, 7, 450},
    };
    for (const auto& c : toDpi)
        EXPECT_EQ(CodeToDpi(c.coding, c.code), c.dpi) << c.what;

    // DpiToCode maps a DPI back to a code and takes the old code as a fallback. 425 falls to code
    // 1 and 350 to code 0. Both cases whose second field is 0 hand back the old code 9 unchanged.
    struct Back {
        const char* what;
        DpiCoding coding;
        int dpi, oldCode, code;
    } toCode[] = {
        {"3104 425", s3104, 425, 9, 1},
        {"3104 3000", s3104, 3000, 9, 54},
        {"3104 350", s3104, 350, 9, 0},
        {"3104 450", s3104, 450, 9, 3},
        {"3104 2600", s3104, 2600, 9, 46},
        {"8925 5100", s8925, 5100, 9, 100},
        {"8925 800", s8925, 800, 9, 15},
        {"3325 5200", s3325b, 5200, 9, 48},
        {"3325 600", s3325a, 600, 9, 10},
        {"linear 450", linear, 450, 9, 7},
        {"linear step 0", {0x1234, 0, 100, 0}, 800, 9, 9},
        {"3325 step 0", {0x3325, 0, 100, 0}, 800, 9, 9},
    };
    for (const auto& c : toCode)
        EXPECT_EQ(DpiToCode(c.coding, c.dpi, c.oldCode), c.code) << c.what;
}

TEST(MouseDpiCodingTest, SliderRangesAndTextParsingAreBounded) {
    // 8925 always spans 0..149. For 3104 the end is taken from the fourth field: 114 gives 104,
    // and 3 gives 0 rather than a negative end. 3325 has no slider range at all.
    EXPECT_EQ(SliderRangeOf({0x8925, 0, 0, 0}), (std::pair{0, 149}));
    EXPECT_EQ(SliderRangeOf({0x3104, 0, 0, 114}), (std::pair{0, 104}));
    EXPECT_EQ(SliderRangeOf({0x3104, 0, 0, 3}), (std::pair{0, 0}));
    EXPECT_FALSE(SliderRangeOf({0x3325, 50, 100, 0}));
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"", 0},          {"425", 425},     {"  800", 800},
                 {"12000", 10000}, {"abc", 0},       {"-300", 0},
                 {"5000x", 5000},  {"10000", 10000}, {"99999999999999999999999999", 10000}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseDpiText(c.text), c.value) << c.text;
}

// Bytes 2..3 of a stage carry the code. 8925 repeats the one-byte code in both bytes (100 gives 64
// 64). Every other sensor stores it little-endian (300 gives 2C 01).
TEST(MouseDpiCodingTest, StageCodesAreStoredInTheSensorsByteLayout) {
    struct Case {
        uint16_t sensor;
        int code;
        std::array<uint8_t, 2> bytes23;
    } cases[] = {{0x8925, 100, {0x64, 0x64}},
                 {0x3104, 54, {0x36, 0x00}},
                 {0x3104, 300, {0x2C, 0x01}},
                 {0x3325, 300, {0x2C, 0x01}},
                 {0x1234, 0x0102, {0x02, 0x01}}};
    for (const auto& c : cases) {
        DpiStage s;
        // A marker value that StoreStageCode must leave as it is.
        s.dpiY = 0x5555;
        StoreStageCode(s, c.sensor, c.code);
        const auto b = s.Bytes();
        EXPECT_EQ(b[2], c.bytes23[0]) << c.sensor;
        EXPECT_EQ(b[3], c.bytes23[1]) << c.sensor;
        EXPECT_EQ(s.dpiY, 0x5555) << "Y code untouched";
        // Every case reads back the code it stored.
        EXPECT_EQ(StageCode(s, c.sensor), c.code) << c.sensor;
    }
}

// Block byte : value, as the layout table gives them.
TEST(MouseSettingsBlockTest, BuiltBlockPlacesEveryFieldByHand) {
    MouseBlockSource src;
    src.light = {};
    src.light.selectItem = 3;
    src.light.light = 2;
    src.light.speed = 1;
    src.light.fx = 1;
    src.light.multiColor = 1;
    src.light.red = 0x11;
    src.light.green = 0x22;
    src.light.blue = 0x33;
    DpiStage a{1, 0, 0x0102, 0x0304, 0xAA, 0xBB, 0xCC};
    DpiStage b{0, 1, 0x00FF, 0x0100, 1, 2, 3};
    src.stages = {a, b, a, b};          // four stages: 4..6 stay zero
    src.settings.pollingRate = 0x0103;  // written as its low byte
    src.settings.bleSleep1 = 5;
    src.settings.bleSleep2 = 6;
    src.settings.deviceSleep1 = 7;
    src.settings.deviceSleep2 = 8;
    src.settings.keyDebounceTime = 2;
    src.settings.silentAltitude = 1;
    src.settings.linearCalibration = 1;
    src.settings.ripple = 1;
    src.settings.doubleClickTime = 500;  // not in the block
    src.activeStage = 2;
    const MouseBlock block = BuildMouseBlock(src);
    // Layout traced from these values: 1 mode, 2 light, 3 speed (1 lands as 3), 4 fx, 5
    // multi-colour, 6..8 RGB, 11 polling low byte, 12 active stage. Seven 9-byte stages follow at
    // 14..76, each laid out as two flags, two little-endian codes and three colour bytes. Bytes
    // 77..84 hold the two BLE sleeps, two device sleeps, debounce, silent altitude, linear
    // calibration and ripple, and byte 85 is zero.
    const std::vector<uint8_t> expected = {
        0x00, 0x03, 0x02, 0x03, 0x01, 0x01, 0x11, 0x22, 0x33, 0x00, 0x00, 0x03, 0x02, 0x00,
        // stages 0..3
        0x01, 0x00, 0x02, 0x01, 0x04, 0x03, 0xAA, 0xBB, 0xCC,  //
        0x00, 0x01, 0xFF, 0x00, 0x00, 0x01, 0x01, 0x02, 0x03,  //
        0x01, 0x00, 0x02, 0x01, 0x04, 0x03, 0xAA, 0xBB, 0xCC,  //
        0x00, 0x01, 0xFF, 0x00, 0x00, 0x01, 0x01, 0x02, 0x03,  //
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0x06,
        0x07, 0x08, 0x02, 0x01, 0x01, 0x01, 0x00};
    ASSERT_EQ(expected.size(), 86u);
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.end()), expected);

    src.light.selectItem = 12;  // modes from 12 on are written as 0
    src.light.speed = 4;
    EXPECT_EQ(BuildMouseBlock(src)[1], 0);
    // Speed 4 comes out as 0, just as speed 1 came out as 3 above.
    EXPECT_EQ(BuildMouseBlock(src)[3], 0);
}

TEST(MouseSettingsBlockTest, ReadBlockUpdatesOnlyTheFieldsTheDeviceOwns) {
    MouseBlock b{};
    b[1] = 4;
    b[2] = 3;
    b[3] = 3;  // speed 1
    b[4] = 1;  // effect option: not taken
    b[5] = 1;
    b[6] = 9, b[7] = 8, b[8] = 7;
    b[11] = 2;
    b[77] = 30, b[78] = 20, b[79] = 1, b[80] = 5, b[81] = 4;
    b[82] = 1;  // lift-off: not taken
    b[83] = 1, b[84] = 1;
    LightInfo li;
    li.fx = 0;
    li.zzccLedMode = 6;
    MouseSystemSettings w;
    w.silentAltitude = 0;
    w.mouseSpeed = 12;
    // Only mode, light, speed, multi-colour, RGB, polling, sleeps, debounce, calibration and
    // ripple are taken. fx, zzccLedMode, silentAltitude and mouseSpeed keep their prior values
    // even where the block holds something else, and stored speed 3 reads back as 1.
    ApplyMouseBlock(b, li, w);
    EXPECT_EQ(li.selectItem, 4);
    EXPECT_EQ(li.light, 3);
    EXPECT_EQ(li.speed, 1);
    EXPECT_EQ(li.fx, 0);
    EXPECT_EQ(li.multiColor, 1);
    EXPECT_EQ((std::array{li.red, li.green, li.blue}), (std::array<uint8_t, 3>{9, 8, 7}));
    EXPECT_EQ(li.zzccLedMode, 6);
    EXPECT_EQ(w.pollingRate, 2);
    EXPECT_EQ(w.bleSleep1, 30);
    EXPECT_EQ(w.bleSleep2, 20);
    EXPECT_EQ(w.deviceSleep1, 1);
    EXPECT_EQ(w.deviceSleep2, 5);
    EXPECT_EQ(w.keyDebounceTime, 4);
    EXPECT_EQ(w.linearCalibration, 1);
    EXPECT_EQ(w.ripple, 1);
    EXPECT_EQ(w.silentAltitude, 0);
    EXPECT_EQ(w.mouseSpeed, 12);

    // Returns the first matching index, so 5 maps to 2, not 3. A code missing from the list comes
    // back unchanged, so 9 stays 9.
    EXPECT_EQ(ModeIndexOfCode(5, {0, 1, 5, 5}), 2);
    EXPECT_EQ(ModeIndexOfCode(9, {0, 1, 5}), 9);
}

// Eleven 3-byte factory entries, one per key (33 bytes), zero-padded to 3 × slots. A count below
// 11 would cut entries off.
std::vector<uint8_t> FactoryImage(size_t slots) {
    std::vector<uint8_t> image = {0x10, 0x01, 0x00, 0x10, 0x02, 0x00, 0x10, 0x04, 0x00, 0x10, 0x10,
                                  0x00, 0x10, 0x08, 0x00, 0x13, 0x01, 0x00, 0x13, 0x02, 0x00, 0x13,
                                  0x03, 0x00, 0xA0, 0x1B, 0x00, 0x16, 0x90, 0x01, 0x14, 0x78, 0x02};
    image.resize(3 * slots, 0);
    return image;
}

TEST(MouseKeySlotsTest, FactorySearchFindsFirstSlotsAndMissingKeysStayUnmapped) {
    auto image = FactoryImage(16);
    // key 2 (middle) moved to slot 14; slot 2 holds something else
    image[6] = 0x20, image[7] = 0, image[8] = 4;
    image[42] = 0x10, image[43] = 0x04, image[44] = 0x00;
    // key 10 is nowhere
    image[30] = image[31] = image[32] = 0;
    // Each key maps to the first slot holding its factory entry. Key 10's entry 14 78 02 was
    // cleared, so it gets kNoKeySlot and the map is incomplete.
    const KeySlotMap map = LocateFactorySlots(image.data(), 16);
    const KeySlotMap expected = {0, 1, 14, 3, 4, 5, 6, 7, 8, 9, kNoKeySlot};
    EXPECT_EQ(map, expected);
    EXPECT_FALSE(IsCompleteSlotMap(map, 16));
    // Slots beyond the count are not searched.
    EXPECT_EQ(LocateFactorySlots(image.data(), 14)[2], kNoKeySlot);
}

TEST(MouseKeySlotsTest, FirstCompleteMapIsKeptAndPreferredAfterARemap) {
    test::TempDir dir;
    auto image = FactoryImage(16);
    const KeySlotMap identity = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The first complete map is saved in dir under the two ids and the slot count. Later calls
    // with the same ids return the saved map instead of searching.
    EXPECT_EQ(ResolveKeySlots(image.data(), 16, dir.Path(), 0x320F, 0x226E), identity);
    // Left and right swapped on the device: the search would map each to the other's slot.
    std::swap_ranges(image.begin(), image.begin() + 3, image.begin() + 3);
    EXPECT_EQ(LocateFactorySlots(image.data(), 16)[0], 1);
    EXPECT_EQ(ResolveKeySlots(image.data(), 16, dir.Path(), 0x320F, 0x226E), identity);
    // Another device (or slot count) has no stored map yet.
    EXPECT_EQ(ResolveKeySlots(image.data(), 16, dir.Path(), 0x320F, 0x1111)[0], 1);
    // A different slot count finds nothing under the same ids.
    EXPECT_FALSE(LoadKeySlotMap(dir.Path(), 0x320F, 0x226E, 12));
}

TEST(MouseKeySlotsTest, StoredMapsThatShareOrLeaveSlotsAreRefused) {
    test::TempDir dir;
    KeySlotMap twice = {0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Saving accepts any map; Load is the call that refuses it. Here key 1 shares slot 0 with key
    // 0.
    ASSERT_TRUE(SaveKeySlotMap(dir.Path(), 1, 2, 16, twice));
    EXPECT_FALSE(LoadKeySlotMap(dir.Path(), 1, 2, 16));
    KeySlotMap beyond = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16};
    // Slot 16 lies outside 0..15 for a count of 16.
    ASSERT_TRUE(SaveKeySlotMap(dir.Path(), 1, 2, 16, beyond));
    EXPECT_FALSE(LoadKeySlotMap(dir.Path(), 1, 2, 16));
    // A broken file reads as no map.
    std::ofstream(dir.Path() / kKeySlotFile) << "{ not json";
    EXPECT_FALSE(LoadKeySlotMap(dir.Path(), 1, 2, 16));
}

}  // namespace
