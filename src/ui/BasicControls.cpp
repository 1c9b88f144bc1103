/*
 * Implements the standard leaf controls. Each GetInterface answers its own class name with this
 * and otherwise asks its base. Each SetAttribute parses skin attributes into fields and then
 * passes every name on to its base. DoEvent turns pointer and key events into hot, pushed,
 * selected, text or value changes plus manager notifications, and DoPaint draws background, state
 * picture, text and border in that order. Options build on the button's click, the check box on
 * the option's toggle, and the slider on the progress's clamped range.
 */
#include "ui/BasicControls.h"

#include <algorithm>
#include <cmath>

#include "ui/Container.h"
#include "ui/PaintManager.h"
#include "ui/Painter.h"

namespace dravik::ui {
namespace {

// Dimmed text of an empty field's placeholder.
constexpr Color kPlaceholderColor = 0xFF6B7078;

// Number of UTF-8 code points in s.
size_t Utf8Length(const std::string& s) {
    // Counts every byte that is not a continuation byte (10xxxxxx), so each code point counts
    // once: "aé" is three bytes but counts as 2.
    return static_cast<size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Picks 1 to 4 bytes by the code point's range. For example, 0xE9 is below 0x800, so it becomes
// 0xC3 (0xC0 | 3) followed by 0xA9 (0x80 | 0x29).
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Drops continuation bytes from the end up to and including the first lead byte, so one whole code
// point goes per call: "aé" loses 0xA9, then 0xC3, and becomes "a". An empty string stays empty.
void PopUtf8(std::string& s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80)
            break;
    }
}

}  // namespace

// Together with the overrides below this forms a chain, so a check box answers "CheckBox",
// "Option", "Button", "Label" and whatever CControlUI answers.
void* CLabelUI::GetInterface(const std::string& name) {
    return name == "Label" ? this : CControlUI::GetInterface(name);
}

void* CTextUI::GetInterface(const std::string& name) {
    return name == "Text" ? this : CLabelUI::GetInterface(name);
}

// ---- button

void* CButtonUI::GetInterface(const std::string& name) {
    return name == "Button" ? this : CLabelUI::GetInterface(name);
}

// The chain has no final else, so every name, including the ones handled here, also reaches
// CLabelUI::SetAttribute, and every call repaints.
void CButtonUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "normalimage")
        normalImage_ = value;
    else if (name == "hotimage")
        hotImage_ = value;
    else if (name == "pushedimage")
        pushedImage_ = value;
    else if (name == "focusedimage")
        focusedImage_ = value;
    else if (name == "disabledimage")
        disabledImage_ = value;
    else if (name == "foreimage")
        foreImage_ = value;
    else if (name == "hotbkcolor")
        hotBkColor_ = ParseColor(value);
    else if (name == "pushedbkcolor")
        pushedBkColor_ = ParseColor(value);
    CLabelUI::SetAttribute(name, value);
    Invalidate();
}

void CButtonUI::DoEvent(TEventUI& event) {
    // Disabling clears hot and pushed, so a later enable never starts out highlighted or
    // half-pressed. Timer events still fall through to the label's handler.
    if (!IsEffectivelyEnabled() && event.type != UIEvent::Timer) {
        hot_ = pushed_ = false;
        return;
    }
    switch (event.type) {
        case UIEvent::ButtonDown:
        case UIEvent::DblClick:
            // A press counts only inside the control's rectangle, and a double click counts as a
            // press.
            if (pos_.Contains(event.ptMouse)) {
                pushed_ = true;
                Invalidate();
            }
            return;
        case UIEvent::MouseMove:
            // pushed_ stays set when the pointer leaves, so moving back in and releasing still
            // clicks.
            if (pushed_)
                Invalidate();
            return;
        case UIEvent::ButtonUp:
            // Releasing outside the rectangle cancels the press without a click.
            if (pushed_) {
                pushed_ = false;
                Invalidate();
                if (pos_.Contains(event.ptMouse))
                    Activate();
            }
            return;
        case UIEvent::MouseEnter:
            hot_ = true;
            Invalidate();
            return;
        case UIEvent::MouseLeave:
            hot_ = false;
            Invalidate();
            return;
        default:
            CLabelUI::DoEvent(event);
    }
}

