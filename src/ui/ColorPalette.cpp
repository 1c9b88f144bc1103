/*
 * Converts between HSV and opaque 0xFFRRGGBB colours and runs the colour palette control. The
 * control keeps color_ in step with hue_, sat_ and val_: SetSelectColor derives the HSV fields
 * from a colour, while PickAt turns pointer positions into HSV and UpdateColor rebuilds color_
 * from them. A press records the part being dragged in drag_, moves keep picking, and the release
 * notifies. FieldRect and BarRect serve both hit testing and painting, so the markers sit where
 * picks land.
 */
#include "ui/ColorPalette.h"

#include <algorithm>
#include <cmath>

#include "ui/PaintManager.h"
#include "ui/Painter.h"

namespace dravik::ui {

// The hue is clamped below at 0 and wrapped at 360, so h / 60 falls in sectors 0 to 5 and the
// default case is sector 5. Example: h=120, s=1, v=1 gives c=1, x=0, m=0 and sector 2, so g=1 and
// the result is 0xFF00FF00.
Color HsvToColor(double h, double s, double v) {
    h = std::fmod(std::max(h, 0.0), 360.0);
    s = std::clamp(s, 0.0, 1.0);
    v = std::clamp(v, 0.0, 1.0);
    const double c = v * s;
    const double x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1));
    const double m = v - c;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h / 60.0)) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    auto byte = [&](double f) { return static_cast<uint32_t>(std::lround((f + m) * 255.0)); };
    return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Alpha is ignored. A grey (d == 0) gets hue 0, and adding 6 before fmod keeps the red-max hue
// non-negative. Example: 0xFF00FF00 has mx = g = 1 and d = 1, so h = 120, s = 1, v = 1.
void ColorToHsv(Color c, double& h, double& s, double& v) {
    const double r = ((c >> 16) & 0xFF) / 255.0, g = ((c >> 8) & 0xFF) / 255.0,
                 b = (c & 0xFF) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    v = mx;
    s = mx > 0 ? d / mx : 0;
    if (d <= 0)
        h = 0;
    else if (mx == r)
        h = 60.0 * std::fmod((g - b) / d + 6.0, 6.0);
    else if (mx == g)
        h = 60.0 * ((b - r) / d + 2.0);
    else
        h = 60.0 * ((r - g) / d + 4.0);
}

void* CColorPaletteUI::GetInterface(const std::string& name) {
    if (name == "ColorPalette")
        return this;
    return CControlUI::GetInterface(name);
}

void CColorPaletteUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "barwidth")
        barWidth_ = std::max(ParseInt(value), 4);
    else if (name == "color")
        SetSelectColor(ParseColor(value));
    else
        CControlUI::SetAttribute(name, value);
}

void CColorPaletteUI::SetSelectColor(Color c) {
    // The alpha is forced opaque and HSV is recomputed from the colour, so setting a grey drops
    // any earlier hue.
    color_ = 0xFF000000u | (c & 0xFFFFFF);
    ColorToHsv(color_, hue_, sat_, val_);
    Invalidate();
}

void CColorPaletteUI::SetColorByUser(Color c) {
    SetSelectColor(c);
    if (manager_)
        manager_->SendNotify(this, "colorchanged");
}

Rect CColorPaletteUI::BarRect() const {
    // The bar is the rightmost scaled barWidth_ pixels and is never wider than the control;
    // FieldRect gives the field the rest, less a scaled 8-pixel gap, down to zero width.
    const int bw = manager_ ? manager_->Scale(barWidth_) : barWidth_;
    return {std::max(pos_.right - bw, pos_.left), pos_.top, pos_.right, pos_.bottom};
}

Rect CColorPaletteUI::FieldRect() const {
    const int bw = manager_ ? manager_->Scale(barWidth_) : barWidth_;
    const int gap = manager_ ? manager_->Scale(8) : 8;
    return {pos_.left, pos_.top, std::max(pos_.right - bw - gap, pos_.left), pos_.bottom};
}

void CColorPaletteUI::UpdateColor() {
    color_ = HsvToColor(hue_, sat_, val_);
    Invalidate();
}

