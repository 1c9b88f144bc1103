/*
 * Holds the attribute parsers shared by the controls and the base control's behaviour: attribute
 * handling, visibility and enabled state that walk up the parent chain, layout clamping and
 * scaling, painting, and event bubbling. A control does nothing with its manager until SetManager
 * has attached it; until then invalidation, timers, focus and DPI scaling are skipped or fall back
 * to raw values. Repaint requests go through Invalidate, which names the parent's rectangle, while
 * size or visibility changes go through NeedParentUpdate so the manager lays out again. Events a
 * control does not use climb to its parent through DoEvent.
 */
#include "ui/Control.h"

#include <cstdlib>
#include <sstream>

#include "ui/PaintManager.h"
#include "ui/Painter.h"
#include "ui/ResourceManager.h"

namespace dravik::ui {

// Only these four spellings count as true, so "yes" or "on" read as false.
bool ParseBool(const std::string& v) {
    return v == "true" || v == "1" || v == "TRUE" || v == "True";
}

// Reads leading decimal digits and stops at the first other character, so "12px" gives 12 and text
// with no leading number gives 0.
int ParseInt(const std::string& v) {
    return static_cast<int>(std::strtol(v.c_str(), nullptr, 10));
}

Rect ParseRect(const std::string& v) {
    Rect r;
    // Fields that fail to parse keep the Rect's default values, so "1,2" sets only left and top.
    std::sscanf(v.c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
    return r;
}

Size ParseSize(const std::string& v) {
    Size s;
    std::sscanf(v.c_str(), "%d,%d", &s.cx, &s.cy);
    return s;
}

// Accepts an optional '#' and then an optional "0x" prefix before the hex digits.
Color ParseColor(const std::string& v) {
    std::string s = v;
    if (!s.empty() && s[0] == '#')
        s = s.substr(1);
    if (s.size() > 2 && (s[0] == '0') && (s[1] == 'x' || s[1] == 'X'))
        s = s.substr(2);
    Color c = static_cast<Color>(std::strtoul(s.c_str(), nullptr, 16));
    // Six or fewer digits get full alpha, so "#FF0000" becomes 0xFFFF0000; eight digits such as
    // "80FF0000" keep their own alpha of 0x80.
    if (s.size() <= 6)
        c |= 0xFF000000u;  // RRGGBB: opaque
    return c;
}

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
    // Only an attached control has anything to hand back to the manager.
    if (manager_)
        manager_->ReapObjects(this);
}

void* CControlUI::GetInterface(const std::string& name) {
    return name == "Control" ? this : nullptr;
}

std::string CControlUI::GetText() const {
    // Without the resource flag the raw text is the display text; with it, a key the resources do
    // not know also shows as the raw key.
    if (!resourceText_)
        return text_;
    auto t = CResourceManager::GetInstance().GetText(text_);
    return t ? *t : text_;
}

void CControlUI::SetText(const std::string& text) {
    // Skipping equal text avoids a repaint when callers set the same value again.
    if (text_ == text)
        return;
    text_ = text;
    Invalidate();
}

void CControlUI::SetResourceText(bool on) {
    resourceText_ = on;
    Invalidate();
}

std::string CControlUI::GetToolTip() const {
    // A tooltip that names a language key shows that key's text in the current language, also on
    // icon buttons whose (empty) text is not a resource text; any other tooltip shows as it is.
    if (tooltip_.empty())
        return tooltip_;
    auto t = CResourceManager::GetInstance().GetText(tooltip_);
    return t ? *t : tooltip_;
}

void CControlUI::SetVisible(bool visible) {
    if (visible_ == visible)
        return;
    visible_ = visible;
    // Walks up from the focused control; if this control is the focused one or one of its
    // ancestors, focus is cleared, since a hidden subtree must not keep it.
    if (!visible && manager_) {
        // Hidden controls lose focus and hot state.
        for (CControlUI* c = manager_->GetFocus(); c; c = c->parent_)
            if (c == this) {
                manager_->SetFocus(nullptr);
                break;
            }
    }
    // Showing or hiding changes what the parent lays out, not just this control's pixels.
    NeedParentUpdate();
}

bool CControlUI::IsEffectivelyVisible() const {
    for (const CControlUI* c = this; c; c = c->parent_)
        if (!c->visible_)
            return false;
    return true;
}

void CControlUI::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    Invalidate();
}

bool CControlUI::IsEffectivelyEnabled() const {
    for (const CControlUI* c = this; c; c = c->parent_)
        if (!c->enabled_)
            return false;
    return true;
}

bool CControlUI::IsFocused() const {
    return manager_ && manager_->GetFocus() == this;
}

void CControlUI::SetFocus() {
    if (manager_)
        manager_->SetFocus(this);
}

