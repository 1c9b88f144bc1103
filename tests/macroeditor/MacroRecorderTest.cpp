// Recording: captured keys and buttons become rows placed by the capture mode, with delays by
// the delay mode, under the row limit; a new recording starts from a clean state.
#include <gtest/gtest.h>

#include "macroeditor/MacroRecorder.h"

using namespace dravik;

namespace {

constexpr uint32_t kScanA = 0x1E, kScanB = 0x30, kScanLShift = 0x2A;

class MacroRecorderTest : public ::testing::Test {
  protected:
    HookKeyRecord Key(uint32_t scan, uint32_t flags = 0) {
        HookKeyRecord r;
        r.scanCode = scan;
        r.flags = flags;
        return r;
    }
    bool Down(uint32_t scan) { return recorder.RecordKey(kMsgKeyDown, Key(scan)); }
    bool Up(uint32_t scan) { return recorder.RecordKey(kMsgKeyUp, Key(scan)); }
    bool Button(uint32_t msg, bool onStop = false) {
        return recorder.RecordButton(msg, HookMouseRecord{}, onStop);
    }
    std::vector<uint16_t> Delays() const {
        std::vector<uint16_t> d;
        for (const MacroEvent& e : rows.Events())
            d.push_back(e.delay);
        return d;
    }

    uint64_t now = 1000;
    MacroRows rows;
    MacroRecorder recorder{rows, [this] { return now; }};
};

}  // namespace

TEST_F(MacroRecorderTest, MeasuredDelaysGoToTheRowBeforeThePause) {
    recorder.Start(kCaptureMacro, DelayMode::Measured, 0);
    now += 30;
    ASSERT_TRUE(Down(kScanA));
    now += 120;
    ASSERT_TRUE(Up(kScanA));
    now += 70000;  // longer than a delay can be
    ASSERT_TRUE(Button(kMsgLButtonDown));
    now += 15;
    ASSERT_TRUE(Button(kMsgLButtonUp));
    ASSERT_EQ(rows.Count(), 4);
    EXPECT_EQ(rows.Events()[0], (MacroEvent{kMacroKeyboardKey, 0x04, true, 120}));
    EXPECT_EQ(rows.Events()[1], (MacroEvent{kMacroKeyboardKey, 0x04, false, 65535}));
    EXPECT_EQ(rows.Events()[2], (MacroEvent{kMacroMouseButton, 0x01, true, 15}));
    EXPECT_EQ(rows.Events()[3], (MacroEvent{kMacroMouseButton, 0x01, false, 0}));
    EXPECT_EQ(rows.Selected(), 3);
}

TEST_F(MacroRecorderTest, FixedAndNoDelayModes) {
    recorder.Start(kCaptureMacro, DelayMode::Fixed, 65535);
    Down(kScanA);
    now += 5;
    Up(kScanA);
    Down(kScanLShift);
    EXPECT_EQ(Delays(), (std::vector<uint16_t>{65535, 65535, 65535}));
    EXPECT_EQ(rows.Events()[2].type, kMacroModifierKey);
    EXPECT_EQ(rows.Events()[2].button, 0x02);

    rows.Clear();
    recorder.Start(kCaptureMacro, DelayMode::None, 0);
    Down(kScanB);
    now += 300;
    Up(kScanB);
    EXPECT_EQ(Delays(), (std::vector<uint16_t>{0, 0}));
}

TEST_F(MacroRecorderTest, RepeatsAndTheStopClickAreDropped) {
    recorder.Start(kCaptureMacro, DelayMode::None, 0);
    EXPECT_TRUE(Down(kScanA));
    EXPECT_FALSE(Down(kScanA));  // auto-repeat while held
    EXPECT_FALSE(Down(kScanA));
    EXPECT_TRUE(Up(kScanA));
    EXPECT_TRUE(Down(kScanA));  // a new press after the release
    EXPECT_TRUE(Button(kMsgRButtonDown));
    EXPECT_FALSE(Button(kMsgRButtonDown));  // the same mouse message again
    EXPECT_FALSE(Button(kMsgLButtonDown, true));
    EXPECT_FALSE(Button(kMsgLButtonUp, true));
    EXPECT_FALSE(recorder.RecordKey(kMsgKeyDown, Key(0x36)));  // no such key without the flag
    EXPECT_FALSE(Button(0x20A));
    EXPECT_EQ(rows.Count(), 4);
}