bool CButtonUI::Activate() {
    // The click notification depends on the base accepting the activation, and COptionUI::Activate
    // relies on this return value before it changes selection.
    if (!CControlUI::Activate())
        return false;
    if (manager_)
        manager_->SendNotify(this, "click");
    return true;
}

std::string CButtonUI::CurrentStateImage() const {
    // Priority runs disabled, pushed, hot, focused, normal, and a state without an image falls
    // through to the next one: a pushed, hot button with no pushed image shows its hot image.
    if (!IsEffectivelyEnabled() && !disabledImage_.empty())
        return disabledImage_;
    if (pushed_ && !pushedImage_.empty())
        return pushedImage_;
    if (hot_ && !hotImage_.empty())
        return hotImage_;
    if (IsFocused() && !focusedImage_.empty())
        return focusedImage_;
    return normalImage_;
}

void CButtonUI::DoPaint(Painter& painter, const Rect& clip) {
    // Nothing is drawn when the control lies wholly outside the clip.
    if (pos_.Intersect(clip).Empty())
        return;
    PaintBackground(painter);
    PaintStatusImage(painter);
    PaintText(painter);
    PaintBorder(painter);
}

void CButtonUI::PaintStatusImage(Painter& painter) {
    // A button disabled under the pointer (a save that started) no longer looks hot or pressed.
    const bool live = IsEffectivelyEnabled();
    // Pushed beats hot, and a zero colour means unset. A hot, pushed button with only hotBkColor_
    // set is filled with the hot colour, and with neither colour set no fill happens.
    Color state = live && pushed_ && pushedBkColor_ ? pushedBkColor_
                  : live && hot_ && hotBkColor_     ? hotBkColor_
                                                    : 0;
    if (state)
        painter.FillRect(pos_, state);
    PaintStateImages(painter);
}

void CButtonUI::PaintStateImages(Painter& painter) {
    // The fore image is drawn last, over whatever state image was chosen.
    std::string image = CurrentStateImage();
    if (!image.empty())
        painter.DrawImage(pos_, image);
    if (!foreImage_.empty())
        painter.DrawImage(pos_, foreImage_);
}

// ---- option

void* COptionUI::GetInterface(const std::string& name) {
    return name == "Option" ? this : CButtonUI::GetInterface(name);
}

void COptionUI::PaintStatusImage(Painter& painter) {
    // A selected option keeps its selection colour under the pointer and while pressed: a tab
    // that was just clicked must not look unselected until the pointer leaves it.
    if (selected_ && selectedBkColor_) {
        painter.FillRect(pos_,
                         hot_ && selectedHotBkColor_ ? selectedHotBkColor_ : selectedBkColor_);
        // This skips the button's hot and pushed colours, but the images still come from
        // CurrentStateImage, which prefers the selected images.
        PaintStateImages(painter);
        return;
    }
    CButtonUI::PaintStatusImage(painter);
}

void COptionUI::SetAttribute(const std::string& name, const std::string& value) {
    // The "selected" attribute sets the state without a notification, so loading a skin sends no
    // "selectchanged".
    if (name == "group")
        group_ = value;
    else if (name == "selected")
        Selected(ParseBool(value), false);
    else if (name == "selectedimage")
        selectedImage_ = value;
    else if (name == "selectedhotimage")
        selectedHotImage_ = value;
    else if (name == "selectedbkcolor")
        selectedBkColor_ = ParseColor(value);
    else if (name == "selectedhotbkcolor")
        selectedHotBkColor_ = ParseColor(value);
    else if (name == "bindtablayoutname")
        bindTabLayout_ = value;
    else if (name == "bindtabindex")
        bindTabIndex_ = ParseInt(value);
    CButtonUI::SetAttribute(name, value);
}

