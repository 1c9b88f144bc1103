#pragma once
// Vertical scrolling shared by the controls that show more than fits: a scrolling vertical
// layout (vscrollbar="true") and the list. The interface lets the paint manager (wheel,
// PageUp/PageDown) and the automation driver (scroll a control into view before it is pressed)
// treat both alike; the bar's geometry and look are here so both draw the same bar.
#include "ui/Control.h"
#include "ui/Geometry.h"

namespace dravik::ui {

class Painter;

// A control with a vertical scroll offset. GetInterface("VScroll") yields it.
class IVerticalScrollUI {
  public:
    virtual ~IVerticalScrollUI() = default;
    virtual CControlUI* ScrollControl() = 0;
    // The part of the window where the scrolled content is shown (window pixels).
    virtual Rect ScrollViewRect() const = 0;
    virtual int ScrollOffset() const = 0;
    virtual int ScrollRange() const = 0;  // 0: everything fits
    virtual void ScrollTo(int offset) = 0;
};

IVerticalScrollUI* AsVerticalScroll(CControlUI* c);

// The nearest ancestor of c (not c itself) that scrolls and has something to scroll.
IVerticalScrollUI* ScrollingAncestor(CControlUI* c);

// Scrolls every scrolling ancestor of c so that as much of c as fits is shown, innermost first,
// and lays the window out again. Returns the part of c that is then visible: its rectangle cut
// by every ancestor's rectangle and the window's client area (empty when nothing of it shows).
Rect ScrollIntoView(CControlUI* c);
// One view's height less a wheel step up (direction < 0) or down.
void ScrollByPage(IVerticalScrollUI* s, int direction);
// The visible part of c without scrolling anything.
Rect VisiblePart(CControlUI* c);

// The height a control needs to show all it holds at the manager's DPI: its fixed height, or
// for a layout the sum (vertical) or the largest (horizontal, tab, plain container) of its
// visible children's needs plus insets and paddings; a scrolling layout needs only its own
// minimum. Scrolling layouts give their stretching children at least this much.
int NaturalHeight(CControlUI* c);

// The bar of a scrolled view: a round thumb in a strip at the view's right edge.
struct ScrollBarGeometry {
    Rect track;
    Rect thumb;
};
// Width of the strip the bar takes from the view, at 96 DPI.
constexpr int kScrollBarWidth = 10;
// view: the whole scrolled area, the strip included (barWidth pixels at its right edge).
ScrollBarGeometry ScrollBarFor(const Rect& view, int offset, int range, int barWidth);
enum class ScrollBarState { Normal, Hot, Dragged };
void PaintScrollBar(Painter& painter, const ScrollBarGeometry& bar, ScrollBarState state);

}  // namespace dravik::ui
