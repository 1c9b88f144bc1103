/*
 * Gives controls a shared vertical scroll model through the IVerticalScrollUI interface that
 * GetInterface("VScroll") returns. Free functions use it to find scrolling ancestors, measure how
 * much of a control shows, scroll a control into view, and compute and paint the bar.
 * CVerticalLayoutUI implements the interface: scroll_ holds the offset within 0..range_, and
 * barState_, dragFromY_ and dragFromOffset_ hold the bar's state. Every offset change goes through
 * ScrollTo, which lays the children out again and repaints. DoEvent turns wheel, press, drag and
 * release into such changes only while the layout scrolls and has a range, and DoPaint draws the
 * bar over the children.
 */
#include "ui/Scrolling.h"

#include <algorithm>

#include "ui/Container.h"
#include "ui/PaintManager.h"
#include "ui/Painter.h"

namespace dravik::ui {
namespace {

// Colours of the bar (the palette's raised-control hover and pressed shades, the accent while
// dragged), so that it reads as a control without competing with the page.
constexpr Color kThumbNormal = 0xFF3A3F49;
constexpr Color kThumbHot = 0xFF4A505C;
constexpr Color kThumbDragged = 0xFF3D7BD9;
// Used unscaled: a quarter of it is added to twice the bar width to give the thumb's least height.
constexpr int kMinThumb = 24;  // at 96 DPI
// One wheel notch scrolls a row and a half of controls: 48 pixels at 96 DPI.
constexpr int kWheelStep = 48;

// Without a manager there is no scale to apply, so the value is returned as given.
int Scaled(const CControlUI* c, int v) {
    return c->GetManager() ? c->GetManager()->Scale(v) : v;
}

// The wheel distance is the high word of wParam read as signed 16 bits, so a high word of 0xFF88
// reads as -120, not 65416.
int WheelDelta(const TEventUI& e) {
    return static_cast<int16_t>((e.wParam >> 16) & 0xFFFF);
}

}  // namespace

IVerticalScrollUI* AsVerticalScroll(CControlUI* c) {
    return c ? static_cast<IVerticalScrollUI*>(c->GetInterface("VScroll")) : nullptr;
}

IVerticalScrollUI* ScrollingAncestor(CControlUI* c) {
    // The walk starts at the parent, so c itself is never returned, and views with a range of 0
    // are skipped.
    for (CControlUI* p = c ? c->GetParent() : nullptr; p; p = p->GetParent())
        if (IVerticalScrollUI* s = AsVerticalScroll(p); s && s->ScrollRange() > 0)
            return s;
    return nullptr;
}

Rect VisiblePart(CControlUI* c) {
    Rect r = c->GetPos();
    // Each ancestor cuts the rectangle: a scrolling one by its view, any other by its position.
    // The walk stops once nothing is left.
    for (CControlUI* p = c->GetParent(); p && !r.Empty(); p = p->GetParent()) {
        if (IVerticalScrollUI* s = AsVerticalScroll(p))
            r = r.Intersect(s->ScrollViewRect());
        else
            r = r.Intersect(p->GetPos());
    }
    if (CPaintManagerUI* pm = c->GetManager()) {
        const Size client = pm->GetClientSize();
        r = r.Intersect({0, 0, client.cx, client.cy});
    }
    // Any empty result is returned as the default Rect.
    return r.Empty() ? Rect{} : r;
}

Rect ScrollIntoView(CControlUI* c) {
    CPaintManagerUI* pm = c->GetManager();
    // The layout is brought up to date first, so the positions read below are current.
    if (pm)
        pm->LayoutIfNeeded();
    // Innermost view first: scrolling it moves c, and each outer view then sees c's new position.
    // Example: with a view of 100..400 and c at 450..500, delta is 100, so that view scrolls down
    // 100 and c ends at 350..400.
    for (CControlUI* p = c->GetParent(); p; p = p->GetParent()) {
        IVerticalScrollUI* s = AsVerticalScroll(p);
        if (!s || s->ScrollRange() == 0)
            continue;
        // Where c is now against this view (inner views have moved it already); its top wins
        // when it is taller than the view.
        const Rect view = s->ScrollViewRect();
        const Rect r = c->GetPos();
        int delta = 0;
        if (r.top < view.top || r.Height() > view.Height())
            delta = r.top - view.top;
        else if (r.bottom > view.bottom)
            delta = r.bottom - view.bottom;
        if (delta != 0) {
            s->ScrollTo(s->ScrollOffset() + delta);
            // The layout is redone after each scroll, so the next outer view reads c where it now
            // is.
            if (pm)
                pm->LayoutIfNeeded();
        }
    }
    return VisiblePart(c);
}

void ScrollByPage(IVerticalScrollUI* s, int direction) {
    CControlUI* c = s->ScrollControl();
    // A page keeps one wheel step of overlap: a 300-pixel view at 96 DPI moves 252. The step is
    // never less than 1.
    const int page = std::max(1, s->ScrollViewRect().Height() - Scaled(c, kWheelStep));
    s->ScrollTo(s->ScrollOffset() + (direction > 0 ? page : -page));
}

int NaturalHeight(CControlUI* c) {
    if (!c || !c->IsVisible())
        return 0;
    const Size fixed = c->EstimateSize({9999, 9999});
    // A positive height from EstimateSize is fixed and wins; otherwise the height comes from the
    // children.
    if (fixed.cy > 0)
        return fixed.cy;
    const int minimum = Scaled(c, c->GetMinHeight());
    auto* box = static_cast<CContainerUI*>(c->GetInterface("Container"));
    // Non-containers, scrolling views and combos need only their own minimum height.
    if (!box || AsVerticalScroll(c) || c->GetInterface("Combo"))
        return minimum;
    const Rect& inset = box->GetInset();
    const bool vertical = c->GetInterface("VerticalLayout") != nullptr;
    int need = 0, shown = 0;
    for (int i = 0; i < box->GetCount(); ++i) {
        CControlUI* child = box->GetItemAt(i);
        if (!child->IsVisible())
            continue;
        const Rect& pad = child->GetPadding();
        if (child->IsFloat()) {
            // A float child is placed from the client's top: the box must reach its bottom.
            need = std::max(need, Scaled(c, child->GetFloatPos().bottom));
            continue;
        }
        const int h = NaturalHeight(child) + Scaled(c, pad.top) + Scaled(c, pad.bottom);
        // A vertical layout stacks its children and other layouts overlap them. Heights 20, 30 and
        // 40 with a child padding of 5 give 100 in a vertical layout and 40 otherwise, before
        // insets.
        need = vertical ? need + h : std::max(need, h);
        ++shown;
    }
    if (vertical && shown > 1)
        need += Scaled(c, box->GetChildPadding()) * (shown - 1);
    // The minimum height still wins over a smaller need.
    return std::max(minimum, need + Scaled(c, inset.top) + Scaled(c, inset.bottom));
}

ScrollBarGeometry ScrollBarFor(const Rect& view, int offset, int range, int barWidth) {
    ScrollBarGeometry g;
    g.track = {view.right - barWidth, view.top, view.right, view.bottom};
    const int trackH = g.track.Height();
    // The thumb's share of the track is the view's share of the content. Example: with track 200,
    // range 300 and bar 10, content is 500 and the thumb is max(26, 40000/500 = 80) = 80. At
    // offset 150 its top is 120*150/300 = 60 below the track's top.
    const int contentH = trackH + std::max(0, range);
    const int thumbH = std::min(
        trackH, std::max(barWidth * 2 + kMinThumb / 4, trackH * trackH / std::max(1, contentH)));
    const int top = range > 0 ? g.track.top + (trackH - thumbH) * offset / range : g.track.top;
    g.thumb = {g.track.left, top, g.track.right, top + thumbH};
    return g;
}

void PaintScrollBar(Painter& painter, const ScrollBarGeometry& bar, ScrollBarState state) {
    const Color color = state == ScrollBarState::Dragged ? kThumbDragged
                        : state == ScrollBarState::Hot   ? kThumbHot
                                                         : kThumbNormal;
    // A pill: a round-capped line down the middle of the strip, 2 pixels clear of its sides.
    const int width = std::max(2, bar.thumb.Width() - 4);
    const int x = bar.thumb.left + bar.thumb.Width() / 2;
    const int cap = width / 2;
    // The round caps reach half the width past each end, so a line from top+cap to bottom-cap
    // covers the thumb's height. When the thumb is shorter than the width, both ends meet and a
    // dot is drawn.
    painter.DrawLine({x, bar.thumb.top + cap},
                     {x, std::max(bar.thumb.top + cap, bar.thumb.bottom - cap)}, color, width);
}

// ---- the scrolling vertical layout

void CVerticalLayoutUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "vscrollbar")
        SetScrollable(ParseBool(value));
    // The attribute is still passed on to the container.
    CContainerUI::SetAttribute(name, value);
}

