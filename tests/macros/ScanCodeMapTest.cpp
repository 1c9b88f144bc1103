// Linux key codes against the key tables, row by row: the evdev code of each row is written out
// here from the kernel's key list, not taken from the map under test.
#include "macros/ScanCodeMap.h"

#include <gtest/gtest.h>

#include "keys/KeyTables.h"

using namespace dravik;

namespace {
// evdev code of scan-code rows 0-112, in row order.
constexpr uint16_t kEvdevOfRow[kScanCodeRows] = {
    29,  42, 56,  125, 97,  54,  100, 126,                          // LCtrl … RWin
    30,  48, 46,  32,  18,  33,  34,  35,  23,  36,  37,  38,  50,  // A … M
    49,  24, 25,  16,  19,  31,  20,  22,  47,  17,  45,  21,  44,  // N … Z
    2,   3,  4,   5,   6,   7,   8,   9,   10,  11,                 // 1 … 0
    28,  1,  14,  15,  57,  12,  13,  26,  27,  43,  39,  40,  41,  51, 52,
    53,  58, 59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  87,  88,  // F1 … F12
    99,  70, 119, 110, 102, 104, 111, 107, 109, 106, 105, 108, 103,      // Print … Up
    69,  98, 55,  74,  78,  96,                                          // Num Lock … Num Enter
    79,  80, 81,  75,  76,  77,  71,  72,  73,  82,  83,                 // Num 1 … Decimal
    127, 86, 89,  124, 121, 94,  92,  93,  123, 122,                     // App, K45 … K151
};
}  // namespace

TEST(ScanCodeMapTest, EveryTableRowIsReachedFromItsLinuxKey) {
    const auto table = ScanCodeTable();
    for (size_t row = 0; row < kScanCodeRows; ++row) {
        const uint32_t xKeycode = kEvdevOfRow[row] + 8u;
        const auto scan = ScanFromXKeycode(xKeycode);
        ASSERT_TRUE(scan) << "row " << row;
        EXPECT_EQ(*scan, table[row].scan)
            << "row " << row << " name " << KeyboardKeyTable().NameAt(row);
        if (KeyboardKeyTable()[row].type == KF_KEYBOARD) {
            const auto found = CaptureKeyboardRow(*scan & 0xFF, (*scan & kScanExtended) ? 1 : 0);
            ASSERT_TRUE(found) << "row " << row;
            EXPECT_EQ(*found, row) << KeyboardKeyTable().NameAt(row);
        }
        if (table[row].vk != kVkNone) {
            EXPECT_EQ(ScanFromVirtualKey(table[row].vk), table[row].scan) << "row " << row;
        }
    }
}

TEST(ScanCodeMapTest, ExtendedFlagDecidesBetweenKeys) {
    // Right Shift is 0x36 with the extended flag; without it the event names no key.
    EXPECT_EQ(ScanFromXKeycode(62), 0x136);
    EXPECT_FALSE(CaptureKeyboardRow(0x36, 0));
    // Num Lock and Pause share 0x45, told apart by the flag.
    EXPECT_EQ(ScanFromXKeycode(77), 0x145);
    EXPECT_EQ(ScanFromXKeycode(127), 0x045);
    // Keypad Enter is Enter extended.
    EXPECT_EQ(ScanFromXKeycode(104), 0x11C);
    EXPECT_EQ(ScanFromXKeycode(36), 0x01C);
    // Codes the tables do not know.
    for (uint32_t x : {0u, 7u, 8u, 92u, 93u, 128u + 8u, 255u})
        EXPECT_FALSE(ScanFromXKeycode(x)) << x;
    EXPECT_EQ(ScanFromVirtualKey(0x10), 0x02A);  // Shift as the left Shift
}