// In a group a click only selects, so clicking the selected option again changes nothing because
// Selected returns early. Without a group a click toggles, which is how a check box works.
bool COptionUI::Activate() {
    if (!CButtonUI::Activate())
        return false;
    if (!group_.empty())
        Selected(true);
    else
        Selected(!selected_);
    return true;
}

void COptionUI::BindTabPage(const std::string& tabLayoutName, int index) {
    bindTabLayout_ = tabLayoutName;
    bindTabIndex_ = index;
    // Selected would return early for a state the option already has, so an already selected
    // option shows its new page here.
    if (selected_)
        ShowBoundPage();
}

void COptionUI::ShowBoundPage() {
    // An option with an empty name, a negative index or no manager shows no page.
    if (bindTabLayout_.empty() || bindTabIndex_ < 0 || !manager_)
        return;
    // dynamic_cast gives null when the name finds no control or a control of another kind, and
    // then nothing happens. The page is reselected only when it differs.
    auto* tabs = dynamic_cast<CTabLayoutUI*>(manager_->FindControl(bindTabLayout_));
    if (tabs && tabs->GetCurSel() != bindTabIndex_)
        tabs->SelectItem(bindTabIndex_);
}

void COptionUI::Selected(bool selected, bool notify) {
    // Repeating the current state does nothing at all: no page, no notification and no repaint.
    if (selected_ == selected)
        return;
    selected_ = selected;
    if (selected)
        ShowBoundPage();  // before the notification, so handlers see the page that belongs to it
    if (!group_.empty()) {
        if (selected && manager_ && manager_->GetRoot()) {
            // The callback returns false for every control, so the walk serves only to clear the
            // other selected members of the same group.
            manager_->GetRoot()->FindFirst([&](CControlUI* c) {
                // GetInterface("Option") is non-null for options and check boxes. The others are
                // cleared by writing their field directly, so they send no notification and switch
                // no page.
                auto* o = static_cast<COptionUI*>(c->GetInterface("Option"));
                if (o && o != this && o->group_ == group_ && o->selected_) {
                    o->selected_ = false;
                    o->Invalidate();
                }
                return false;
            });
        }
        // In a group only a selection notifies, so clearing a grouped option from code is silent.
        if (selected && notify && manager_)
            manager_->SendNotify(this, "selectchanged");
    } else if (notify && manager_) {
        // An ungrouped option notifies in both directions, for example on each check-box toggle.
        manager_->SendNotify(this, "selectchanged");
    }
    Invalidate();
}

std::string COptionUI::CurrentStateImage() const {
    // The selected images win only when set; otherwise the button's order applies, including its
    // disabled image.
    if (selected_) {
        if (hot_ && !selectedHotImage_.empty())
            return selectedHotImage_;
        if (!selectedImage_.empty())
            return selectedImage_;
    }
    return CButtonUI::CurrentStateImage();
}

void* CCheckBoxUI::GetInterface(const std::string& name) {
    return name == "CheckBox" ? this : COptionUI::GetInterface(name);
}

// ---- edit

void* CEditUI::GetInterface(const std::string& name) {
    return name == "Edit" ? this : CLabelUI::GetInterface(name);
}

void CEditUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "readonly")
        readOnly_ = ParseBool(value);
    else if (name == "numberonly")
        numberOnly_ = ParseBool(value);
    else if (name == "maxchar")
        maxChar_ = ParseInt(value);
    else if (name == "placeholder")
        SetPlaceholder(value);
    // Every name is forwarded here as well, so "text" and the other label attributes still reach
    // the label.
    CLabelUI::SetAttribute(name, value);
}

void CEditUI::SetPlaceholder(const std::string& text) {
    if (placeholder_ == text)
        return;
    placeholder_ = text;
    Invalidate();
}

