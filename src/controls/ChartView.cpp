/*
 * Draws a chart control in one of three views chosen by the "view" attribute: a pie, a histogram
 * of columns, or a path of points. Named items feed the pie and histogram, path points feed the
 * path view, and each change invalidates the control. The Get* helpers compute rectangles, angles
 * and pixels afresh from pos_ and the base line at every paint, and the DoPaint* methods draw what
 * they return. Item colours repeat through an eight-entry palette by index.
 */
#include "controls/ChartView.h"

#include <algorithm>
#include <cmath>

#include "ui/PaintManager.h"
#include "ui/Painter.h"

namespace dravik {

// The base class sees every attribute first. A "view" value other than the three listed leaves
// view_ unchanged.
void CChartViewUI::SetAttribute(const std::string& name, const std::string& value) {
    CControlUI::SetAttribute(name, value);
    if (name == "view") {
        if (value == "pie")
            view_ = 0;
        else if (value == "histpgram")
            view_ = 1;
        else if (value == "path")
            view_ = 2;
    } else if (name == "shadowimage") {
        shadowImage_ = value;
    } else if (name == "shadowimageheight") {
        shadowImageHeight_ = ui::ParseInt(value);
    } else if (name == "pillarimage") {
        pillarImage_ = value;
    } else if (name == "pillarimagewidth") {
        pillarImageWidth_ = ui::ParseInt(value);
    } else if (name == "showhtml") {
        showHtml_ = value == "true";
    } else if (name == "showtext") {
        showText_ = value == "true";
    } else if (name == "font") {
        fontIndex_ = ui::ParseInt(value);
    }
}

// A negative value is stored as 0, so it cannot reduce the pie total or give a column a negative
// height.
void CChartViewUI::AddItem(const std::string& name, double value) {
    items_.emplace_back(name, std::max(0.0, value));
    Invalidate();
}

void CChartViewUI::RemoveAllItems() {
    items_.clear();
    Invalidate();
}

// Colours repeat every eight items: item 9 gets palette entry 1.
uint32_t CChartViewUI::ItemColor(size_t i) {
    static const uint32_t palette[] = {0xFF3D7BD9, 0xFFE8833A, 0xFF4CAF50, 0xFFD9434B,
                                       0xFF8E6BC8, 0xFF2BB3B3, 0xFFC9B037, 0xFF7A7A7A};
    return palette[i % (sizeof palette / sizeof palette[0])];
}

// The pie is the largest square fitting the area above the base line, centred; a negative height
// gives side 0.
ui::Rect CChartViewUI::GetPieRect() const {
    int w = pos_.Width(), h = BaseLine() - pos_.top;
    int side = std::max(0, std::min(w, h));
    int left = pos_.left + (w - side) / 2, top = pos_.top + (h - side) / 2;
    return {left, top, left + side, top + side};
}

// Angles are in degrees, starting at −90. Values 1 and 3 give slices (−90, 90) and (0, 270). With
// a total of 0 every sweep is 0 and nothing is filled.
std::vector<CChartViewUI::Slice> CChartViewUI::GetSlices() const {
    double total = 0;
    for (const auto& item : items_)
        total += item.second;
    std::vector<Slice> slices;
    double start = -90;
    for (const auto& item : items_) {
        double sweep = total > 0 ? item.second / total * 360.0 : 0;
        slices.push_back({start, sweep});
        start += sweep;
    }
    return slices;
}

ui::Rect CChartViewUI::GetShadowRect() const {
    int base = BaseLine();
    return {pos_.left, base - shadowImageHeight_, pos_.right, base};
}

// Example: width 300, values 2, 4, 1, room 100, no pillar width → slot 100, width 50, heights 50,
// 100, 25, lefts at +25, +125, +225. Room excludes the text strip when names are shown; integer
// division leaves any remainder of the width unused at the right.
std::vector<ui::Rect> CChartViewUI::GetColumns() const {
    std::vector<ui::Rect> columns;
    if (items_.empty())
        return columns;
    double largest = 0;
    for (const auto& item : items_)
        largest = std::max(largest, item.second);
    int base = BaseLine();
    int room = std::max(0, base - pos_.top - (showText_ ? kTextStrip : 0));
    int slot = pos_.Width() / static_cast<int>(items_.size());
    int width = pillarImageWidth_ > 0 ? std::min(pillarImageWidth_, slot) : std::max(1, slot / 2);
    for (size_t i = 0; i < items_.size(); ++i) {
        int left = pos_.left + slot * static_cast<int>(i) + (slot - width) / 2;
        int height = largest > 0 ? static_cast<int>(items_[i].second / largest * room) : 0;
        columns.push_back({left, base - height, left + width, base});
    }
    return columns;
}

// Nothing is drawn outside the clip. Any view_ other than 0 or 1 draws the path.
void CChartViewUI::DoPaint(ui::Painter& painter, const ui::Rect& clip) {
    if (pos_.Intersect(clip).Empty())
        return;
    CControlUI::DoPaint(painter, clip);
    if (view_ == 0)
        DoPaintPie(painter);
    else if (view_ == 1)
        DoPaintHistogram(painter);
    else
        DoPaintPath(painter);
}

// A highlight index outside the points becomes −1, meaning no highlight.
void CChartViewUI::SetPath(std::vector<std::pair<double, double>> points, int highlight) {
    path_ = std::move(points);
    highlight_ = highlight >= 0 && static_cast<size_t>(highlight) < path_.size() ? highlight : -1;
    Invalidate();
}

// One scale serves both axes, so the shape keeps its proportions. An axis with zero span offers
// 1e9, letting the other axis decide, and when all points coincide the scale is 1 and they sit at
// the centre. Example: (0,0) and (10,5) in a 200×100 area give scale min(20, 20) = 20, pixels at
// the area's top-left and bottom-right corners. Larger y lands lower on screen.
std::vector<ui::Point> CChartViewUI::GetPathPixels() const {
    std::vector<ui::Point> pixels;
    if (path_.empty())
        return pixels;
    // A margin keeps the marks of the outermost points inside the control.
    const int margin = manager_ ? manager_->Scale(kPathMargin) : kPathMargin;
    const ui::Rect area{pos_.left + margin, pos_.top + margin, pos_.right - margin,
                        pos_.bottom - margin};
    double minX = path_[0].first, maxX = minX, minY = path_[0].second, maxY = minY;
    for (const auto& [x, y] : path_) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const double spanX = maxX - minX, spanY = maxY - minY;
    double scale = 1;
    if (spanX > 0 || spanY > 0)
        scale = std::min(spanX > 0 ? area.Width() / spanX : 1e9,
                         spanY > 0 ? area.Height() / spanY : 1e9);
    // Centred in the area.
    const double left = area.left + (area.Width() - spanX * scale) / 2;
    const double top = area.top + (area.Height() - spanY * scale) / 2;
    for (const auto& [x, y] : path_)
        pixels.push_back({static_cast<int>(std::lround(left + (x - minX) * scale)),
                          static_cast<int>(std::lround(top + (y - minY) * scale))});
    return pixels;
}

// Lines are drawn first and the dots over them; the highlighted point gets a doubled radius and
// the accent colour.
void CChartViewUI::DoPaintPath(ui::Painter& painter) {
    constexpr uint32_t kLine = 0xFF5B616C, kPoint = 0xFFB0B4BA, kAccent = 0xFF3D7BD9;
    const std::vector<ui::Point> pixels = GetPathPixels();
    const int dot = manager_ ? manager_->Scale(3) : 3;
    for (size_t i = 1; i < pixels.size(); ++i)
        painter.DrawLine(pixels[i - 1], pixels[i], kLine, 2);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const int r = static_cast<int>(i) == highlight_ ? dot * 2 : dot;
        painter.FillEllipse({pixels[i].x - r, pixels[i].y - r, pixels[i].x + r, pixels[i].y + r},
                            static_cast<int>(i) == highlight_ ? kAccent : kPoint);
    }
}

