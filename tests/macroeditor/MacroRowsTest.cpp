// The action rows: moving, deleting and inserting act on the selected row only, keep the
// selection on a row (or none), and do nothing without a valid selection.
#include <gtest/gtest.h>

#include <string>

#include "macroeditor/MacroControl.h"
#include "macroeditor/MacroEventNames.h"
#include "macroeditor/MacroRows.h"

using namespace dravik;

namespace {

// Rows named by their button so that an order reads as a string ("ABC").
MacroRows RowsOf(const std::string& order, int selected) {
    std::vector<MacroEvent> events;
    for (char ch : order)
        events.push_back({kMacroKeyboardKey, static_cast<uint8_t>(ch), true, 0});
    MacroRows rows;
    rows.Reset(events);
    rows.Select(selected);
    return rows;
}

std::string OrderOf(const MacroRows& rows) {
    std::string s;
    for (const MacroEvent& e : rows.Events())
        s += static_cast<char>(e.button);
    return s;
}

}  // namespace

TEST(MacroRowsTest, RowOperations) {
    struct Case {
        const char* op;
        int selected;
        const char* after;
        int selectedAfter;
        bool changed;
    };
    const Case cases[] = {
        {"up", 2, "ACBD", 1, true},
        {"up", 0, "ABCD", 0, false},
        {"down", 1, "ACBD", 2, true},
        {"down", 3, "ABCD", 3, false},
        {"top", 2, "CABD", 0, true},
        {"top", 0, "ABCD", 0, false},
        {"bottom", 1, "ACDB", 3, true},
        {"bottom", 3, "ABCD", 3, false},
        {"delete", 1, "ACD", 1, true},
        {"delete", 3, "ABC", 2, true},
        // No selection, -1 or an index past the end: nothing happens (never row 0).
        {"up", -1, "ABCD", -1, false},
        {"down", -1, "ABCD", -1, false},
        {"top", 4, "ABCD", -1, false},
        {"bottom", 4, "ABCD", -1, false},
        {"delete", -1, "ABCD", -1, false},
        {"delete", 4, "ABCD", -1, false},
    };
    for (const Case& c : cases) {
        MacroRows rows = RowsOf("ABCD", c.selected);
        const std::string op = c.op;
        const bool changed = op == "up"       ? rows.MoveUp()
                             : op == "down"   ? rows.MoveDown()
                             : op == "top"    ? rows.MoveTop()
                             : op == "bottom" ? rows.MoveBottom()
                                              : rows.DeleteSelected();
        SCOPED_TRACE(op + " from " + std::to_string(c.selected));
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(OrderOf(rows), c.after);
        EXPECT_EQ(rows.Selected(), c.selectedAfter);
    }
    MacroRows one = RowsOf("A", 0);
    EXPECT_TRUE(one.DeleteSelected());
    EXPECT_EQ(one.Selected(), -1);
}

TEST(MacroRowsTest, ManualInsertGoesAfterTheSelectionOrAtTheEnd) {
    const MacroEvent x{kMacroKeyboardKey, 'X', true, 0}, y{kMacroKeyboardKey, 'Y', true, 0};
    MacroRows rows = RowsOf("ABC", 0);
    rows.InsertManual({x, y});
    EXPECT_EQ(OrderOf(rows), "AXYBC");
    EXPECT_EQ(rows.Selected(), 2);
    rows.Select(-1);
    rows.InsertManual({x});
    EXPECT_EQ(OrderOf(rows), "AXYBCX");
    MacroRows empty;
    empty.InsertManual({y});
    EXPECT_EQ(OrderOf(empty), "Y");
    EXPECT_EQ(empty.Selected(), 0);
}

TEST(MacroRowsTest, DelayTextsClampToTheDelayRange) {
    EXPECT_EQ(ParseDelayText(""), 0);
    EXPECT_EQ(ParseDelayText("120"), 120);
    EXPECT_EQ(ParseDelayText("65535"), 65535);
    EXPECT_EQ(ParseDelayText("70000"), 65535);
    EXPECT_EQ(ParseDelayText("99999999999999999999999"), 65535);
    EXPECT_EQ(ParseDelayText("-5"), 0);
    EXPECT_EQ(ParseDelayText("12a"), 0);
}

// A move distance of 300 was stored as 44 (its low byte).
TEST(MacroRowsTest, MoveDistancesClampNeverWrap) {
    EXPECT_EQ(ParseMoveDistance(""), 0);
    EXPECT_EQ(ParseMoveDistance("12"), 12);
    EXPECT_EQ(ParseMoveDistance("255"), 255);
    EXPECT_EQ(ParseMoveDistance("256"), 255);
    EXPECT_EQ(ParseMoveDistance("300"), 255);
    EXPECT_EQ(ParseMoveDistance("65580"), 255);
    EXPECT_EQ(ParseMoveDistance("99999999999999999999999"), 255);
}

TEST(MacroEventNamesTest, RowsAreNamedFromTheTables) {
    // back_click: a down and an up event named after the back button.
    MacroEvent down = EventOfMouseRow(8), up = EventOfMouseRow(9);
    EXPECT_EQ(down, (MacroEvent{kMacroMouseButton, 0x08, true, 0}));
    EXPECT_EQ(up, (MacroEvent{kMacroMouseButton, 0x08, false, 0}));
    EXPECT_EQ(MacroEventNameKey(down), "mouse_key_back");
    EXPECT_EQ(MacroEventNameKey({kMacroMouseButton, 0x10, false, 0}), "mouse_key_forward");
    EXPECT_EQ(MacroEventNameKey({kMacroMoveHorizontal, 10, true, 0}), "mouse_move_to_left_text");
    EXPECT_EQ(MacroEventNameKey({kMacroMoveVertical, 3, false, 0}), "mouse_move_to_down_text");
    EXPECT_EQ(MacroEventNameKey({kMacroKeyboardKey, 0x04, true, 0}), "keyboard_key_A");
    EXPECT_EQ(MacroEventNameKey({kMacroModifierKey, 0x02, true, 0}), "keyboard_key_LShift");
    EXPECT_EQ(MacroEventNameKey({kMacroKeyboardKey, 0xEE, true, 0}), "");
    // The extra buttons by the high word of the mouse data; anything else is no row.
    EXPECT_EQ(MouseRowOfMessage(0x20B, 2u << 16), 6u);
    EXPECT_EQ(MouseRowOfMessage(0x20C, 1u << 16), 9u);
    EXPECT_FALSE(MouseRowOfMessage(0x20B, 3u << 16));
    EXPECT_FALSE(MouseRowOfMessage(0x20A, 0));
}
