/*
 * Implements Painter on a cairo context, with Pango for text, plus free functions that measure
 * text, read image sizes, paint a control tree and render it to PNG. Each painter method draws
 * into cr_ and multiplies line widths, radii, corner sizes and font sizes by scale_, while
 * rectangles arrive already in window pixels. Image drawing parses the image string, fetches skin
 * pixels, and draws either one stretched part or nine slices, all through DrawPart. PaintTree
 * clears the clip to white and lets the root control paint; RenderToPng lays out first and runs
 * the same path on an offscreen surface.
 */
#include "ui/CairoPainter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "ui/ImageString.h"
#include "ui/PaintManager.h"
#include "ui/ResourceManager.h"
#include "ui/SkinImage.h"

namespace dravik::ui {
namespace {

void SetColor(cairo_t* cr, uint32_t argb) {
    // The colour is packed ARGB, with alpha in the top byte, then red, green and blue, each mapped
    // to 0..1: 0x80FF0000 is red at alpha 128/255.
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                          (argb & 0xFF) / 255.0, ((argb >> 24) & 0xFF) / 255.0);
}

// Draws the src part of img stretched over dst; with a tint, the part's alpha is used as a
// stencil for the tint colour instead of its own colours. Only the part is sampled (its edge
// pixels repeat outwards), so a slice never bleeds its neighbour's colours when it is scaled.
void DrawPart(cairo_t* cr, cairo_surface_t* img, Rect src, Rect dst, double alpha,
              const uint32_t* tint) {
    // Empty rectangles draw nothing; the source is then cut to the image bounds, and if nothing is
    // left, nothing is drawn.
    if (src.Empty() || dst.Empty())
        return;
    const int iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
    src = {std::max(0, src.left), std::max(0, src.top), std::min(iw, src.right),
           std::min(ih, src.bottom)};
    if (src.Empty())
        return;
    cairo_surface_t* part =
        cairo_surface_create_for_rectangle(img, src.left, src.top, src.Width(), src.Height());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_matrix_t m;
    // The pattern matrix maps user space to pattern space. The translation applies first, so dst's
    // top-left becomes the part's origin. Then a 10-pixel source over a 40-pixel destination
    // scales by 0.25, so each source pixel covers four.
    cairo_matrix_init_scale(&m, double(src.Width()) / dst.Width(),
                            double(src.Height()) / dst.Height());
    cairo_matrix_translate(&m, -dst.left, -dst.top);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_save(cr);
    // The clip keeps the padded pattern from painting outside dst.
    cairo_rectangle(cr, dst.left, dst.top, dst.Width(), dst.Height());
    cairo_clip(cr);
    if (tint) {
        // With a tint, the tint colour, with its alpha times alpha, is painted through the part's
        // alpha as a mask.
        uint32_t c = *tint;
        cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                              (c & 0xFF) / 255.0, ((c >> 24) & 0xFF) / 255.0 * alpha);
        cairo_mask(cr, pattern);
    } else {
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, alpha);
    }
    // Restoring drops the clip before the pattern and sub-surface are freed.
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(part);
}

// The font as pango knows it: the skin's face first, then the faces that carry Latin, Chinese and
// Thai, so that every script finds glyphs of one consistent style.
PangoFontDescription* FontDescription(const FontInfo& font, double scale) {
    // The caller owns the description and must free it.
    PangoFontDescription* desc = pango_font_description_new();
    // An empty face leaves only the fallback faces; otherwise the skin's face leads the list.
    std::string families = font.face.empty() ? std::string() : font.face + ",";
    families += "Noto Sans,Noto Sans CJK SC,Noto Sans Thai";
    pango_font_description_set_family(desc, families.c_str());
    // The size is absolute, in pixels times scale_ in Pango units: size 12 at scale 1.5 gives 18
    // pixels.
    pango_font_description_set_absolute_size(desc, font.size * scale * PANGO_SCALE);
    if (font.bold)
        pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
    if (font.italic)
        pango_font_description_set_style(desc, PANGO_STYLE_ITALIC);
    return desc;
}

}  // namespace

