/*
 * Stores the edited macro's event rows with one selected index and keeps that index pointing at
 * the same row through inserts, moves and deletes. The recorder uses InsertAt and SetDelay, while
 * the editor's buttons use the Move and Delete operations and InsertManual.
 */
#include "macroeditor/MacroRows.h"

#include <algorithm>

namespace dravik {

void MacroRows::Reset(std::vector<MacroEvent> rows) {
    rows_ = std::move(rows);
    selected_ = -1;
}

bool MacroRows::InsertAt(int index, const MacroEvent& event) {
    if (index < 0 || index > Count())
        return false;
    rows_.insert(rows_.begin() + index, event);
    // For example, with row 2 selected an insert at 2 moves the selection to 3, which is the same
    // row.
    if (selected_ >= index)
        ++selected_;
    return true;
}

bool MacroRows::SetDelay(int index, uint16_t delay) {
    MacroEvent* e = At(index);
    if (!e)
        return false;
    e->delay = delay;
    return true;
}

bool MacroRows::MoveTo(int to) {
    if (!Valid(selected_) || !Valid(to) || to == selected_)
        return false;
    // Erasing before inserting at to places the row exactly at index to. For example, with five
    // rows MoveTo(4) on row 1 erases it, leaving four rows, and inserts it at the end.
    const MacroEvent e = rows_[static_cast<size_t>(selected_)];
    rows_.erase(rows_.begin() + selected_);
    rows_.insert(rows_.begin() + to, e);
    selected_ = to;
    return true;
}

bool MacroRows::MoveUp() {
    // On the first row this asks for -1, which MoveTo rejects, and moving down from the last row
    // is rejected the same way.
    return Valid(selected_) && MoveTo(selected_ - 1);
}

bool MacroRows::MoveDown() {
    return Valid(selected_) && MoveTo(selected_ + 1);
}

bool MacroRows::MoveTop() {
    return MoveTo(0);
}

bool MacroRows::MoveBottom() {
    // On an empty list this is MoveTo(-1), which changes nothing.
    return MoveTo(Count() - 1);
}

bool MacroRows::DeleteSelected() {
    if (!Valid(selected_))
        return false;
    rows_.erase(rows_.begin() + selected_);
    // Deleting the last row selects the new last row, and deleting the only row leaves nothing
    // selected.
    selected_ = rows_.empty() ? -1 : std::min(selected_, Count() - 1);
    return true;
}

void MacroRows::InsertManual(const std::vector<MacroEvent>& events) {
    // An empty list of events changes neither the rows nor the selection.
    int at = Valid(selected_) ? selected_ + 1 : Count();
    for (const MacroEvent& e : events) {
        rows_.insert(rows_.begin() + at, e);
        // Each insert goes after the one before it, so the events keep their order.
        selected_ = at++;
    }
}

}  // namespace dravik