const std::string& CControlUI::GetVirtualWnd() const {
    // The nearest ancestor with a non-empty name wins; with none, this control's own empty name
    // comes back as a reference to the member.
    for (const CControlUI* c = this; c; c = c->parent_)
        if (!c->virtualWnd_.empty())
            return c->virtualWnd_;
    return virtualWnd_;
}

void CControlUI::SetFixedWidth(int cx) {
    fixedSize_.cx = cx;
    NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
    fixedSize_.cy = cy;
    NeedParentUpdate();
}

// An inverted rectangle collapses to zero size instead of going negative, e.g. left 50 and right
// 40 give right 50.
void CControlUI::SetPos(const Rect& rc) {
    pos_ = rc;
    if (pos_.right < pos_.left)
        pos_.right = pos_.left;
    if (pos_.bottom < pos_.top)
        pos_.bottom = pos_.top;
}

// The available size is ignored here: the base control asks only for its fixed size, scaled by the
// manager's DPI once attached.
Size CControlUI::EstimateSize(Size) {
    if (!manager_)
        return fixedSize_;
    return {manager_->Scale(fixedSize_.cx), manager_->Scale(fixedSize_.cy)};
}

void CControlUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "name") {
        name_ = value;
    } else if (name == "text") {
        SetText(value);
    } else if (name == "resourcetext") {
        SetResourceText(ParseBool(value));
    } else if (name == "tooltip") {
        tooltip_ = value;
    } else if (name == "visible") {
        SetVisible(ParseBool(value));
    } else if (name == "enabled") {
        SetEnabled(ParseBool(value));
    } else if (name == "mouse") {
        mouseEnabled_ = ParseBool(value);
    } else if (name == "width") {
        SetFixedWidth(ParseInt(value));
    } else if (name == "height") {
        SetFixedHeight(ParseInt(value));
    } else if (name == "minwidth") {
        SetMinWidth(ParseInt(value));
    } else if (name == "minheight") {
        SetMinHeight(ParseInt(value));
    } else if (name == "maxwidth") {
        SetMaxWidth(ParseInt(value));
    } else if (name == "maxheight") {
        SetMaxHeight(ParseInt(value));
    } else if (name == "padding") {
        SetPadding(ParseRect(value));
    } else if (name == "float") {
        SetFloat(ParseBool(value));
    } else if (name == "pos") {
        // "pos" sets both the fixed size and the float position from one rectangle, e.g.
        // "10,20,110,50" gives width 100 and height 30.
        Rect r = ParseRect(value);
        SetFixedWidth(r.Width());
        SetFixedHeight(r.Height());
        floatPos_ = r;
    } else if (name == "relativepos") {
        Rect r = ParseRect(value);
        // The four numbers map in order to moveX, moveY, zoomX and zoomY; the parent's start size
        // is left empty here.
        relativePos_ = {true, r.left, r.top, r.right, r.bottom, {}};
    } else if (name == "userdata") {
        userData_ = value;
    } else if (name == "tag") {
        tag_ = static_cast<uintptr_t>(std::strtoull(value.c_str(), nullptr, 10));
    } else if (name == "virtualwnd") {
        virtualWnd_ = value;
    } else if (name == "bkcolor") {
        bkColor_ = ParseColor(value);
    } else if (name == "bkcolor2") {
        bkColor2_ = ParseColor(value);
    } else if (name == "bkimage") {
        bkImage_ = value;
    } else if (name == "bordercolor") {
        borderColor_ = ParseColor(value);
    } else if (name == "bordersize") {
        borderSize_ = ParseInt(value);
    } else if (name == "borderround") {
        borderRound_ = ParseSize(value);
    } else if (name == "textcolor") {
        textColor_ = ParseColor(value);
    } else if (name == "disabledtextcolor") {
        disabledTextColor_ = ParseColor(value);
    } else if (name == "font") {
        font_ = ParseInt(value);
    } else if (name == "textpadding") {
        textPadding_ = ParseRect(value);
    } else if (name == "align") {
        // Clears both horizontal bits first so a later "align" replaces the earlier one; a value
        // that holds both words sets both bits.
        textStyle_ &= ~(DT_CENTER | DT_RIGHT);
        if (value.find("center") != std::string::npos)
            textStyle_ |= DT_CENTER;
        if (value.find("right") != std::string::npos)
            textStyle_ |= DT_RIGHT;
    } else if (name == "valign") {
        textStyle_ &= ~(DT_VCENTER | DT_BOTTOM);
        if (value.find("center") != std::string::npos || value.find("vcenter") != std::string::npos)
            textStyle_ |= DT_VCENTER;
        if (value.find("bottom") != std::string::npos)
            textStyle_ |= DT_BOTTOM;
    } else if (name == "endellipsis") {
        if (ParseBool(value))
            textStyle_ |= DT_END_ELLIPSIS;
        else
            textStyle_ &= ~DT_END_ELLIPSIS;
    } else if (name == "multiline" || name == "wordbreak") {
        if (ParseBool(value))
            textStyle_ |= DT_WORDBREAK;
        else
            textStyle_ &= ~DT_WORDBREAK;
    }
    // Every attribute, handled or not, is stored under its name, so GetAttribute returns the last
    // raw string given.
    attributes_[name] = value;
}