void CairoPainter::FillRect(const Rect& rc, uint32_t argb) {
    SetColor(cr_, argb);
    cairo_rectangle(cr_, rc.left, rc.top, rc.Width(), rc.Height());
    cairo_fill(cr_);
}

void CairoPainter::FillGradient(const Rect& rc, uint32_t top, uint32_t bottom) {
    // A vertical gradient from rc.top to rc.bottom; the x coordinates play no part.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, rc.top, 0, rc.bottom);
    auto stop = [&](double at, uint32_t c) {
        cairo_pattern_add_color_stop_rgba(p, at, ((c >> 16) & 0xFF) / 255.0,
                                          ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                                          ((c >> 24) & 0xFF) / 255.0);
    };
    stop(0, top);
    stop(1, bottom);
    cairo_set_source(cr_, p);
    cairo_rectangle(cr_, rc.left, rc.top, rc.Width(), rc.Height());
    cairo_fill(cr_);
    cairo_pattern_destroy(p);
}

int CairoPainter::Scaled(int v) const {
    // At scale 1.0 the value is returned unrounded; otherwise it is rounded, for example 3 at 1.25
    // is 3.75, giving 4.
    return scale_ == 1.0 ? v : static_cast<int>(std::lround(v * scale_));
}

void CairoPainter::DrawBorder(const Rect& rc, uint32_t argb, int width, int roundX, int) {
    // A width of at least one pixel after scaling. The last parameter is unnamed, so roundX alone
    // sets the corners.
    width = std::max(1, Scaled(width));
    roundX = Scaled(roundX);
    SetColor(cr_, argb);
    cairo_set_line_width(cr_, width);
    double h = width / 2.0;
    // A stroke is centred on its path, so the path is inset by half the width: width 2 on 0..10
    // strokes a path from 1 to 9, and the ink covers 0..10.
    double x = rc.left + h, y = rc.top + h, w = rc.Width() - width, ht = rc.Height() - width;
    // The radius is half of roundX, capped at half the shorter side so opposite arcs never cross.
    double r = std::min<double>(roundX / 2.0, std::min(w, ht) / 2);
    if (r > 0) {
        // A new sub-path keeps the first arc from joining any current point left by earlier
        // drawing.
        cairo_new_sub_path(cr_);
        cairo_arc(cr_, x + w - r, y + r, r, -M_PI / 2, 0);
        cairo_arc(cr_, x + w - r, y + ht - r, r, 0, M_PI / 2);
        cairo_arc(cr_, x + r, y + ht - r, r, M_PI / 2, M_PI);
        cairo_arc(cr_, x + r, y + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr_);
    } else {
        cairo_rectangle(cr_, x, y, w, ht);
    }
    cairo_stroke(cr_);
}