void CVerticalLayoutUI::SetScrollable(bool on) {
    scrollable_ = on;
    // Turning scrolling on or off returns to the top and asks for a new layout.
    scroll_ = 0;
    NeedUpdate();
}

Rect CVerticalLayoutUI::ScrollViewRect() const {
    // The view is the whole layout, bar strip included; the bar is painted over its right edge.
    return pos_;
}

ScrollBarGeometry CVerticalLayoutUI::Bar() const {
    return ScrollBarFor(pos_, scroll_, range_, Scaled(this, kScrollBarWidth));
}

void CVerticalLayoutUI::ScrollTo(int offset) {
    // Out-of-range offsets are clamped to 0..range_. An unchanged offset does nothing, so no
    // layout or repaint happens.
    const int clamped = std::clamp(offset, 0, range_);
    if (clamped == scroll_)
        return;
    scroll_ = clamped;
    // Setting the same position again lays the children out at the new offset.
    SetPos(pos_);
    Invalidate();
}

void CVerticalLayoutUI::SetBarState(ScrollBarState state) {
    if (barState_ == state)
        return;
    barState_ = state;
    Invalidate();
}

CControlUI* CVerticalLayoutUI::FindControlAt(Point pt) {
    // Presses on the strip reach the layout even above a child, so the bar can be pressed.
    if (scrollable_ && range_ > 0 && visible_ && Bar().track.Contains(pt))
        return this;  // the bar is ours, whatever lies under it
    return CContainerUI::FindControlAt(pt);
}

