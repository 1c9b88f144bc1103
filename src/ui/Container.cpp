/*
 * Implements the container control and its line, tab and child layouts. A CContainerUI owns its
 * children, hands its manager down to them, and by default places each visible child in the client
 * rect (pos_ less the scaled inset) minus the child's padding, shrunk to its estimated size. Float
 * children are placed by PlaceFloat from their float rect and relative-move rules. The vertical
 * and horizontal layouts stack children through LayoutLine, which shares the leftover length among
 * stretching children; the vertical layout can scroll. Insets, paddings and float positions are
 * unscaled skin values scaled through the manager.
 */
#include "ui/Container.h"

#include <algorithm>

#include "ui/DialogBuilder.h"
#include "ui/PaintManager.h"
#include "ui/Painter.h"

namespace dravik::ui {

// Children are owned: every child still held is deleted along with the container.
CContainerUI::~CContainerUI() {
    for (CControlUI* c : items_)
        delete c;
}

void* CContainerUI::GetInterface(const std::string& name) {
    if (name == "Container" || name == "IContainer")
        return this;
    return CControlUI::GetInterface(name);
}

bool CContainerUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

bool CContainerUI::AddAt(CControlUI* control, int index) {
    // The index may equal the count, which appends. The child receives this container's manager
    // and is initialised only when there is a manager; NeedUpdate and Invalidate then ask for a
    // new layout and a repaint.
    if (!control || index < 0 || index > GetCount())
        return false;
    items_.insert(items_.begin() + index, control);
    control->SetManager(manager_, this, manager_ != nullptr);
    NeedUpdate();
    Invalidate();
    return true;
}

bool CContainerUI::Remove(CControlUI* control, bool doNotDestroy) {
    int i = GetItemIndex(control);
    return i >= 0 && RemoveAt(i, doNotDestroy);
}

bool CContainerUI::RemoveAt(int index, bool doNotDestroy) {
    if (index < 0 || index >= GetCount())
        return false;
    CControlUI* c = items_[static_cast<size_t>(index)];
    items_.erase(items_.begin() + index);
    // With doNotDestroy the caller keeps the child: the manager is given it through ReapObjects
    // and its parent link is cleared, but its manager pointer is left untouched.
    if (doNotDestroy) {
        if (manager_)
            manager_->ReapObjects(c);
        c->parent_ = nullptr;
    } else {
        delete c;
    }
    NeedUpdate();
    Invalidate();
    return true;
}

void CContainerUI::RemoveAll() {
    // Removing from the back keeps the indices valid; every child is deleted.
    while (!items_.empty())
        RemoveAt(GetCount() - 1);
}

CControlUI* CContainerUI::GetItemAt(int index) const {
    return index >= 0 && index < GetCount() ? items_[static_cast<size_t>(index)] : nullptr;
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
    auto it = std::find(items_.begin(), items_.end(), control);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void CContainerUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "inset")
        SetInset(ParseRect(value));
    else if (name == "childpadding")
        SetChildPadding(ParseInt(value));
    // With no else here, inset and childpadding also reach CControlUI::SetAttribute, like every
    // other attribute.
    CControlUI::SetAttribute(name, value);
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    // Children receive the manager before the container itself does.
    for (CControlUI* c : items_)
        c->SetManager(manager, this, init);
    CControlUI::SetManager(manager, parent, init);
}

int CContainerUI::ScaleValue(int v) const {
    return manager_ ? manager_->Scale(v) : v;
}

Rect CContainerUI::ClientRect() const {
    Rect in{ScaleValue(inset_.left), ScaleValue(inset_.top), ScaleValue(inset_.right),
            ScaleValue(inset_.bottom)};
    return pos_.Deflate(in);
}