// Names are drawn only when showText_ is set and a manager exists; a missing font index falls back
// to the default font.
void CChartViewUI::PaintNames(ui::Painter& painter, const std::vector<ui::Rect>& cells) {
    if (!showText_ || !manager_)
        return;
    const ui::FontInfo* font = manager_->GetFont(fontIndex_);
    for (size_t i = 0; i < items_.size() && i < cells.size(); ++i)
        painter.DrawText(cells[i], items_[i].first, ItemColor(i),
                         font ? *font : manager_->GetDefaultFont(),
                         ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE | ui::DT_END_ELLIPSIS);
}

// The legend's cell edges come from width × i / n, so the cells cover the full width without gaps:
// width 100 with three items gives 0–33, 33–66, 66–100.
void CChartViewUI::DoPaintPie(ui::Painter& painter) {
    ui::Rect pie = GetPieRect();
    auto slices = GetSlices();
    for (size_t i = 0; i < slices.size(); ++i)
        if (slices[i].sweepDeg > 0)
            painter.FillPie(pie, slices[i].startDeg, slices[i].sweepDeg, ItemColor(i));
    // A legend: one cell of the text strip per item.
    std::vector<ui::Rect> cells;
    int n = static_cast<int>(items_.size());
    for (int i = 0; i < n; ++i) {
        int l = pos_.left + pos_.Width() * i / n, r = pos_.left + pos_.Width() * (i + 1) / n;
        cells.push_back({l, BaseLine(), r, pos_.bottom});
    }
    PaintNames(painter, cells);
}

// Each cell uses the same slot arithmetic as GetColumns, so a name sits under its column. An empty
// column gets no fill but still gets its name cell. Where the pillar image fails to draw, the
// column is filled with its palette colour.
void CChartViewUI::DoPaintHistogram(ui::Painter& painter) {
    if (!shadowImage_.empty() && !painter.DrawImage(GetShadowRect(), shadowImage_))
        shadowImage_.clear();  // not tried again
    auto columns = GetColumns();
    std::vector<ui::Rect> cells;
    for (size_t i = 0; i < columns.size(); ++i) {
        const ui::Rect& c = columns[i];
        if (!c.Empty()) {
            if (pillarImage_.empty() || !painter.DrawImage(c, pillarImage_))
                painter.FillRect(c, ItemColor(i));
        }
        int slot = items_.empty() ? 0 : pos_.Width() / static_cast<int>(items_.size());
        int l = pos_.left + slot * static_cast<int>(i);
        cells.push_back({l, BaseLine(), l + slot, pos_.bottom});
    }
    PaintNames(painter, cells);
}

}  // namespace dravik
