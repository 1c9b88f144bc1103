// Draws the main window's background images of the skin frame (data/skin/skin/*.png) and the
// default background (data/skin/common/background.png) with cairo. Run from the repository root:
//   g++ -O2 -std=c++20 tools/draw_backgrounds.cpp $(pkg-config --cflags --libs cairo) \
//       -o /tmp/draw_backgrounds && /tmp/draw_backgrounds data/skin
// The pictures are dark on purpose: the device pages are drawn over them.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

namespace {

// Every image is 1000 by 640 pixels, and all the scenes below draw in these coordinates.
constexpr int kW = 1000, kH = 640;

// Splits a packed 0xRRGGBB value into cairo's 0 to 1 channels; for example 0x3DDC97 gives red
// 61/255, about 0.24.
void Rgb(cairo_t* cr, unsigned rgb, double a = 1.0) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                          (rgb & 0xFF) / 255.0, a);
}

// Paints the whole surface with a gradient running from top at y 0 to bottom at y kH.
void VerticalGradient(cairo_t* cr, unsigned top, unsigned bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kH);
    auto stop = [&](double at, unsigned c) {
        cairo_pattern_add_color_stop_rgb(p, at, ((c >> 16) & 0xFF) / 255.0,
                                         ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
    };
    stop(0, top);
    stop(1, bottom);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

// Radial light at (x, y): full alpha a at the centre, 35% of a at half the radius, transparent at
// r, painted over the whole surface.
void Glow(cairo_t* cr, double x, double y, double r, unsigned rgb, double a) {
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
    const double R = ((rgb >> 16) & 0xFF) / 255.0, G = ((rgb >> 8) & 0xFF) / 255.0,
                 B = (rgb & 0xFF) / 255.0;
    cairo_pattern_add_color_stop_rgba(p, 0, R, G, B, a);
    cairo_pattern_add_color_stop_rgba(p, 0.5, R, G, B, a * 0.35);
    cairo_pattern_add_color_stop_rgba(p, 1, R, G, B, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

// Draws 14 wavy strokes spaced width/14 apart from y down, each sampled every 10 px from x -20 to
// kW+20 so the ends fall off the canvas.
void Ribbon(cairo_t* cr, double y, double amp, double phase, double width, unsigned rgb, double a) {
    for (int layer = 0; layer < 14; ++layer) {
        const double off = layer * width / 14.0;
        cairo_move_to(cr, -20, y + off);
        for (int x = -20; x <= kW + 20; x += 10)
            cairo_line_to(cr, x,
                          y + off + amp * std::sin(x / 160.0 + phase + layer * 0.05) +
                              amp * 0.4 * std::sin(x / 57.0 + phase * 2));
        cairo_set_line_width(cr, 4.5);
        // Alpha peaks at the middle layer: layer 7 gets a, layer 0 gets a/8 and layer 13 gets a/4.
        Rgb(cr, rgb, a * (1.0 - std::abs(layer - 7) / 8.0));
        cairo_stroke(cr);
    }
}

// A fixed seed gives the same stars on every run with the same standard library.
void Stars(cairo_t* cr, int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> x(0, kW), y(0, kH), s(0.4, 1.4), a(0.2, 0.9);
    for (int i = 0; i < count; ++i) {
        cairo_arc(cr, x(rng), y(rng), s(rng), 0, 2 * M_PI);
        Rgb(cr, 0xFFFFFF, a(rng));
        cairo_fill(cr);
    }
}

// Layers are drawn back to front: sky gradient, stars, three ribbons, then a glow centred on the
// bottom edge.
void Aurora(cairo_t* cr) {
    VerticalGradient(cr, 0x0B1526, 0x101A20);
    Stars(cr, 160, 7);
    Ribbon(cr, 170, 40, 0.3, 150, 0x3DDC97, 0.40);
    Ribbon(cr, 250, 30, 1.7, 110, 0x2FA7C9, 0.32);
    Ribbon(cr, 120, 26, 3.1, 80, 0x8A6CE0, 0.24);
    Glow(cr, 500, 640, 520, 0x0D2E35, 0.8);
}

void Dusk(cairo_t* cr) {
    VerticalGradient(cr, 0x1A1233, 0x3A1E2E);
    Glow(cr, 700, 430, 360, 0xE0783A, 0.45);
    Glow(cr, 700, 430, 90, 0xF3B35E, 0.5);
    // Fills a closed shape from the bottom-left corner along a curve to the bottom-right;
    // subtracting |sin| makes the peaks rise upward from base.
    auto ridge = [&](double base, double amp, double f, double ph, unsigned rgb) {
        cairo_move_to(cr, 0, kH);
        for (int x = 0; x <= kW; x += 8)
            cairo_line_to(cr, x,
                          base - amp * std::fabs(std::sin(x / f + ph)) -
                              amp * 0.35 * std::sin(x / (f * 0.37) + ph * 3));
        cairo_line_to(cr, kW, kH);
        cairo_close_path(cr);
        Rgb(cr, rgb);
        cairo_fill(cr);
    };
    // Farther, higher ridges are drawn first so the lower and darker ones cover them.
    ridge(470, 90, 210, 0.6, 0x2A1830);
    ridge(530, 70, 150, 2.1, 0x1E1226);
    ridge(600, 50, 110, 4.0, 0x140C1A);
}

void Carbon(cairo_t* cr) {
    Rgb(cr, 0x16181C);
    cairo_paint(cr);
    // 8 px cells with the gradient direction alternating like a checkerboard give a woven look.
    for (int y = 0; y < kH; y += 8)
        for (int x = 0; x < kW; x += 8) {
            const bool across = ((x / 8) + (y / 8)) % 2 == 0;
            cairo_pattern_t* p = across ? cairo_pattern_create_linear(x, y, x + 8, y)
                                        : cairo_pattern_create_linear(x, y, x, y + 8);
            cairo_pattern_add_color_stop_rgb(p, 0, 0.09, 0.10, 0.11);
            cairo_pattern_add_color_stop_rgb(p, 0.5, 0.16, 0.17, 0.19);
            cairo_pattern_add_color_stop_rgb(p, 1, 0.09, 0.10, 0.11);
            cairo_set_source(cr, p);
            // The 0.5 inset and 7 px size leave a thin gap between cells where the base colour
            // shows through.
            cairo_rectangle(cr, x + 0.5, y + 0.5, 7, 7);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
        }
    // A faint bluish band across the diagonal, transparent outside 0.25 to 0.65 of its length.
    cairo_pattern_t* sheen = cairo_pattern_create_linear(0, 0, kW, kH);
    cairo_pattern_add_color_stop_rgba(sheen, 0.25, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(sheen, 0.45, 0.45, 0.6, 0.85, 0.10);
    cairo_pattern_add_color_stop_rgba(sheen, 0.65, 1, 1, 1, 0);
    cairo_set_source(cr, sheen);
    cairo_paint(cr);
    cairo_pattern_destroy(sheen);
}

void Nebula(cairo_t* cr) {
    Rgb(cr, 0x0C0B16);
    cairo_paint(cr);
    Glow(cr, 300, 250, 380, 0x7B2F8F, 0.45);
    Glow(cr, 650, 380, 420, 0x1F4FA0, 0.45);
    Glow(cr, 820, 160, 220, 0xC0407A, 0.30);
    Glow(cr, 180, 520, 240, 0x2A8FA8, 0.25);
    Stars(cr, 420, 11);
}

void Circuit(cairo_t* cr) {
    VerticalGradient(cr, 0x0E1E22, 0x0A1416);
    std::mt19937 rng(5);
    // On a 20 px grid, columns 0 to 49 and rows 0 to 31 put start points at x 10 to 990 and y 10
    // to 630, inside the image.
    std::uniform_int_distribution<int> cell(0, 49), row(0, 31), len(3, 9), turn(0, 3);
    cairo_set_line_width(cr, 1.5);
    for (int i = 0; i < 90; ++i) {
        double x = cell(rng) * 20 + 10, y = row(rng) * 20 + 10;
        cairo_move_to(cr, x, y);
        for (int seg = 0; seg < 3; ++seg) {
            const int n = len(rng) * 20;
            // Cases 0 and the default step right, 1 steps down and 2 steps diagonally down-right,
            // so traces never go left or up.
            switch (turn(rng)) {
                case 0:
                    x += n;
                    break;
                case 1:
                    y += n;
                    break;
                case 2:
                    x += n * 0.7;
                    y += n * 0.7;
                    break;
                default:
                    x += n;
                    y -= n * 0.0;
                    break;
            }
            cairo_line_to(cr, x, y);
        }
        Rgb(cr, 0x2BB5A0, 0.22);
        cairo_stroke(cr);
        // A brighter dot marks the end of each trace.
        cairo_arc(cr, x, y, 3, 0, 2 * M_PI);
        Rgb(cr, 0x45E0C4, 0.45);
        cairo_fill(cr);
    }
    Glow(cr, 500, 320, 500, 0x12383A, 0.5);
}

void Ember(cairo_t* cr) {
    VerticalGradient(cr, 0x1A0F0E, 0x120B0B);
    std::mt19937 rng(3);
    // Streak starts begin 300 px left of the image because each streak slants 420 px right on its
    // way up.
    std::uniform_real_distribution<double> x(-300, kW), w(6, 40), a(0.05, 0.22);
    for (int i = 0; i < 40; ++i) {
        const double x0 = x(rng), width = w(rng);
        cairo_move_to(cr, x0, kH);
        cairo_line_to(cr, x0 + width, kH);
        cairo_line_to(cr, x0 + width + 420, 0);
        cairo_line_to(cr, x0 + 420, 0);
        cairo_close_path(cr);
        // Every third streak (i divisible by 3) is orange and the rest are red.
        Rgb(cr, i % 3 ? 0xD2452A : 0xF08A2C, a(rng));
        cairo_fill(cr);
    }
    Glow(cr, 820, 600, 420, 0xC23A1E, 0.35);
    // The sparks draw from the same generator after the streaks, so adding or removing streaks
    // changes every spark.
    std::uniform_real_distribution<double> px(0, kW), py(0, kH), pr(0.8, 2.2);
    for (int i = 0; i < 120; ++i) {
        cairo_arc(cr, px(rng), py(rng), pr(rng), 0, 2 * M_PI);
        // Tripling the streak alpha range makes the sparks range from 0.15 to 0.66.
        Rgb(cr, 0xFFB46A, a(rng) * 3);
        cairo_fill(cr);
    }
}

void Default(cairo_t* cr) {
    VerticalGradient(cr, 0x23262D, 0x1A1C21);
    Glow(cr, 820, 120, 520, 0x3D7BD9, 0.10);
    Glow(cr, 120, 600, 420, 0x3D7BD9, 0.06);
}

// RGB24 has no alpha, so each painter must cover the whole surface first; the context is destroyed
// before writing so all drawing is finished, and the result is printed and returned.
bool Draw(const std::string& file, const std::function<void(cairo_t*)>& paint) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
    cairo_t* cr = cairo_create(s);
    paint(cr);
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(s, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // The first argument is the skin folder; without one, the relative data/skin is used.
    const std::string skin = argc > 1 ? argv[1] : "data/skin";
    bool ok = Draw(skin + "/common/background.png", Default);
    // &= still runs every Draw after a failure, so each file is attempted, and the exit code is 1
    // if any failed.
    ok &= Draw(skin + "/skin/aurora.png", Aurora);
    ok &= Draw(skin + "/skin/dusk.png", Dusk);
    ok &= Draw(skin + "/skin/carbon.png", Carbon);
    ok &= Draw(skin + "/skin/nebula.png", Nebula);
    ok &= Draw(skin + "/skin/circuit.png", Circuit);
    ok &= Draw(skin + "/skin/ember.png", Ember);
    return ok ? 0 : 1;
}