void CContainerUI::PlaceFloat(CControlUI* child, const Rect& client) {
    // The float rect is offset from the client's top-left corner. A non-zero estimated size
    // overrides its width or height, and the height is floored at 0. With relative positioning,
    // the first call records the client size and later calls move and grow by percentages of the
    // change: if the client has grown 100 pixels wider, moveX=50 adds 50 to x and zoomX=100 adds
    // 100 to the width.
    const Rect& f = child->GetFloatPos();
    int x = client.left + ScaleValue(f.left), y = client.top + ScaleValue(f.top);
    Size sz = child->EstimateSize({client.Width(), client.Height()});
    int w = sz.cx ? sz.cx : ScaleValue(f.Width());
    int h = sz.cy ? sz.cy : ScaleValue(f.Height());
    auto& rel = child->GetRelativePos();
    if (rel.on) {
        if (rel.parentAtStart == Size{})
            rel.parentAtStart = {client.Width(), client.Height()};
        int dx = client.Width() - rel.parentAtStart.cx, dy = client.Height() - rel.parentAtStart.cy;
        x += dx * rel.moveX / 100;
        y += dy * rel.moveY / 100;
        w += dx * rel.zoomX / 100;
        h += dy * rel.zoomY / 100;
    }
    child->SetPos({x, y, x + w, y + std::max(0, h)});
}

void CContainerUI::SetPos(const Rect& rc) {
    // Each child is shrunk to its estimate but never grown past the padded client: with a
    // 200-pixel client and 10-pixel paddings, a 100-pixel estimate gives 100 pixels and a
    // 300-pixel estimate gives 180.
    CControlUI::SetPos(rc);
    Rect client = ClientRect();
    for (CControlUI* c : items_) {
        if (!c->IsVisible())
            continue;
        if (c->IsFloat()) {
            PlaceFloat(c, client);
            continue;
        }
        const Rect& p = c->GetPadding();
        Rect r{client.left + ScaleValue(p.left), client.top + ScaleValue(p.top),
               client.right - ScaleValue(p.right), client.bottom - ScaleValue(p.bottom)};
        Size sz = c->EstimateSize({r.Width(), r.Height()});
        if (sz.cx > 0)
            r.right = r.left + std::min(sz.cx, r.Width());
        if (sz.cy > 0)
            r.bottom = r.top + std::min(sz.cy, r.Height());
        c->SetPos(r);
    }
}

CControlUI* CContainerUI::FindControlAt(Point pt) {
    // Children are tried from last to first, so the one painted on top wins. The container itself
    // counts as hit only when mouseEnabled_ is set.
    if (!visible_ || !pos_.Contains(pt))
        return nullptr;
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (CControlUI* hit = (*it)->FindControlAt(pt))
            return hit;
    }
    return mouseEnabled_ ? this : nullptr;
}

CControlUI* CContainerUI::FindFirst(const std::function<bool(CControlUI*)>& match) {
    // A depth-first, pre-order search: the container is matched before its children, and they are
    // searched in order.
    if (match(this))
        return this;
    for (CControlUI* c : items_)
        if (CControlUI* found = c->FindFirst(match))
            return found;
    return nullptr;
}

void CContainerUI::DoPaint(Painter& painter, const Rect& clip) {
    // Children paint clipped to the part of the container inside clip, and the PushClip is paired
    // with the PopClip that follows.
    Rect visible = pos_.Intersect(clip);
    if (visible.Empty())
        return;
    CControlUI::DoPaint(painter, clip);
    painter.PushClip(visible);
    for (CControlUI* c : items_)
        if (c->IsVisible())
            c->DoPaint(painter, visible);
    painter.PopClip();
}