void CairoPainter::DrawText(const Rect& rc, const std::string& text, uint32_t argb,
                            const FontInfo& font, uint32_t style) {
    if (rc.Empty() || text.empty())
        return;
    // One layout per call, released at the end; the description is freed right after Pango takes
    // its copy.
    PangoLayout* layout = pango_cairo_create_layout(cr_);
    PangoFontDescription* desc = FontDescription(font, scale_);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text.c_str(), -1);
    const bool wrap = style & DT_WORDBREAK;
    const bool ellipsis = style & DT_END_ELLIPSIS;
    if (wrap) {
        // Lines break between words (and inside a word longer than the line, and between CJK
        // characters); with the ellipsis, the last line that fits ends in "…".
        pango_layout_set_width(layout, rc.Width() * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        if (ellipsis) {
            pango_layout_set_height(layout, rc.Height() * PANGO_SCALE);
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        }
    } else {
        // One line: never wrapped; cut with "…" when asked, else clipped at the rectangle.
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        if (ellipsis) {
            pango_layout_set_width(layout, rc.Width() * PANGO_SCALE);
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        }
    }
    // Centre wins over right when both flags are set.
    const PangoAlignment align = (style & DT_CENTER)  ? PANGO_ALIGN_CENTER
                                 : (style & DT_RIGHT) ? PANGO_ALIGN_RIGHT
                                                      : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(layout, align);
    if (font.underline) {
        PangoAttrList* attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    double x = rc.left;
    // A negative width means no width was set, which happens only for an unwrapped line without
    // ellipsis. In that case x is computed here, and logical.x is subtracted so the logical box,
    // not the origin, lands at x.
    if (pango_layout_get_width(layout) < 0) {
        // Without a layout width pango does not align: place the line ourselves.
        if (align == PANGO_ALIGN_CENTER)
            x = rc.left + (rc.Width() - logical.width) / 2.0;
        else if (align == PANGO_ALIGN_RIGHT)
            x = rc.right - logical.width;
        x -= logical.x;
    }
    double y = rc.top;
    // Vertical centre wins over bottom: a 30-pixel rectangle with 18-pixel text starts 6 pixels
    // below the top.
    if (style & DT_VCENTER)
        y = rc.top + (rc.Height() - logical.height) / 2.0;
    else if (style & DT_BOTTOM)
        y = rc.bottom - logical.height;
    // Clipping to rc keeps overflowing text inside it, and the start point is rounded to whole
    // pixels.
    cairo_save(cr_);
    cairo_rectangle(cr_, rc.left, rc.top, rc.Width(), rc.Height());
    cairo_clip(cr_);
    SetColor(cr_, argb);
    cairo_move_to(cr_, std::round(x), std::round(y));
    pango_cairo_show_layout(cr_, layout);
    cairo_restore(cr_);
    g_object_unref(layout);
}

bool CairoPainter::DrawImage(const Rect& rc, const std::string& imageString) {
    return Draw(rc, imageString, nullptr);
}

bool CairoPainter::DrawImageTinted(const Rect& rc, const std::string& imageString, uint32_t argb) {
    // The tint passes as the address of the argument, which lives for the whole call.
    return Draw(rc, imageString, &argb);
}

// Returns false for an unparsable string, an unsized image or missing pixels; an empty destination
// draws nothing and still returns true.
bool CairoPainter::Draw(const Rect& rc, const std::string& imageString, const uint32_t* tint) {
    auto parsed = ParseImageString(imageString);
    if (!parsed)
        return false;
    auto natural = SkinImageSize(parsed->file);
    if (!natural || natural->cx <= 0 || natural->cy <= 0)
        return false;
    Rect dst = rc;
    if (parsed->dest) {
        const Rect& d = *parsed->dest;
        // A dest rectangle in the string is in 96-DPI units relative to rc, so it is scaled and
        // then offset by rc's corner.
        dst = Rect{Scaled(d.left), Scaled(d.top), Scaled(d.right), Scaled(d.bottom)}.Offset(rc.left,
                                                                                            rc.top);
    }
    if (dst.Empty())
        return true;
    const Rect& c = parsed->corner;
    const bool sliced = c.left != 0 || c.top != 0 || c.right != 0 || c.bottom != 0;
    // The corners keep their size in the image; on the window they grow with the DPI.
    const Rect dc{Scaled(c.left), Scaled(c.top), Scaled(c.right), Scaled(c.bottom)};
    // A fade of 0..255 becomes the 0..1 alpha passed down to every part.
    const double alpha = parsed->fade / 255.0;
    // Without a source rectangle the whole image is drawn.
    Rect src = parsed->source.value_or(Rect{0, 0, natural->cx, natural->cy});
    if (!IsSvgFile(parsed->file)) {
        cairo_surface_t* img = SkinImagePixels(parsed->file);
        if (!img)
            return false;
        // A raster image draws in its own pixels: c stays in image pixels and dc in window pixels.
        DrawRaster(img, src, c, dst, dc, alpha, tint, parsed->hole);
        return true;
    }
    // An SVG is drawn from a raster made for this window: the destination's own size when the
    // whole picture is stretched over it (sharpest), else the whole picture at the window's DPI,
    // the source and corner rectangles (96-DPI units) scaled to that raster's pixels.
    if (!parsed->source && !sliced) {
        // Rendered at the destination's size, so a 24×24 picture over a 36×36 destination is
        // rasterised at 36×36.
        cairo_surface_t* img = SkinImagePixels(parsed->file, dst.Width(), dst.Height());
        if (!img)
            return false;
        DrawPart(cr_, img, {0, 0, dst.Width(), dst.Height()}, dst, alpha, tint);
        return true;
    }
    // Otherwise the picture is rendered at its natural size times the scale, at least 1 pixel:
    // 100×40 at 1.5 gives 150×60, so ux is 1.5 and a source edge at 10 becomes 15.
    const int w = std::max(1, static_cast<int>(std::lround(natural->cx * scale_)));
    const int h = std::max(1, static_cast<int>(std::lround(natural->cy * scale_)));
    cairo_surface_t* img = SkinImagePixels(parsed->file, w, h);
    if (!img)
        return false;
    const double ux = double(w) / natural->cx, uy = double(h) / natural->cy;
    auto px = [ux](int v) { return static_cast<int>(std::lround(v * ux)); };
    auto py = [uy](int v) { return static_cast<int>(std::lround(v * uy)); };
    DrawRaster(img, {px(src.left), py(src.top), px(src.right), py(src.bottom)},
               {px(c.left), py(c.top), px(c.right), py(c.bottom)}, dst, dc, alpha, tint,
               parsed->hole);
    return true;
}

// Draws src of img over dst, in nine slices when the corners are set: corners keep their size,
// edges stretch along one axis, the middle both (left out for a hole). c is in img pixels, dc
// in window pixels.
void CairoPainter::DrawRaster(cairo_surface_t* img, const Rect& src, const Rect& c, const Rect& dst,
                              const Rect& dc, double alpha, const uint32_t* tint, bool hole) {
    // All-zero corners mean a single stretched part.
    if (c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0) {
        DrawPart(cr_, img, src, dst, alpha, tint);
        return;
    }
    // Four edges per axis split each rectangle into thirds. A source 0..30 with left and right
    // corners of 10 gives 0, 10, 20, 30; a destination 0..100 with scaled corners of 15 gives 0,
    // 15, 85, 100, so the middle 10 pixels stretch to 70.
    int sx[4] = {src.left, src.left + c.left, src.right - c.right, src.right};
    int sy[4] = {src.top, src.top + c.top, src.bottom - c.bottom, src.bottom};
    int dx[4] = {dst.left, dst.left + dc.left, dst.right - dc.right, dst.right};
    int dy[4] = {dst.top, dst.top + dc.top, dst.bottom - dc.bottom, dst.bottom};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // A hole skips the middle slice and leaves only the frame.
            if (hole && row == 1 && col == 1)
                continue;
            DrawPart(cr_, img, {sx[col], sy[row], sx[col + 1], sy[row + 1]},
                     {dx[col], dy[row], dx[col + 1], dy[row + 1]}, alpha, tint);
        }
}