std::string CControlUI::GetAttribute(const std::string& name) const {
    auto it = attributes_.find(name);
    return it == attributes_.end() ? std::string() : it->second;
}

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    manager_ = manager;
    parent_ = parent;
    // Init runs only when attaching to a real manager; detaching with nullptr still resets the
    // parent.
    if (init && manager)
        Init();
}

CControlUI* CControlUI::FindControlAt(Point pt) {
    if (!visible_ || !pos_.Contains(pt))
        return nullptr;
    // A control that ignores the mouse reports no hit even when the point lies inside it.
    return mouseEnabled_ ? this : nullptr;
}

CControlUI* CControlUI::FindFirst(const std::function<bool(CControlUI*)>& match) {
    return match(this) ? this : nullptr;
}

void CControlUI::DoEvent(TEventUI& event) {
    if (event.type == UIEvent::Timer && manager_) {
        // Timer events become a "timer" notification instead of bubbling, carrying the event's
        // wParam and lParam.
        manager_->SendNotify(this, "timer", event.wParam, event.lParam);
        return;
    }
    // Focus changes only repaint this control and are not passed up.
    if (event.type == UIEvent::SetFocus || event.type == UIEvent::KillFocus) {
        Invalidate();
        return;
    }
    // Anything a control does not handle goes to its parent, as a plain control cannot use it.
    if (parent_ && event.type != UIEvent::MouseEnter && event.type != UIEvent::MouseLeave)
        parent_->DoEvent(event);
}

bool CControlUI::Activate() {
    // Uses this control's own visibility but the enabled state of the whole ancestor chain.
    return visible_ && IsEffectivelyEnabled();
}

void CControlUI::PaintBackground(Painter& painter) {
    if (bkColor_) {
        // A second background colour turns the fill into a gradient; the image is drawn over the
        // colour.
        if (bkColor2_)
            painter.FillGradient(pos_, bkColor_, bkColor2_);
        else
            painter.FillRect(pos_, bkColor_);
    }
    if (!bkImage_.empty())
        painter.DrawImage(pos_, bkImage_);
}

void CControlUI::PaintText(Painter& painter) {
    std::string text = GetText();
    if (text.empty() || !manager_)
        return;
    const FontInfo* font = manager_->GetFont(font_);
    // The disabled colour applies only when this control or an ancestor is disabled and a disabled
    // colour is set.
    Color color = IsEffectivelyEnabled() || !disabledTextColor_ ? textColor_ : disabledTextColor_;
    // A text colour of 0 means none, so the text falls back to opaque black.
    if (!color)
        color = 0xFF000000u;
    const Rect pad{manager_->Scale(textPadding_.left), manager_->Scale(textPadding_.top),
                   manager_->Scale(textPadding_.right), manager_->Scale(textPadding_.bottom)};
    // A font id the manager does not resolve, including the default id -1 whenever GetFont returns
    // nothing, falls back to the default font.
    painter.DrawText(pos_.Deflate(pad), text, color, font ? *font : manager_->GetDefaultFont(),
                     textStyle_);
}

void CControlUI::PaintBorder(Painter& painter) {
    if (borderSize_ > 0 && borderColor_)
        painter.DrawBorder(pos_, borderColor_, borderSize_, borderRound_.cx, borderRound_.cy);
}

void CControlUI::DoPaint(Painter& painter, const Rect& clip) {
    // Controls outside the clip rectangle draw nothing; inside it the border is painted last so it
    // lies over background and text.
    if (pos_.Intersect(clip).Empty())
        return;
    PaintBackground(painter);
    PaintText(painter);
    PaintBorder(painter);
}

void CControlUI::Invalidate() {
    // A control draws only inside its parent (containers clip their children), so the parent's
    // rectangle covers whatever this control changes, overhanging parts included.
    if (manager_)
        manager_->Invalidate(parent_ ? parent_->GetPos() : pos_);
}

// Asks only for a new layout pass, with no repaint request of its own.
void CControlUI::NeedUpdate() {
    if (manager_)
        manager_->NeedUpdate();
}

void CControlUI::NeedParentUpdate() {
    if (manager_) {
        // Requests layout and calls the manager's argument-less Invalidate, because a size change
        // can move sibling controls too.
        manager_->NeedUpdate();
        manager_->Invalidate();
    }
}

bool CControlUI::SetTimer(uint32_t id, uint32_t elapseMs) {
    // Both timer calls report false while the control is not attached to a manager.
    return manager_ && manager_->SetTimer(this, id, elapseMs);
}

bool CControlUI::KillTimer(uint32_t id) {
    return manager_ && manager_->KillTimer(this, id);
}

}  // namespace dravik::ui
