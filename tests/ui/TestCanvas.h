#pragma once
// A white cairo canvas for tests that look at what was drawn on real pixels.
#include <cairo.h>

#include <algorithm>
#include <cstdint>

#include "ui/Geometry.h"

namespace dravik::test {

class TestCanvas {
  public:
    TestCanvas(int w, int h) : s_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {
        cr_ = cairo_create(s_);
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
    }
    ~TestCanvas() {
        cairo_destroy(cr_);
        cairo_surface_destroy(s_);
    }
    TestCanvas(const TestCanvas&) = delete;
    TestCanvas& operator=(const TestCanvas&) = delete;

    cairo_t* Cr() { return cr_; }
    uint32_t Pixel(int x, int y) {
        cairo_surface_flush(s_);
        return *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s_) +
                                                  y * cairo_image_surface_get_stride(s_) + x * 4);
    }
    // 0 for white, 1 for black (the green channel of an opaque grey).
    double Darkness(int x, int y) { return 1.0 - ((Pixel(x, y) >> 8) & 0xFF) / 255.0; }
    // Summed darkness along row y: the drawn width of a vertical line in device pixels.
    double RowInk(int y) {
        double sum = 0;
        for (int x = 0; x < cairo_image_surface_get_width(s_); ++x)
            sum += Darkness(x, y);
        return sum;
    }
    bool Blank() {
        for (int y = 0; y < cairo_image_surface_get_height(s_); ++y)
            if (RowInk(y) != 0)
                return false;
        return true;
    }
    // Bounding box of every pixel that is no longer white.
    ui::Rect Ink() {
        ui::Rect r{1 << 20, 1 << 20, -1, -1};
        for (int y = 0; y < cairo_image_surface_get_height(s_); ++y)
            for (int x = 0; x < cairo_image_surface_get_width(s_); ++x)
                if (Pixel(x, y) != 0xFFFFFFFFu)
                    r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
                         std::max(r.bottom, y + 1)};
        return r;
    }

  private:
    cairo_surface_t* s_;
    cairo_t* cr_;
};

}  // namespace dravik::test