void CairoPainter::FillEllipse(const Rect& rc, uint32_t argb) {
    if (rc.Empty())
        return;
    cairo_save(cr_);
    // A unit circle under this transform becomes the ellipse. The path outlives cairo_restore, so
    // the fill afterwards uses the untransformed state.
    cairo_translate(cr_, rc.left + rc.Width() / 2.0, rc.top + rc.Height() / 2.0);
    cairo_scale(cr_, rc.Width() / 2.0, rc.Height() / 2.0);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr_);
    SetColor(cr_, argb);
    cairo_fill(cr_);
}

void CairoPainter::DrawLine(Point from, Point to, uint32_t argb, int width) {
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_move_to(cr_, from.x, from.y);
    cairo_line_to(cr_, to.x, to.y);
    SetColor(cr_, argb);
    // The width is at least 1 before scaling; save and restore keep the round cap and the width
    // local to this line.
    cairo_set_line_width(cr_, Scaled(std::max(width, 1)));
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void CairoPainter::DrawArc(const Rect& rc, double startDeg, double sweepDeg, uint32_t argb,
                           int width) {
    if (rc.Empty())
        return;
    width = Scaled(width);
    // The radius is inset by half the width, so the stroke stays inside rc.
    double r = std::min(rc.Width(), rc.Height()) / 2.0 - width / 2.0;
    double a0 = startDeg * M_PI / 180, a1 = (startDeg + sweepDeg) * M_PI / 180;
    cairo_new_path(cr_);
    // Ordering the angles makes a negative sweep draw the same arc positively: start 90 with sweep
    // -90 draws from 0 to 90 degrees.
    cairo_arc(cr_, rc.left + rc.Width() / 2.0, rc.top + rc.Height() / 2.0, r, std::min(a0, a1),
              std::max(a0, a1));
    SetColor(cr_, argb);
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
}

void CairoPainter::FillPie(const Rect& rc, double startDeg, double sweepDeg, uint32_t argb) {
    // A zero sweep draws nothing; a full turn or more in either direction is the whole ellipse.
    if (rc.Empty() || sweepDeg == 0)
        return;
    if (sweepDeg >= 360 || sweepDeg <= -360) {
        FillEllipse(rc, argb);
        return;
    }
    double a0 = startDeg * M_PI / 180, a1 = (startDeg + sweepDeg) * M_PI / 180;
    cairo_save(cr_);
    cairo_new_path(cr_);
    cairo_translate(cr_, rc.left + rc.Width() / 2.0, rc.top + rc.Height() / 2.0);
    cairo_scale(cr_, rc.Width() / 2.0, rc.Height() / 2.0);
    // The wedge runs from the centre, along the arc, and back again. A negative sweep runs through
    // decreasing angles via cairo_arc_negative.
    cairo_move_to(cr_, 0, 0);
    if (sweepDeg > 0)
        cairo_arc(cr_, 0, 0, 1, a0, a1);
    else
        cairo_arc_negative(cr_, 0, 0, 1, a0, a1);
    cairo_close_path(cr_);
    cairo_restore(cr_);
    SetColor(cr_, argb);
    cairo_fill(cr_);
}

void CairoPainter::PushClip(const Rect& rc) {
    // Each PushClip saves the cairo state, so it must be paired with PopClip. Nested clips
    // intersect, and PopClip also undoes any other state set since the push.
    cairo_save(cr_);
    cairo_rectangle(cr_, rc.left, rc.top, rc.Width(), rc.Height());
    cairo_clip(cr_);
}

void CairoPainter::PopClip() {
    cairo_restore(cr_);
}

TextExtent MeasureText(const std::string& text, const FontInfo& font, double dpiScale,
                       int wrapWidth) {
    // The 1×1 scratch surface exists only to give the layout a context, and it is destroyed before
    // returning.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = FontDescription(font, dpiScale);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text.c_str(), -1);
    // A positive wrapWidth wraps as DrawText does with word breaks; otherwise the text is measured
    // as one line, as DrawText lays it out unwrapped.
    if (wrapWidth > 0) {
        pango_layout_set_width(layout, wrapWidth * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_single_paragraph_mode(layout, TRUE);
    }
    TextExtent e;
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    e.width = logical.width;
    e.height = logical.height;
    // The unknown-glyph count tells callers how many characters no face could show.
    e.unknownGlyphs = pango_layout_get_unknown_glyphs_count(layout);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return e;
}

std::optional<Size> ImageFileSize(const std::string& file) {
    return SkinImageSize(file);
}

void PaintTree(CPaintManagerUI& manager, cairo_t* cr, const Rect& clip) {
    // An empty clip draws nothing; otherwise the clip area is cleared to white before the controls
    // paint.
    if (clip.Empty())
        return;
    cairo_save(cr);
    cairo_rectangle(cr, clip.left, clip.top, clip.Width(), clip.Height());
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (CControlUI* root = manager.GetRoot()) {
        // The painter's scale is the manager's DPI over 96, so 144 DPI gives 1.5.
        CairoPainter painter(cr, manager.GetDPI() / 96.0);
        root->DoPaint(painter, clip);
    }
    cairo_restore(cr);
}

bool RenderToPng(CPaintManagerUI& manager, const std::filesystem::path& file) {
    // Layout runs first so the client size and positions are current. A zero size, a missing root
    // or a failed PNG write all return false.
    manager.LayoutIfNeeded();
    Size size = manager.GetClientSize();
    if (size.cx <= 0 || size.cy <= 0 || !manager.GetRoot())
        return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.cx, size.cy);
    cairo_t* cr = cairo_create(surface);
    PaintTree(manager, cr, {0, 0, size.cx, size.cy});
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace dravik::ui