void CVerticalLayoutUI::DoEvent(TEventUI& event) {
    // With nothing to scroll, every event goes to the container as usual.
    if (!scrollable_ || range_ == 0) {
        CContainerUI::DoEvent(event);
        return;
    }
    const ScrollBarGeometry bar = Bar();
    switch (event.type) {
        case UIEvent::ScrollWheel:
            // Notches, or a part of one from a smooth wheel.
            ScrollTo(scroll_ - WheelDelta(event) * Scaled(this, kWheelStep) / 120);
            return;
        case UIEvent::ButtonDown:
        case UIEvent::DblClick:
            // Only presses aimed at the layout itself on its strip are taken; all others fall
            // through to the container.
            if (event.pSender == this && bar.track.Contains(event.ptMouse)) {
                if (bar.thumb.Contains(event.ptMouse)) {
                    // The drag remembers where it started, and later moves are measured from
                    // there, not from the last move.
                    dragFromY_ = event.ptMouse.y;
                    dragFromOffset_ = scroll_;
                    SetBarState(ScrollBarState::Dragged);
                } else {
                    // A press on the track pages towards it, as desktop scroll bars do.
                    ScrollByPage(this, event.ptMouse.y > bar.thumb.top ? 1 : -1);
                }
                return;
            }
            break;
        case UIEvent::MouseMove:
            if (barState_ == ScrollBarState::Dragged) {
                // The pixels the thumb can travel map onto the whole range: with a travel of 120
                // and a range of 300, moving the mouse 12 pixels scrolls 30.
                const int travel = std::max(1, bar.track.Height() - bar.thumb.Height());
                ScrollTo(dragFromOffset_ + (event.ptMouse.y - dragFromY_) * range_ / travel);
                return;
            }
            if (event.pSender == this)
                SetBarState(bar.thumb.Contains(event.ptMouse) ? ScrollBarState::Hot
                                                              : ScrollBarState::Normal);
            break;
        case UIEvent::ButtonUp:
            // A release ends the drag, and the state then follows whether the pointer is still
            // over the thumb.
            if (barState_ == ScrollBarState::Dragged) {
                SetBarState(bar.thumb.Contains(event.ptMouse) ? ScrollBarState::Hot
                                                              : ScrollBarState::Normal);
                return;
            }
            break;
        case UIEvent::MouseLeave:
            // A dragged bar keeps its state when the pointer leaves; only hover is cleared.
            if (barState_ == ScrollBarState::Hot)
                SetBarState(ScrollBarState::Normal);
            break;
        default:
            break;
    }
    CContainerUI::DoEvent(event);
}

void CVerticalLayoutUI::DoPaint(Painter& painter, const Rect& clip) {
    // Children are painted first, so the bar is drawn over them, clipped to the part of the layout
    // being repainted.
    CContainerUI::DoPaint(painter, clip);
    if (scrollable_ && range_ > 0 && !pos_.Intersect(clip).Empty()) {
        painter.PushClip(pos_.Intersect(clip));
        PaintScrollBar(painter, Bar(), barState_);
        painter.PopClip();
    }
}

}  // namespace dravik::ui