bool CEditUI::InsertChar(uint32_t cp) {
    // Rejects control characters below space and DEL.
    if (cp < 0x20 || cp == 0x7F)
        return false;
    // Number-only mode admits only the ASCII digits.
    if (numberOnly_ && (cp < '0' || cp > '9'))
        return false;
    // maxChar_ counts code points, and a value of zero or less means no limit: with maxChar_ 3 and
    // "abc", a fourth character is refused.
    if (maxChar_ > 0 && Utf8Length(text_) >= static_cast<size_t>(maxChar_))
        return false;
    AppendUtf8(text_, cp);
    return true;
}

void CEditUI::ReplaceTextByUser(const std::string& text) {
    // A read-only edit ignores the call entirely, including the notification.
    if (readOnly_)
        return;
    std::string before = text_;
    // The text is rebuilt from empty through InsertChar, so pasted text meets the same filters and
    // limit as typing. "12a3" in a number-only field becomes "123", or "12" with maxChar_ 2.
    text_.clear();
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte pattern gives the length: 110 means 2, 1110 means 3, 11110 means 4, and
        // any other byte is read alone as its own value.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // 0x7F >> len keeps the payload bits of the lead byte: 0x1F for 2 bytes, 0x0F for 3 and
        // 0x07 for 4.
        uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        // The bound on text.size() keeps a sequence cut off at the end from reading past the
        // string.
        for (size_t k = 1; k < len && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        InsertChar(cp);
        i += len;
    }
    Invalidate();
    // The notification depends only on comparing with the snapshot, so replacing text with the
    // same text is silent.
    if (text_ != before && manager_)
        manager_->SendNotify(this, "textchanged");
}

void CEditUI::DoEvent(TEventUI& event) {
    // A disabled edit ignores every event, focus events included.
    if (!IsEffectivelyEnabled())
        return;
    switch (event.type) {
        case UIEvent::ButtonDown:
        case UIEvent::DblClick:
            // A click only asks for focus; repaint and "setfocus" follow when the SetFocus event
            // comes back.
            SetFocus();
            return;
        case UIEvent::SetFocus:
            Invalidate();
            if (manager_)
                manager_->SendNotify(this, "setfocus");
            return;
        case UIEvent::KillFocus:
            Invalidate();
            if (manager_)
                manager_->SendNotify(this, "killfocus");
            return;
        case UIEvent::Char: {
            // Read-only blocks typing only; focus and Return still work.
            if (readOnly_)
                return;
            std::string before = text_;
            // Backspace removes one whole code point. A refused character leaves the text equal to
            // the snapshot, so no repaint or "textchanged" follows.
            if (event.chKey == VK_BACK)
                PopUtf8(text_);
            else
                InsertChar(event.chKey);
            if (text_ != before) {
                Invalidate();
                if (manager_)
                    manager_->SendNotify(this, "textchanged");
            }
            return;
        }
        case UIEvent::KeyDown:
            // Return is reported on KeyDown, not through Char.
            if (event.chKey == VK_RETURN && manager_)
                manager_->SendNotify(this, "return");
            return;
        default:
            CLabelUI::DoEvent(event);
    }
}

void CEditUI::DoPaint(Painter& painter, const Rect& clip) {
    CLabelUI::DoPaint(painter, clip);
    // The placeholder is drawn over the label's paint only while the text is empty. Its padding is
    // scaled by the manager, and the default font is used when font_ finds none.
    if (GetText().empty() && !placeholder_.empty() && manager_ && !pos_.Intersect(clip).Empty()) {
        const FontInfo* font = manager_->GetFont(font_);
        const Rect pad{manager_->Scale(textPadding_.left), manager_->Scale(textPadding_.top),
                       manager_->Scale(textPadding_.right), manager_->Scale(textPadding_.bottom)};
        painter.DrawText(pos_.Deflate(pad), placeholder_, kPlaceholderColor,
                         font ? *font : manager_->GetDefaultFont(), textStyle_);
    }
    // The focus frame is drawn last, so it lies over the border.
    if (IsFocused())
        painter.DrawBorder(pos_, 0xFF3D7BD9, 1, 0, 0);
}

