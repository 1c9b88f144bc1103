#pragma once
// CChartViewUI: a pie ("view" = "pie") or column ("view" = "histpgram") chart of named values,
// or a path ("view" = "path") through points.
// Pie slices start at the top and run clockwise in proportion to the positive values; columns
// stand on a common base line, scaled to the largest value. With "showtext" the names are written
// in a 25-pixel strip along the bottom. The column view lays its shadow image across the control
// just above that strip; a shadow image that cannot be drawn is dropped. The path view scales its
// points (x to the right, y downward) with one scale for both axes to fit inside the control's
// padding, joins them with lines and marks each point; one point can be highlighted.
#include <string>
#include <utility>
#include <vector>

#include "ui/Control.h"

namespace dravik {

class CChartViewUI : public ui::CControlUI {
  public:
    static constexpr int kTextStrip = 25;
    static constexpr int kPathMargin = 12;

    struct Slice {
        double startDeg = 0;
        double sweepDeg = 0;
    };

    void SetAttribute(const std::string& name, const std::string& value) override;
    void DoPaint(ui::Painter& painter, const ui::Rect& clip) override;
    virtual void DoPaintPie(ui::Painter& painter);
    virtual void DoPaintHistogram(ui::Painter& painter);
    virtual void DoPaintPath(ui::Painter& painter);

    // Path view: the points and the index of the highlighted one (-1 for none).
    void SetPath(std::vector<std::pair<double, double>> points, int highlight);
    const std::vector<std::pair<double, double>>& GetPath() const { return path_; }
    int GetPathHighlight() const { return highlight_; }
    // Where each point of the path is drawn for the current position.
    std::vector<ui::Point> GetPathPixels() const;

    // Items keep their order; negative values count as 0.
    void AddItem(const std::string& name, double value);
    void RemoveAllItems();
    const std::vector<std::pair<std::string, double>>& GetItems() const { return items_; }

    int GetView() const { return view_; }
    const std::string& GetShadowImage() const { return shadowImage_; }
    int GetShadowImageHeight() const { return shadowImageHeight_; }
    const std::string& GetPillarImage() const { return pillarImage_; }
    int GetPillarImageWidth() const { return pillarImageWidth_; }
    bool IsShowHtml() const { return showHtml_; }
    bool IsShowText() const { return showText_; }
    int GetFontIndex() const { return fontIndex_; }

    // Geometry for the current position.
    ui::Rect GetPieRect() const;
    std::vector<Slice> GetSlices() const;  // one per item
    ui::Rect GetShadowRect() const;
    std::vector<ui::Rect> GetColumns() const;  // one per item
    // The colour of item i.
    static uint32_t ItemColor(size_t i);

  private:
    int BaseLine() const { return pos_.bottom - (showText_ ? kTextStrip : 0); }
    void PaintNames(ui::Painter& painter, const std::vector<ui::Rect>& cells);

    std::vector<std::pair<std::string, double>> items_;
    int view_ = 0;
    std::string shadowImage_;
    int shadowImageHeight_ = 0;
    std::string pillarImage_;
    int pillarImageWidth_ = 0;
    bool showHtml_ = false;
    bool showText_ = true;
    int fontIndex_ = -1;
    std::vector<std::pair<double, double>> path_;
    int highlight_ = -1;
};

}  // namespace dravik