TEST_F(MacroRecorderTest, InsertBeforeAfterAndReplaceTheSelectedRow) {
    rows.Reset({{kMacroKeyboardKey, 0x10, true, 7}, {kMacroKeyboardKey, 0x11, true, 8}});
    rows.Select(1);
    recorder.Start(kCaptureMacroPrevious, DelayMode::Fixed, 40);
    Down(kScanA);
    Up(kScanA);
    // The sequence goes in order before the selected row, which stays selected.
    ASSERT_EQ(rows.Count(), 4);
    EXPECT_EQ(rows.Events()[1], (MacroEvent{kMacroKeyboardKey, 0x04, true, 40}));
    EXPECT_EQ(rows.Events()[2], (MacroEvent{kMacroKeyboardKey, 0x04, false, 40}));
    EXPECT_EQ(rows.Events()[3].button, 0x11);
    EXPECT_EQ(rows.Selected(), 3);

    rows.Select(0);
    recorder.Start(kCaptureMacroLater, DelayMode::None, 0);
    Down(kScanB);
    Up(kScanB);
    ASSERT_EQ(rows.Count(), 6);
    EXPECT_EQ(rows.Events()[1].button, 0x05);
    EXPECT_TRUE(rows.Events()[1].down);
    EXPECT_FALSE(rows.Events()[2].down);
    EXPECT_EQ(rows.Selected(), 2);

    // Replace: type and button change; the action and delay stay.
    rows.Select(0);
    recorder.Start(kCaptureMacroSingle, DelayMode::None, 0);
    EXPECT_TRUE(Button(kMsgMButtonUp));
    EXPECT_EQ(rows.Events()[0], (MacroEvent{kMacroMouseButton, 0x04, true, 7}));
    EXPECT_EQ(rows.Count(), 6);

    // Without a selected row these modes record nothing (never into row 0).
    for (int mode : {kCaptureMacroPrevious, kCaptureMacroLater, kCaptureMacroSingle}) {
        rows.Select(-1);
        recorder.Start(mode, DelayMode::None, 0);
        EXPECT_FALSE(Down(kScanA)) << mode;
        EXPECT_EQ(rows.Count(), 6);
    }
}

TEST_F(MacroRecorderTest, RecordingStopsAddingAtTheRowLimit) {
    std::vector<MacroEvent> many(57, MacroEvent{kMacroKeyboardKey, 4, true, 0});
    rows.Reset(many);
    recorder.Start(kCaptureMacro, DelayMode::None, 0);
    EXPECT_TRUE(Down(kScanA));
    EXPECT_FALSE(Up(kScanA));
    EXPECT_EQ(rows.Count(), 58);
}

TEST_F(MacroRecorderTest, EachStartForgetsTheLastRecording) {
    recorder.Start(kCaptureMacro, DelayMode::Measured, 0);
    Down(kScanA);
    Button(kMsgLButtonDown);
    recorder.Stop();
    // The rows of another macro are shown now; the new recording must not touch them.
    rows.Reset({{kMacroKeyboardKey, 0x20, true, 9}});
    now += 500;
    recorder.Start(kCaptureMacro, DelayMode::Measured, 0);
    now += 80;
    EXPECT_TRUE(Down(kScanA));  // not an auto-repeat of the press before
    EXPECT_TRUE(Button(kMsgLButtonDown));
    EXPECT_EQ(rows.Events()[0].delay, 9);
    EXPECT_EQ(rows.Events()[1].delay, 0);  // first row of this recording; the pause goes after it
    EXPECT_EQ(Delays(), (std::vector<uint16_t>{9, 0, 0}));
}