void CColorPaletteUI::PickAt(Point pt) {
    // Positions are clamped to the part, so dragging outside keeps picking edge values. Across the
    // field the hue reaches 360*w/(w+1) at the right edge and never wraps to 360: a 101-pixel
    // field gives w=100 and about 356.4. The top edge is full saturation or value, the bottom edge
    // zero.
    if (drag_ == Drag::Field) {
        const Rect f = FieldRect();
        const int w = std::max(f.Width() - 1, 1), h = std::max(f.Height() - 1, 1);
        hue_ = 360.0 * std::clamp(pt.x - f.left, 0, w) / (w + 1);
        sat_ = 1.0 - static_cast<double>(std::clamp(pt.y - f.top, 0, h)) / h;
        if (val_ <= 0.0)
            val_ = 1.0;  // a picked hue on a black colour would stay black
    } else if (drag_ == Drag::Bar) {
        const Rect b = BarRect();
        const int h = std::max(b.Height() - 1, 1);
        val_ = 1.0 - static_cast<double>(std::clamp(pt.y - b.top, 0, h)) / h;
    }
    UpdateColor();
}

void CColorPaletteUI::DoEvent(TEventUI& event) {
    // A disabled control cancels any drag and ignores events. Presses outside both parts are
    // swallowed too. Moves update the colour without notifying, and only the release sends
    // colorchanged, once per drag.
    if (!IsEffectivelyEnabled()) {
        drag_ = Drag::None;
        return;
    }
    switch (event.type) {
        case UIEvent::ButtonDown:
        case UIEvent::DblClick:
            if (FieldRect().Contains(event.ptMouse))
                drag_ = Drag::Field;
            else if (BarRect().Contains(event.ptMouse))
                drag_ = Drag::Bar;
            else
                return;
            PickAt(event.ptMouse);
            return;
        case UIEvent::MouseMove:
            if (drag_ != Drag::None)
                PickAt(event.ptMouse);
            return;
        case UIEvent::ButtonUp:
            if (drag_ != Drag::None) {
                PickAt(event.ptMouse);
                drag_ = Drag::None;
                if (manager_)
                    manager_->SendNotify(this, "colorchanged");
            }
            return;
        default:
            CControlUI::DoEvent(event);
    }
}

void CColorPaletteUI::DoPaint(Painter& painter, const Rect& clip) {
    (void)clip;
    PaintBackground(painter);
    const Rect f = FieldRect();
    const int w = std::max(f.Width(), 1);
    // The field is drawn as hue strips step pixels wide, each fading from the full hue at the top
    // to white at the bottom, matching PickAt's saturation mapping.
    const int step = manager_ ? std::max(manager_->Scale(2), 1) : 2;
    for (int x = f.left; x < f.right; x += step) {
        const double h = 360.0 * (x - f.left) / w;
        painter.FillGradient({x, f.top, std::min(x + step, f.right), f.bottom},
                             HsvToColor(h, 1.0, 1.0), 0xFFFFFFFF);
    }
    const Rect b = BarRect();
    painter.FillGradient(b, HsvToColor(hue_, sat_, 1.0), 0xFF000000);
    // Markers: a ring at the picked hue/saturation, a line at the picked brightness.
    const int r = manager_ ? manager_->Scale(5) : 5;
    // The markers invert PickAt's mappings, so the ring and the line sit at the picked hue,
    // saturation and value.
    const int mx = f.left + static_cast<int>(hue_ / 360.0 * w);
    const int my = f.top + static_cast<int>((1.0 - sat_) * std::max(f.Height() - 1, 1));
    painter.DrawBorder({mx - r, my - r, mx + r, my + r}, 0xFFFFFFFF, 2, r, r);
    const int by = b.top + static_cast<int>((1.0 - val_) * std::max(b.Height() - 1, 1));
    painter.FillRect({b.left - 2, by - 1, b.right + 2, by + 2}, 0xFFFFFFFF);
    if (!IsEffectivelyEnabled())
        painter.FillRect(pos_, 0xB022252B);  // dimmed, as disabled controls are
    PaintBorder(painter);
}

}  // namespace dravik::ui
