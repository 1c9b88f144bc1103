/*
 * Turns hook key and button records into rows of a MacroRows model while a capture mode is active.
 * RecordKey and RecordButton filter out repeats and then build an event, and Place decides where
 * the row goes and what its delay is. Start must run before recording, because it sets the mode
 * and resets the clock reference and the repeat filters. The recorder and the rows' own editing
 * share the selection and the previous_ index, so ForgetPrevious must be called after outside
 * edits.
 */
#include "macroeditor/MacroRecorder.h"

#include <algorithm>

#include "macroeditor/MacroEventNames.h"
#include "platform/Clock.h"

namespace dravik {

// With no clock given, the platform's millisecond clock is used.
MacroRecorder::MacroRecorder(MacroRows& rows, Clock clock)
    : rows_(rows), clock_(clock ? std::move(clock) : Clock([] { return platform::NowMs(); })) {}

void MacroRecorder::Start(int captureMode, DelayMode delayMode, uint16_t fixedDelay) {
    mode_ = captureMode;
    delayMode_ = delayMode;
    // In other delay modes the earlier fixed delay is kept.
    if (delayMode == DelayMode::Fixed)
        fixedDelay_ = fixedDelay;
    lastTime_ = clock_();
    previous_ = -1;
    lastKeyDown_.reset();
    lastMouseMessage_.reset();
}

bool MacroRecorder::RecordKey(uint32_t message, const HookKeyRecord& record) {
    if (!Recording())
        return false;
    const bool down = message == kMsgKeyDown || message == kMsgSysKeyDown;
    // For example, scan code 0x1C with the extended flag gives a key of 0x1C | (flag << 16), so
    // the extended and plain forms of a scan code count as different keys.
    const uint32_t key = (record.scanCode & 0xFF) | ((record.flags & kKeyFlagExtended) << 16);
    if (down) {
        if (lastKeyDown_ == key)
            return false;  // auto-repeat of a held key
        lastKeyDown_ = key;
    } else if (lastKeyDown_ == key) {
        // A release of another key leaves the held-key record as it is.
        lastKeyDown_.reset();
    }
    const std::optional<MacroEvent> event = KeyEventOf(record.scanCode, record.flags, down);
    if (!event)
        return false;
    return Place(*event);
}

bool MacroRecorder::RecordButton(uint32_t message, const HookMouseRecord& record,
                                 bool onStopButton) {
    if (!Recording())
        return false;
    const std::optional<size_t> row = MouseRowOfMessage(message, record.mouseData);
    if (!row)
        return false;
    // The same message twice in a row, such as two presses without a release, is dropped.
    if (lastMouseMessage_ == message)
        return false;
    // Left clicks on the stop button are not recorded and do not update lastMouseMessage_.
    if ((message == kMsgLButtonDown || message == kMsgLButtonUp) && onStopButton)
        return false;
    lastMouseMessage_ = message;
    return Place(EventOfMouseRow(*row));
}

bool MacroRecorder::Place(const MacroEvent& captured) {
    const int sel = rows_.Selected();
    // Replace mode overwrites only the type and button of the selected row; its delay and down
    // flag stay, and no timing is taken.
    if (mode_ == kCaptureMacroSingle) {
        MacroEvent* row = rows_.At(sel);
        if (!row)
            return false;
        row->type = captured.type;
        row->button = captured.button;
        return true;
    }
    // No row is added once the list holds kMaxRecordedRows rows.
    if (rows_.Count() >= static_cast<int>(kMaxRecordedRows))
        return false;
    int at;
    if (mode_ == kCaptureMacro) {
        at = rows_.Count();
    } else if (mode_ == kCaptureMacroPrevious || mode_ == kCaptureMacroLater) {
        if (!rows_.Valid(sel))
            return false;  // these modes place relative to a row; without one nothing goes in
        at = mode_ == kCaptureMacroPrevious ? sel : sel + 1;
    } else {
        return false;
    }

    const uint64_t now = clock_();
    // The pause is measured from the last placed event, or from Start for the first event, and
    // clamped to kMacroDelayMax.
    uint16_t pause = static_cast<uint16_t>(std::min<uint64_t>(now - lastTime_, kMacroDelayMax));
    lastTime_ = now;
    if (delayMode_ == DelayMode::Fixed)
        pause = fixedDelay_;
    else if (delayMode_ == DelayMode::None)
        pause = 0;

    MacroEvent event = captured;
    const bool first = previous_ < 0;
    // A row's delay is the pause after it, so it is filled in on the previous row once the next
    // event arrives. For example, in measured mode events at 1300 and 1450 ms give the first row a
    // delay of 150 and the new row 0 until its successor arrives.
    event.delay = first || delayMode_ != DelayMode::Fixed ? 0 : pause;
    rows_.InsertAt(at, event);
    if (!first) {
        // Inserting at or before the previous row shifts that row down by one.
        if (previous_ >= at)
            ++previous_;
        rows_.SetDelay(previous_, pause);
    }
    previous_ = at;
    if (mode_ == kCaptureMacroPrevious)
        rows_.Select(at + 1);  // the next event goes in before the same row, after this one
    else
        rows_.Select(at);
    return true;
}

}  // namespace dravik
