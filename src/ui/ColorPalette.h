#pragma once
// CColorPaletteUI: a colour picker drawn as a hue/saturation field (hue across, saturation
// down) with a brightness bar on its right. A press or drag picks a colour; releasing the
// pointer sends "colorchanged". Setting the colour from code never notifies.
#include <string>

#include "ui/Control.h"

namespace dravik::ui {

class CColorPaletteUI : public CControlUI {
  public:
    std::string GetClass() const override { return "ColorPaletteUI"; }
    void* GetInterface(const std::string& name) override;
    void SetAttribute(const std::string& name, const std::string& value) override;
    void DoEvent(TEventUI& event) override;
    void DoPaint(Painter& painter, const Rect& clip) override;

    // The selected colour, always opaque (0xFFRRGGBB).
    Color GetSelectColor() const { return color_; }
    void SetSelectColor(Color c);
    // Picks a colour as the user would: sets it and sends "colorchanged".
    void SetColorByUser(Color c);

    // Parts of the control in window pixels (the field and the bar), for drawing and tests.
    Rect FieldRect() const;
    Rect BarRect() const;

  private:
    void PickAt(Point pt);
    void UpdateColor();

    double hue_ = 0, sat_ = 0, val_ = 0;  // hue 0..360, saturation and value 0..1
    Color color_ = 0xFF000000;
    enum class Drag { None, Field, Bar } drag_ = Drag::None;
    int barWidth_ = 20;  // unscaled
};

// HSV (hue 0..360, saturation and value 0..1) to an opaque colour and back.
Color HsvToColor(double h, double s, double v);
void ColorToHsv(Color c, double& h, double& s, double& v);

}  // namespace dravik::ui