namespace {

// Lays children along one axis: fixed sizes first, the rest shared by stretching children.
// A scrolling layout starts offset pixels before the client's top and gives each stretching
// child at least its natural height. Returns the length the children took.
template <bool Vertical>
int LayoutLine(CContainerUI& box, const std::vector<CControlUI*>& items, const Rect& client,
               int childPadding, CPaintManagerUI* pm, int offset = 0, bool natural = false) {
    // The first pass sums the fixed length, made of the axis paddings, the positive estimates and
    // childPadding between visible children, and counts the stretchers. Example: 300 pixels, two
    // 50-pixel children, one stretcher and padding 10 give 120 fixed and a share of 180; the
    // integer division leaves any remainder unused.
    auto scale = [&](int v) { return pm ? pm->Scale(v) : v; };
    auto along = [](Size s) { return Vertical ? s.cy : s.cx; };
    int avail = Vertical ? client.Height() : client.Width();
    int cross = Vertical ? client.Width() : client.Height();
    int fixedTotal = 0, stretchCount = 0, visibleCount = 0;
    std::vector<Size> est(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        CControlUI* c = items[i];
        if (!c->IsVisible() || c->IsFloat())
            continue;
        ++visibleCount;
        const Rect& p = c->GetPadding();
        est[i] = c->EstimateSize({client.Width(), client.Height()});
        fixedTotal += Vertical ? scale(p.top) + scale(p.bottom) : scale(p.left) + scale(p.right);
        if (along(est[i]) > 0)
            fixedTotal += along(est[i]);
        else
            ++stretchCount;
    }
    if (visibleCount > 1)
        fixedTotal += scale(childPadding) * (visibleCount - 1);
    int share = stretchCount ? std::max(0, avail - fixedTotal) / stretchCount : 0;
    // A scroll offset moves the whole line up by offset pixels.
    const int start = (Vertical ? client.top : client.left) - offset;
    int cursor = start;
    for (size_t i = 0; i < items.size(); ++i) {
        CControlUI* c = items[i];
        if (!c->IsVisible() || c->IsFloat())
            continue;
        const Rect& p = c->GetPadding();
        int len = along(est[i]);
        if (len <= 0) {
            int mn = scale(Vertical ? c->GetMinHeight() : c->GetMinWidth());
            int mx = scale(Vertical ? c->GetMaxHeight() : c->GetMaxWidth());
            // A stretcher's share is clamped to its scaled minimum and maximum, with the maximum
            // raised to the minimum when it is smaller. In a scrolling layout it may then grow to
            // its natural height, which is what lets the content overflow.
            len = std::clamp(share, mn, std::max(mn, mx));
            if (natural)
                len = std::max(len, NaturalHeight(c));
        }
        // A positive cross estimate fixes the cross size; otherwise the child fills the client
        // across, less its padding.
        int crossLen = Vertical ? est[i].cx : est[i].cy;
        Rect r;
        if (Vertical) {
            cursor += scale(p.top);
            int left = client.left + scale(p.left);
            int right = crossLen > 0 ? left + crossLen : client.right - scale(p.right);
            r = {left, cursor, right, cursor + len};
            cursor += len + scale(p.bottom) + scale(childPadding);
        } else {
            cursor += scale(p.left);
            int top = client.top + scale(p.top);
            int bottom = crossLen > 0 ? top + crossLen : client.bottom - scale(p.bottom);
            r = {cursor, top, cursor + len, bottom};
            cursor += len + scale(p.right) + scale(childPadding);
        }
        (void)cross;
        c->SetPos(r);
    }
    (void)box;
    // Removing the last childPadding makes the result end at the last child's trailing padding.
    if (visibleCount > 0)
        cursor -= scale(childPadding);
    return cursor - start;
}

}  // namespace

void* CVerticalLayoutUI::GetInterface(const std::string& name) {
    // VScroll is answered only by a scrollable layout, and as null otherwise rather than being
    // passed to the base class.
    if (name == "VScroll")
        return scrollable_ ? static_cast<IVerticalScrollUI*>(this) : nullptr;
    return name == "VerticalLayout" ? this : CContainerUI::GetInterface(name);
}