// ---- progress

void* CProgressUI::GetInterface(const std::string& name) {
    return name == "Progress" ? this : CLabelUI::GetInterface(name);
}

void CProgressUI::SetAttribute(const std::string& name, const std::string& value) {
    // Attributes apply in the order given, and SetValue clamps to the range at that moment:
    // "value" 150 before "max" 200 leaves the value at 100.
    if (name == "min")
        SetMinValue(ParseInt(value));
    else if (name == "max")
        SetMaxValue(ParseInt(value));
    else if (name == "value")
        SetValue(ParseInt(value));
    else if (name == "hor")
        horizontal_ = ParseBool(value);
    else if (name == "foreimage")
        foreImage_ = value;
    else if (name == "forecolor")
        foreColor_ = ParseColor(value);
    CLabelUI::SetAttribute(name, value);
}

void CProgressUI::SetMinValue(int v) {
    // Moving one bound past the other drags the other with it, and then the value is re-clamped:
    // with max 100, min 150 makes max 150 and raises the value to 150.
    min_ = v;
    if (max_ < min_)
        max_ = min_;
    SetValue(value_);
}

void CProgressUI::SetMaxValue(int v) {
    max_ = v;
    if (min_ > max_)
        min_ = max_;
    SetValue(value_);
}

void CProgressUI::SetValue(int v) {
    // Clamped first, then an equal value is a no-op.
    v = std::clamp(v, min_, max_);
    if (v == value_)
        return;
    value_ = v;
    Invalidate();
}

void CProgressUI::DoPaint(Painter& painter, const Rect& clip) {
    if (pos_.Intersect(clip).Empty())
        return;
    PaintBackground(painter);
    // An empty range draws no fill. With min 0, max 200, value 50 and a width of 120, t is 0.25
    // and the fill is 30 pixels wide from the left.
    if (max_ > min_) {
        Rect fill = pos_;
        double t = double(value_ - min_) / double(max_ - min_);
        // A vertical bar fills from the bottom up.
        if (horizontal_)
            fill.right = fill.left + static_cast<int>(std::lround(fill.Width() * t));
        else
            fill.top = fill.bottom - static_cast<int>(std::lround(fill.Height() * t));
        if (!foreImage_.empty())
            painter.DrawImage(fill, foreImage_);
        else
            painter.FillRect(fill, foreColor_ ? foreColor_ : 0xFF3D7BD9);
    }
    PaintText(painter);
    PaintBorder(painter);
}

// ---- slider

void* CSliderUI::GetInterface(const std::string& name) {
    return name == "Slider" ? this : CProgressUI::GetInterface(name);
}

void CSliderUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "step")
        SetChangeStep(ParseInt(value));
    else if (name == "thumbsize")
        thumbSize_ = ParseSize(value);
    else if (name == "thumbimage")
        thumbImage_ = value;
    CProgressUI::SetAttribute(name, value);
}

int CSliderUI::ValueAt(int x) const {
    // The span is the length minus one, so the first pixel maps to min and the last to max. The
    // vertical axis is inverted, so the bottom is min.
    int span = std::max(1, (horizontal_ ? pos_.Width() : pos_.Height()) - 1);
    int offset = horizontal_ ? x - pos_.left : pos_.bottom - 1 - x;
    offset = std::clamp(offset, 0, span);
    double v = min_ + double(offset) * (max_ - min_) / span;
    // Snaps to whole steps counted from min. With width 101, range 0..100 and step 10, x at
    // left+37 gives 37, and 3.7 rounds to 4, so the result is 40.
    int stepped = min_ + static_cast<int>(std::lround((v - min_) / step_)) * step_;
    // Rounding to a step can pass max: with range 0..95 and step 10, 95 gives 9.5, which rounds to
    // 10, making 100, which is clamped to 95.
    return std::clamp(stepped, min_, max_);
}

