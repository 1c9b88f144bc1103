#pragma once
// The action rows of the macro being edited and the selected row: the editor's model. The
// panel shows these rows; every operation here keeps the selection valid (−1 or a row index),
// and an operation given no selection or an index out of range changes nothing.
#include <cstddef>
#include <vector>

#include "macros/MacroEvent.h"

namespace dravik {

inline constexpr size_t kMaxRecordedRows = 58;

class MacroRows {
  public:
    const std::vector<MacroEvent>& Events() const { return rows_; }
    int Count() const { return static_cast<int>(rows_.size()); }
    int Selected() const { return selected_; }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    // Selects a row; anything but a row index clears the selection.
    void Select(int index) { selected_ = Valid(index) ? index : -1; }

    // Replaces every row (a macro loaded from its file); nothing selected.
    void Reset(std::vector<MacroEvent> rows);
    void Clear() { Reset({}); }
    // Inserts at index (0..Count); the selection keeps pointing at the same row.
    bool InsertAt(int index, const MacroEvent& event);
    MacroEvent* At(int index) {
        return Valid(index) ? &rows_[static_cast<size_t>(index)] : nullptr;
    }
    bool SetDelay(int index, uint16_t delay);

    // Moves of the selected row, which stays selected; false when nothing moved (no selection,
    // already first or last).
    bool MoveUp();
    bool MoveDown();
    bool MoveTop();
    bool MoveBottom();
    // Removes the selected row; the row that takes its place (or the new last row) is selected.
    bool DeleteSelected();

    // Inserts events typed in by hand: after the selected row, or at the end when none is
    // selected (at the top of an empty list). The last inserted row becomes selected.
    void InsertManual(const std::vector<MacroEvent>& events);

  private:
    bool MoveTo(int to);
    std::vector<MacroEvent> rows_;
    int selected_ = -1;
};

}  // namespace dravik
