/*
 * Holds the selection, layout and input handling shared by lists, combos and their elements.
 * ListElementAccess writes each element's index, owner and selected flag, and ReindexItems runs it
 * before every layout and selection so indexes follow added and removed items. A click on an
 * element selects it through its owner, which sends "itemselect". A list stacks its visible items
 * from the top and shifts them by its scroll offset, while a combo keeps its items out of its box
 * for the drop-down.
 */
#include "ui/ListControls.h"

#include <algorithm>

#include "ui/ComboWnd.h"
#include "ui/PaintManager.h"
#include "ui/Painter.h"

namespace dravik::ui {
namespace {

// GetInterface returns the concrete element's this as void*, so it is cast back to that type
// before converting to CListElementBase, which sits at a different offset under multiple
// inheritance. c must not be null.
CListElementBase* AsElement(CControlUI* c) {
    if (auto* e = static_cast<CListLabelElementUI*>(c->GetInterface("ListLabelElement")))
        return e;
    if (auto* e = static_cast<CListContainerElementUI*>(c->GetInterface("ListContainerElement")))
        return e;
    return nullptr;
}

// An element was clicked: select it in its owner and tell the window.
bool ActivateElement(CControlUI* self, CListElementBase* element) {
    // "itemclick" goes out before the owner's SelectItem, so the window hears of the click before
    // the "itemselect" it may cause.
    if (!self->IsEffectivelyEnabled())
        return false;
    if (CPaintManagerUI* pm = self->GetManager())
        pm->SendNotify(self, "itemclick");
    if (element->GetOwner())
        element->GetOwner()->SelectItem(element->GetIndex(), true, true);
    return true;
}

void ElementEvent(CControlUI* self, TEventUI& event) {
    // Releasing the button outside the element does not activate it. The wheel goes to the parent
    // so the list scrolls while the pointer rests on an item.
    if (event.type == UIEvent::ButtonUp && self->GetPos().Contains(event.ptMouse)) {
        self->Activate();
    } else if (event.type == UIEvent::DblClick) {
        if (CPaintManagerUI* pm = self->GetManager())
            pm->SendNotify(self, "itemactivate");
    } else if (event.type == UIEvent::ScrollWheel && self->GetParent()) {
        self->GetParent()->DoEvent(event);
    }
}

}  // namespace

// The selection bookkeeping lists and combos share.
struct ListElementAccess {
    static void ReindexElements(CContainerUI& box, IListOwnerUI* owner, int& curSel);
    static bool MoveSelection(CContainerUI& box, int& curSel, int index);
};

// Keeps the elements' indexes and owner in step with their positions in the box.
void ListElementAccess::ReindexElements(CContainerUI& box, IListOwnerUI* owner, int& curSel) {
    // index_ counts every child, element or not, so it matches the position GetItemAt takes. A
    // selection past the new end drops to -1.
    for (int i = 0; i < box.GetCount(); ++i) {
        if (CListElementBase* e = AsElement(box.GetItemAt(i))) {
            e->index_ = i;
            e->owner_ = owner;
        }
    }
    if (curSel >= box.GetCount())
        curSel = -1;
}

// Moves the selection mark from the old to the new element; false for an index out of range.
bool ListElementAccess::MoveSelection(CContainerUI& box, int& curSel, int index) {
    // -1 clears the selection; any other index outside 0..count-1 changes nothing.
    if (index < -1 || index >= box.GetCount())
        return false;
    if (CControlUI* prev = box.GetItemAt(curSel))
        if (CListElementBase* e = AsElement(prev))
            e->selected_ = false;
    curSel = index;
    if (CControlUI* now = box.GetItemAt(index))
        if (CListElementBase* e = AsElement(now))
            e->selected_ = true;
    box.Invalidate();
    return true;
}

IListOwnerUI* ListOwnerOf(CControlUI* control) {
    CListElementBase* e = control ? AsElement(control) : nullptr;
    return e ? e->GetOwner() : nullptr;
}

void* CListLabelElementUI::GetInterface(const std::string& name) {
    if (name == "ListLabelElement" || name == "ListItem")
        return this;
    return CLabelUI::GetInterface(name);
}

void CListLabelElementUI::DoEvent(TEventUI& event) {
    if (!IsEffectivelyEnabled())
        return;
    ElementEvent(this, event);
}

bool CListLabelElementUI::Activate() {
    return ActivateElement(this, this);
}

void CListLabelElementUI::DoPaint(Painter& painter, const Rect& clip) {
    if (pos_.Intersect(clip).Empty())
        return;
    if (selected_)
        painter.FillRect(pos_, 0xFFD6E4F7);
    CLabelUI::DoPaint(painter, clip);
}

void* CListContainerElementUI::GetInterface(const std::string& name) {
    if (name == "ListContainerElement" || name == "ListItem")
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
    if (!IsEffectivelyEnabled())
        return;
    ElementEvent(this, event);
}

bool CListContainerElementUI::Activate() {
    return ActivateElement(this, this);
}

CControlUI* CListContainerElementUI::FindControlAt(Point pt) {
    CControlUI* hit = CHorizontalLayoutUI::FindControlAt(pt);
    // Plain labels inside a row let the row take the click; buttons keep theirs.
    if (hit && hit != this && !hit->GetInterface("Button") && !hit->GetInterface("Edit"))
        return this;
    return hit;
}

void* CScrollBarUI::GetInterface(const std::string& name) {
    return name == "ScrollBar" ? this : CControlUI::GetInterface(name);
}

// Negative ranges become 0 and the position is clamped again: position 50 under a new range of 30
// becomes 30.
void CScrollBarUI::SetScrollRange(int range) {
    range_ = std::max(0, range);
    SetScrollPos(pos_value_);
}

void CScrollBarUI::SetScrollPos(int pos) {
    pos_value_ = std::clamp(pos, 0, range_);
}

// ---- list

void* CListUI::GetInterface(const std::string& name) {
    if (name == "List" || name == "IListOwner")
        return this;
    if (name == "VScroll")
        return static_cast<IVerticalScrollUI*>(this);
    return CVerticalLayoutUI::GetInterface(name);
}

void CListUI::SetAttribute(const std::string& name, const std::string& value) {
    CVerticalLayoutUI::SetAttribute(name, value);
}

void CListUI::ReindexItems() {
    ListElementAccess::ReindexElements(*this, this, curSel_);
}

// Works in two passes. The first adds up item heights (24 scaled pixels for an item that estimates
// none) plus padding to get the scroll range; the second places items from the top, shifted by the
// clamped offset. Ten 26-pixel items without padding in a 200-pixel client total 260, so the range
// is 60 and an offset of 80 is pulled back to 60. When items overflow, 8 scaled pixels stay free
// on the right for the bar that DoPaint draws.
void CListUI::SetPos(const Rect& rc) {
    ReindexItems();
    // Lay the items out at their natural heights from the top, then shift by the scroll offset.
    CControlUI::SetPos(rc);
    Rect client = ClientRect();
    int y = client.top;
    int total = 0;
    for (CControlUI* c : items_) {
        if (!c->IsVisible())
            continue;
        Size sz = c->EstimateSize({client.Width(), client.Height()});
        int h = sz.cy > 0 ? sz.cy : ScaleValue(24);
        total += h + ScaleValue(childPadding_);
    }
    contentHeight_ = total;
    scrollRange_ = std::max(0, total - client.Height());
    scroll_ = std::clamp(scroll_, 0, scrollRange_);
    y -= scroll_;
    for (CControlUI* c : items_) {
        if (!c->IsVisible())
            continue;
        Size sz = c->EstimateSize({client.Width(), client.Height()});
        int h = sz.cy > 0 ? sz.cy : ScaleValue(24);
        int right = client.right - (scrollRange_ > 0 ? ScaleValue(8) : 0);
        c->SetPos({client.left, y, right, y + h});
        y += h + ScaleValue(childPadding_);
    }
}

// SetPos lays the items out again at the new offset.
void CListUI::SetScrollPos(int pos) {
    int clamped = std::clamp(pos, 0, scrollRange_);
    if (clamped == scroll_)
        return;
    scroll_ = clamped;
    SetPos(pos_);
    Invalidate();
}

// Uses the positions from the last layout: an item 20 pixels above the client top scrolls the list
// up by 20, and one 15 below the bottom scrolls it down by 15.
void CListUI::EnsureVisible(int index) {
    CControlUI* c = GetItemAt(index);
    if (!c)
        return;
    Rect client = ClientRect();
    const Rect& r = c->GetPos();
    if (r.top < client.top)
        SetScrollPos(scroll_ - (client.top - r.top));
    else if (r.bottom > client.bottom)
        SetScrollPos(scroll_ + (r.bottom - client.bottom));
}

void CListUI::DoEvent(TEventUI& event) {
    if (event.type == UIEvent::ScrollWheel) {
        // The delta is the signed high word of wParam, 120 per notch; each whole notch moves 24
        // scaled pixels, and wheel up lowers the offset. Partial notches are dropped, so a delta
        // of 60 scrolls nothing.
        int delta = static_cast<int16_t>((event.wParam >> 16) & 0xFFFF);
        SetScrollPos(scroll_ - delta / 120 * ScaleValue(24));
        return;
    }
    CVerticalLayoutUI::DoEvent(event);
}

CControlUI* CListUI::FindControlAt(Point pt) {
    if (!pos_.Contains(pt))
        return nullptr;
    Rect client = ClientRect();
    // Borders and padding hit the list itself, never an item.
    if (!client.Contains(pt))
        return mouseEnabled_ ? this : nullptr;
    return CVerticalLayoutUI::FindControlAt(pt);
}

void CListUI::DoPaint(Painter& painter, const Rect& clip) {
    CVerticalLayoutUI::DoPaint(painter, clip);
    if (scrollRange_ > 0)
        PaintScrollBar(painter, ScrollBarFor(ClientRect(), scroll_, scrollRange_, ScaleValue(8)),
                       ScrollBarState::Normal);
}

bool CListUI::SelectItem(int index, bool /*takeFocus*/, bool notify) {
    // Reindexed first so indexes and owners include items added since the last layout. Choosing
    // the current index again sends nothing and returns whether that index is valid. A new
    // selection is scrolled into view before "itemselect" goes out with the new index and the old
    // one.
    ReindexItems();
    int old = curSel_;
    if (index == old)
        return index >= -1 && index < GetCount();
    if (!ListElementAccess::MoveSelection(*this, curSel_, index))
        return false;
    EnsureVisible(index);
    if (notify && manager_)
        manager_->SendNotify(this, "itemselect", static_cast<uint64_t>(index), old);
    return true;
}

// ---- combo

void* CComboUI::GetInterface(const std::string& name) {
    if (name == "Combo" || name == "IListOwner")
        return this;
    return CContainerUI::GetInterface(name);
}

void CComboUI::ReindexItems() {
    ListElementAccess::ReindexElements(*this, this, curSel_);
}

void CComboUI::SetPos(const Rect& rc) {
    ReindexItems();
    CControlUI::SetPos(rc);  // the items live in the drop-down, not inside the box
    for (CControlUI* c : items_)
        c->SetPos({});
}

std::string CComboUI::GetText() const {
    CControlUI* sel = GetItemAt(curSel_);
    return sel ? sel->GetText() : std::string();
}

void CComboUI::DoEvent(TEventUI& event) {
    if (!IsEffectivelyEnabled())
        return;
    if (event.type == UIEvent::ButtonUp && pos_.Contains(event.ptMouse)) {
        Activate();
        return;
    }
    if (event.type == UIEvent::ScrollWheel) {
        // Only a combo the user is working with turns with the wheel: one the pointer merely
        // passes while the page scrolls stays as it is (its every change goes to the device).
        if (!manager_ || manager_->GetFocus() != this) {
            CContainerUI::DoEvent(event);
            return;
        }
        // Only the direction counts: wheel down moves to the next item and wheel up to the
        // previous one, one step per event, stopping at either end.
        int delta = static_cast<int16_t>((event.wParam >> 16) & 0xFFFF);
        int next = curSel_ + (delta < 0 ? 1 : -1);
        if (next >= 0 && next < GetCount())
            SelectItem(next, false, true);
        return;
    }
    CContainerUI::DoEvent(event);
}

bool CComboUI::Activate() {
    // "dropdown" is sent before the drop-down window opens; nothing opens when the base Activate
    // refuses.
    if (!CControlUI::Activate())
        return false;
    if (manager_)
        manager_->SendNotify(this, "dropdown");
    CComboWnd::Open(this);
    return true;
}

// Every point inside the box hits the combo itself, so its items are never hit-tested here.
CControlUI* CComboUI::FindControlAt(Point pt) {
    if (!visible_ || !pos_.Contains(pt))
        return nullptr;
    return this;
}

void CComboUI::DoPaint(Painter& painter, const Rect& clip) {
    if (pos_.Intersect(clip).Empty())
        return;
    PaintBackground(painter);
    PaintText(painter);
    PaintBorder(painter);
}

// Follows the same rules as CListUI::SelectItem but does not scroll, since the combo shows no
// items in its box.
bool CComboUI::SelectItem(int index, bool /*takeFocus*/, bool notify) {
    ReindexItems();
    int old = curSel_;
    if (index == old)
        return index >= -1 && index < GetCount();
    if (!ListElementAccess::MoveSelection(*this, curSel_, index))
        return false;
    if (notify && manager_)
        manager_->SendNotify(this, "itemselect", static_cast<uint64_t>(index), old);
    return true;
}

}  // namespace dravik::ui