int CSliderUI::PixelFor(int value) const {
    int span = std::max(1, (horizontal_ ? pos_.Width() : pos_.Height()) - 1);
    // This is the inverse of ValueAt without stepping; an empty range puts every value at the
    // track's start.
    double t = max_ > min_ ? double(std::clamp(value, min_, max_) - min_) / (max_ - min_) : 0;
    int off = static_cast<int>(std::lround(t * span));
    return horizontal_ ? pos_.left + off : pos_.bottom - 1 - off;
}

Rect CSliderUI::GetThumbRect() const {
    // The thumb size is DPI-scaled only when a manager is attached.
    int w = manager_ ? manager_->Scale(thumbSize_.cx) : thumbSize_.cx;
    int h = manager_ ? manager_->Scale(thumbSize_.cy) : thumbSize_.cy;
    int p = PixelFor(value_);
    if (horizontal_) {
        int top = pos_.top + (pos_.Height() - h) / 2;
        // The thumb is centred on the value's pixel along the track and centred across it.
        return {p - w / 2, top, p - w / 2 + w, top + h};
    }
    int left = pos_.left + (pos_.Width() - w) / 2;
    return {left, p - h / 2, left + w, p - h / 2 + h};
}

void CSliderUI::DragTo(int value) {
    // value_ is set directly, bypassing SetValue's clamp, so callers pass values already in range;
    // ValueAt and SetDragValue both clamp.
    if (value == value_)
        return;
    value_ = value;
    Invalidate();
    if (manager_)
        manager_->SendNotify(this, "movevaluechanged");
}

void CSliderUI::SetDragValue(int value) {
    // Ignored unless a drag is in progress.
    if (!dragging_)
        return;
    DragTo(std::clamp(value, min_, max_));
}

void CSliderUI::DoEvent(TEventUI& event) {
    if (!IsEffectivelyEnabled()) {
        // Disabling mid-drag ends the drag without a "valuechanged".
        dragging_ = false;
        return;
    }
    int coord = horizontal_ ? event.ptMouse.x : event.ptMouse.y;
    switch (event.type) {
        case UIEvent::ButtonDown:
        case UIEvent::DblClick:
            dragging_ = true;
            lastDragPoint_ = event.ptMouse;
            // A press on the thumb starts a drag without moving it; a press elsewhere jumps to
            // that point.
            if (!GetThumbRect().Contains(event.ptMouse))
                DragTo(ValueAt(coord));
            return;
        case UIEvent::MouseMove:
            // Moves that repeat the last point are ignored.
            if (dragging_ && !(event.ptMouse == lastDragPoint_)) {
                lastDragPoint_ = event.ptMouse;
                DragTo(ValueAt(coord));
            }
            return;
        case UIEvent::ButtonUp:
            if (dragging_) {
                dragging_ = false;
                // The value is recomputed only if the pointer moved after the last recorded point,
                // so a value from SetDragValue survives a release at the same place.
                // "valuechanged" is sent on every release, even one that changed nothing.
                if (!(event.ptMouse == lastDragPoint_))
                    value_ = ValueAt(coord);
                Invalidate();
                if (manager_)
                    manager_->SendNotify(this, "valuechanged");
            }
            return;
        default:
            CProgressUI::DoEvent(event);
    }
}

void CSliderUI::DoPaint(Painter& painter, const Rect& clip) {
    CProgressUI::DoPaint(painter, clip);
    // The thumb is drawn over the progress without a clip check and falls back to a white ellipse
    // when no image is set.
    Rect thumb = GetThumbRect();
    if (!thumbImage_.empty())
        painter.DrawImage(thumb, thumbImage_);
    else
        painter.FillEllipse(thumb, 0xFFFFFFFF);
}

}  // namespace dravik::ui
