/*
 * Extends a button with a coloured light overlay and a key-set badge, both drawn over the base
 * status image, and turns a double click into a "dbclick" notification. The setters store state
 * from attributes or callers and repaint only when a value actually changes.
 */
#include "controls/DeviceKeyButton.h"

#include <strings.h>

#include <algorithm>

#include "ui/PaintManager.h"
#include "ui/Painter.h"

namespace dravik {

// Moves the bytes of lightColor into an ARGB word, with level (clamped to 0..255) as alpha; the
// top byte of lightColor is dropped. For 0x00112233 and level 300: r=0x33, b=0x22, g=0x11, a=255,
// giving 0xFF331122.
uint32_t CDeviceKeyButtonUI::OverlayArgb(uint32_t lightColor, int32_t level) {
    uint32_t r = lightColor & 0xFF;
    uint32_t b = (lightColor >> 8) & 0xFF;
    uint32_t g = (lightColor >> 16) & 0xFF;
    uint32_t a = static_cast<uint32_t>(std::clamp(level, 0, 255));
    return a << 24 | r << 16 | g << 8 | b;
}

void* CDeviceKeyButtonUI::GetInterface(const std::string& name) {
    return name == "DeviceKeyButton" ? this : CButtonUI::GetInterface(name);
}

void CDeviceKeyButtonUI::DoEvent(ui::TEventUI& event) {
    // A double click inside an enabled control is handled here and not passed on to the base
    // button; any other event goes to the base.
    if (event.type == ui::UIEvent::DblClick && IsEffectivelyEnabled() &&
        pos_.Contains(event.ptMouse)) {
        // The paint manager holds the capture for the control that got the press.
        pushed_ = true;
        if (manager_)
            manager_->SendNotify(this, "dbclick");
        Invalidate();
        return;
    }
    CButtonUI::DoEvent(event);
}

void CDeviceKeyButtonUI::SetAttribute(const std::string& name, const std::string& value) {
    if (strcasecmp(name.c_str(), "lightimage") == 0) {
        lightImage_ = value;
        Invalidate();
    } else if (strcasecmp(name.c_str(), "keysetimage") == 0) {
        keySetImage_ = value;
        Invalidate();
    } else if (strcasecmp(name.c_str(), "gmnametextcolor") == 0) {
        // Accepted for the skin's sake; the name text has no colour of its own.
    } else {
        CButtonUI::SetAttribute(name, value);
    }
}

void CDeviceKeyButtonUI::SetLightColor(uint32_t color, int32_t level, bool shown) {
    if (color == lightColor_ && level == lightLevel_ && shown == lightShown_)
        return;
    lightColor_ = color;
    lightLevel_ = level;
    lightShown_ = shown;
    // The light is drawn inside the button (clipped to it): only its own rectangle repaints.
    if (manager_ && IsVisible())
        manager_->Invalidate(pos_);
}

void CDeviceKeyButtonUI::SetKeySetImageHidden(int32_t hidden) {
    if (hidden == keySetImageHidden_)
        return;
    keySetImageHidden_ = hidden;
    Invalidate();
}

void CDeviceKeyButtonUI::SetMarqueeSelected(int32_t selected) {
    if (selected != marqueeSelected_)
        marqueeSelected_ = selected;
}

// The base image is drawn first, so the tinted light and then the badge lie on top of it; with an
// empty rectangle or nothing to add, no clip is pushed.
void CDeviceKeyButtonUI::PaintStatusImage(ui::Painter& painter) {
    CButtonUI::PaintStatusImage(painter);
    bool light = lightShown_ && !lightImage_.empty();
    bool badge = !keySetImageHidden_ && !keySetImage_.empty();
    if (pos_.Empty() || (!light && !badge))
        return;
    painter.PushClip(pos_);
    if (light)
        painter.DrawImageTinted(pos_, lightImage_, OverlayArgb(lightColor_, lightLevel_));
    if (badge)
        painter.DrawImage(pos_, keySetImage_);
    painter.PopClip();
}

}  // namespace dravik