void CVerticalLayoutUI::SetPos(const Rect& rc) {
    CControlUI::SetPos(rc);
    Rect client = ClientRect();
    if (!scrollable_) {
        LayoutLine<true>(*this, items_, client, childPadding_, manager_);
    } else {
        // First as if everything fitted; when it does not, again beside the bar, at an offset
        // kept within the new range (the window may have grown).
        const int inset = ScaleValue(inset_.top) + ScaleValue(inset_.bottom);
        // The range is content plus insets beyond the height: a 500-pixel content in a 300-pixel
        // box with no insets gives 200. When the content overflows, the client narrows for the
        // scroll bar and is laid out again, since narrower children may grow taller. Only a
        // non-zero offset needs a third pass, because the last pass already used offset 0.
        int content = LayoutLine<true>(*this, items_, client, childPadding_, manager_, 0, true);
        range_ = std::max(0, content + inset - pos_.Height());
        if (range_ > 0) {
            client.right -= ScaleValue(kScrollBarWidth);
            content = LayoutLine<true>(*this, items_, client, childPadding_, manager_, 0, true);
            range_ = std::max(0, content + inset - pos_.Height());
        }
        scroll_ = std::clamp(scroll_, 0, range_);
        if (scroll_ > 0)
            LayoutLine<true>(*this, items_, client, childPadding_, manager_, scroll_, true);
    }
    // Float children are placed afterwards, relative to the client, which is narrowed when the
    // scroll bar shows.
    for (CControlUI* c : items_)
        if (c->IsVisible() && c->IsFloat())
            PlaceFloat(c, client);
}

void* CHorizontalLayoutUI::GetInterface(const std::string& name) {
    return name == "HorizontalLayout" ? this : CContainerUI::GetInterface(name);
}

void CHorizontalLayoutUI::SetPos(const Rect& rc) {
    CControlUI::SetPos(rc);
    Rect client = ClientRect();
    LayoutLine<false>(*this, items_, client, childPadding_, manager_);
    for (CControlUI* c : items_)
        if (c->IsVisible() && c->IsFloat())
            PlaceFloat(c, client);
}

void* CTabLayoutUI::GetInterface(const std::string& name) {
    return name == "TabLayout" ? this : CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::SelectItem(int index) {
    // An out-of-range index keeps the current selection; otherwise only the selected child stays
    // visible.
    if (index < 0 || index >= GetCount())
        return false;
    selected_ = index;
    for (int i = 0; i < GetCount(); ++i)
        GetItemAt(i)->SetVisible(i == index);
    NeedUpdate();
    Invalidate();
    return true;
}

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index))
        return false;
    // Once a tab is selected, added children start hidden, and selected_ shifts when the insertion
    // lands at or before it, so it keeps naming the same child: inserting at 1 with 2 selected
    // makes it 3.
    if (selected_ >= 0) {
        if (index <= selected_)
            ++selected_;
        control->SetVisible(false);
    }
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control) {
    return SelectItem(GetItemIndex(control));
}

void CTabLayoutUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "selectedid")
        initialSel_ = ParseInt(value);
    CContainerUI::SetAttribute(name, value);
}

void CTabLayoutUI::Init() {
    // initialSel_ is capped at the last child; a negative value is rejected by SelectItem and
    // leaves nothing selected.
    if (selected_ < 0 && GetCount() > 0)
        SelectItem(std::min(initialSel_, GetCount() - 1));
}

void CTabLayoutUI::SetPos(const Rect& rc) {
    // SetPos repeats the check made in Init, so the first layout selects a tab even when the
    // children were added after Init.
    if (selected_ < 0 && GetCount() > 0)
        SelectItem(std::min(initialSel_, GetCount() - 1));
    CContainerUI::SetPos(rc);
}

void* CChildLayoutUI::GetInterface(const std::string& name) {
    return name == "ChildLayout" ? this : CContainerUI::GetInterface(name);
}

void CChildLayoutUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "xmlfile")
        xmlFile_ = value;
    CContainerUI::SetAttribute(name, value);
}

void CChildLayoutUI::Init() {
    // The content is built at most once, and only with a non-empty xmlfile and a manager. built_
    // is set before building, so a failed build is not retried; the root the builder returns
    // becomes this layout's child.
    if (built_ || xmlFile_.empty() || !manager_)
        return;
    built_ = true;
    CDialogBuilder builder;
    if (CControlUI* root = builder.Create(xmlFile_, "", nullptr, manager_, this))
        Add(root);
}

}  // namespace dravik::ui
