// SVG skin images: drawn sharp at the window's DPI, rasterised once per size, and a missing or
// broken file traced once and drawn as nothing.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "TestCanvas.h"
#include "platform/Trace.h"
#include "support/TempDir.h"
#include "ui/CairoPainter.h"
#include "ui/SkinImage.h"

using namespace dravik;
using namespace dravik::ui;
using dravik::test::TestCanvas;

namespace {

// A 20x20 picture (96-DPI units) with a 1-unit black line at x = 10..11.
const char* kLineSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20">
  <rect x="10" y="0" width="1" height="20" fill="#000"/></svg>)";

class SvgImage : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearSkinImageCache();
        Write("line.svg", kLineSvg);
    }
    void TearDown() override { ClearSkinImageCache(); }
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    std::string File(const std::string& name) { return (dir / name).string(); }
    test::TempDir dir;
};

}  // namespace

TEST_F(SvgImage, AOneUnitLineIsOneDevicePixelAt96AndOneAndAHalfAt144) {
    const struct {
        double scale;
        std::string image;
        Rect rc;
        double width;  // device pixels
        int firstColumn;
    } cases[] = {
        {1.0, "file='" + File("line.svg") + "'", {0, 0, 20, 20}, 1.0, 10},
        {1.5, "file='" + File("line.svg") + "'", {0, 0, 30, 30}, 1.5, 15},
        // A source rectangle is in 96-DPI units whatever the DPI: the right half of the picture
        // starts with the line, drawn at the dest (also in units) scaled to the window.
        {1.5,
         "file='" + File("line.svg") + "' source='10,0,20,20' dest='2,0,12,20'",
         {0, 0, 40, 40},
         1.5,
         3},
        {1.0,
         "file='" + File("line.svg") + "' source='10,0,20,20' dest='2,0,12,20'",
         {0, 0, 40, 40},
         1.0,
         2},
    };
    for (const auto& c : cases) {
        TestCanvas canvas(40, 40);
        CairoPainter painter(canvas.Cr(), c.scale);
        ASSERT_TRUE(painter.DrawImage(c.rc, c.image)) << c.image;
        EXPECT_NEAR(canvas.RowInk(5), c.width, 0.1) << c.image << " at " << c.scale;
        // The line's first column is fully covered: the raster is made at the device size, not
        // a 96-DPI bitmap blown up (which would smear it over three columns).
        EXPECT_NEAR(canvas.Darkness(c.firstColumn, 5), 1.0, 0.05) << c.image;
        EXPECT_NEAR(canvas.Darkness(c.firstColumn - 1, 5), 0.0, 0.05) << c.image;
    }
}

TEST_F(SvgImage, NineSliceCornersAreInUnitsAndGrowWithTheDpi) {
    // A frame picture with a 2-unit black border: sliced with 2-unit corners, the border stays
    // 2 units (3 device pixels at 144 DPI) however far the picture is stretched.
    Write("frame.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">
      <rect x="1" y="1" width="8" height="8" fill="none" stroke="#000" stroke-width="2"/></svg>)");
    TestCanvas canvas(100, 60);
    CairoPainter painter(canvas.Cr(), 1.5);
    ASSERT_TRUE(
        painter.DrawImage({0, 0, 90, 60}, "file='" + File("frame.svg") + "' corner='2,2,2,2'"));
    EXPECT_NEAR(canvas.RowInk(30), 6.0, 0.2);  // left and right border, 3 pixels each
    EXPECT_NEAR(canvas.Darkness(2, 30), 1.0, 0.05);
    EXPECT_NEAR(canvas.Darkness(3, 30), 0.0, 0.05);
}

TEST_F(SvgImage, ASecondPaintRendersNothingNew) {
    const std::string image = "file='" + File("line.svg") + "'";
    TestCanvas canvas(40, 40);
    CairoPainter at96(canvas.Cr(), 1.0), at144(canvas.Cr(), 1.5);
    size_t before = SvgRasterCount();
    ASSERT_TRUE(at96.DrawImage({0, 0, 20, 20}, image));
    EXPECT_EQ(SvgRasterCount(), before + 1);
    ASSERT_TRUE(at96.DrawImage({0, 0, 20, 20}, image));
    ASSERT_TRUE(at96.DrawImage({20, 20, 40, 40}, image));  // same size elsewhere
    EXPECT_EQ(SvgRasterCount(), before + 1);
    // Another size is another raster, and both stay cached.
    ASSERT_TRUE(at144.DrawImage({0, 0, 30, 30}, image));
    ASSERT_TRUE(at96.DrawImage({0, 0, 20, 20}, image));
    ASSERT_TRUE(at144.DrawImage({0, 0, 30, 30}, image));
    EXPECT_EQ(SvgRasterCount(), before + 2);
}

TEST_F(SvgImage, AMissingOrBrokenFileIsTracedOnceAndDrawnAsNothing) {
    Write("broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\"><rect");
    Write("empty.svg", "");
    for (const char* name : {"missing.svg", "broken.svg", "empty.svg"}) {
        platform::TraceCapture trace;
        TestCanvas canvas(40, 40);
        CairoPainter painter(canvas.Cr(), 1.5);
        const std::string image = "file='" + File(name) + "'";
        EXPECT_FALSE(painter.DrawImage({0, 0, 30, 30}, image)) << name;
        EXPECT_FALSE(painter.DrawImageTinted({0, 0, 30, 30}, image, 0xFF000000)) << name;
        EXPECT_FALSE(ImageFileSize(File(name))) << name;
        EXPECT_TRUE(canvas.Blank()) << name;
        EXPECT_EQ(trace.Count(File(name)), 1u) << name;
        auto failed = FailedSkinImages();
        EXPECT_NE(std::find(failed.begin(), failed.end(), File(name)), failed.end()) << name;
    }
}

TEST_F(SvgImage, PngStaysSupportedWithSourceInImagePixels) {
    // A 4x2 PNG whose right half is black, drawn from source pixels 2..4 at 144 DPI.
    cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 2);
    cairo_t* cr = cairo_create(png);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 2, 0, 2, 2);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(png, File("half.png").c_str());
    cairo_surface_destroy(png);
    TestCanvas canvas(40, 40);
    CairoPainter painter(canvas.Cr(), 1.5);
    ASSERT_TRUE(
        painter.DrawImage({0, 0, 20, 20}, "file='" + File("half.png") + "' source='2,0,4,2'"));
    EXPECT_NEAR(canvas.RowInk(10), 20.0, 0.5);
    EXPECT_EQ(ImageFileSize(File("half.png"))->cx, 4);
}
