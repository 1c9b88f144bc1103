/*
 * Paints a window's control tree once into an off-screen Cairo image of the window's client size,
 * through a painter that first draws each text or image as CairoPainter does and then records what
 * would look wrong; the image itself is thrown away. ReviewLook lays the tree out, paints, and
 * only then walks the tree with ReviewReach for input controls that have no room or are cut off.
 * Painting findings come first in the returned list, in paint order, followed by those from the
 * walk.
 */
#include "ui/LookReview.h"

#include <cairo.h>

#include "ui/CairoPainter.h"
#include "ui/Control.h"
#include "ui/ImageString.h"
#include "ui/PaintManager.h"
#include "ui/Scrolling.h"

namespace dravik::ui {
namespace {

// Pango's line height includes the font's full ascent and descent; a box a few pixels lower
// still shows every glyph whole.
constexpr int kHeightSlack = 4;

// Paints as the screenshot does and notes what would look broken.
class ReviewingPainter : public CairoPainter {
  public:
    // findings is held by reference, so the vector must outlive the painter; ReviewLook keeps both
    // in one scope. scale_ is kept so text is measured at the same scale it was painted at.
    ReviewingPainter(cairo_t* cr, double scale, std::vector<std::string>& findings)
        : CairoPainter(cr, scale), scale_(scale), findings_(findings) {}

    void DrawText(const Rect& rc, const std::string& text, uint32_t argb, const FontInfo& font,
                  uint32_t style) override {
        CairoPainter::DrawText(rc, text, argb, font, style);
        // Nothing is checked when nothing can show: empty text, an empty box, or a colour whose
        // top (alpha) byte is 0.
        if (text.empty() || rc.Empty() || (argb >> 24) == 0)
            return;
        const bool wrap = style & DT_WORDBREAK;
        // Word-broken text is measured wrapped to the box width, so only its height can overflow;
        // other text is measured with -1 in place of a width.
        TextExtent e = MeasureText(text, font, scale_, wrap ? rc.Width() : -1);
        const std::string quoted = "\"" + text + "\"";
        if (e.unknownGlyphs > 0)
            findings_.push_back("text " + quoted + ": " + std::to_string(e.unknownGlyphs) +
                                " characters without a glyph");
        // Width is only judged for unwrapped text, since wrapping already breaks lines to the box.
        // Example: text 130 px wide in a 120 px box gives "is 130 px wide in a box of 120", with
        // the ellipsis note appended when DT_END_ELLIPSIS is set.
        if (!wrap && e.width > rc.Width())
            findings_.push_back("text " + quoted + " is " + std::to_string(e.width) +
                                " px wide in a box of " + std::to_string(rc.Width()) +
                                ((style & DT_END_ELLIPSIS) ? " (cut with an ellipsis)" : ""));
        // With a slack of 4, a 16 px box accepts text up to 20 px high; 21 px is reported.
        if (e.height > rc.Height() + kHeightSlack)
            findings_.push_back("text " + quoted + " is " + std::to_string(e.height) +
                                " px high in a box of " + std::to_string(rc.Height()));
    }
    bool DrawImage(const Rect& rc, const std::string& image) override {
        return Checked(image, CairoPainter::DrawImage(rc, image));
    }
    bool DrawImageTinted(const Rect& rc, const std::string& image, uint32_t argb) override {
        return Checked(image, CairoPainter::DrawImageTinted(rc, image, argb));
    }

  private:
    // A failed draw is reported only when the image string parses, and the finding names the
    // parsed file; either way the base painter's result is passed through unchanged.
    bool Checked(const std::string& image, bool drawn) {
        if (!drawn)
            if (auto parsed = ParseImageString(image))
                findings_.push_back("image " + parsed->file + " could not be loaded");
        return drawn;
    }
    double scale_;
    std::vector<std::string>& findings_;
};

// The controls a user works with.
bool TakesInput(CControlUI* c) {
    // A control counts as one the user works with when it answers to any of these interface names;
    // the first match settles it.
    for (const char* kind : {"Button", "Edit", "Slider", "Combo", "List"})
        if (c->GetInterface(kind))
            return true;
    return false;
}

// A control a user works with that the window cuts: part of it lies outside the window or
// outside a box that does not scroll, so no scrolling brings it whole into view.
void ReviewReach(CControlUI* root, std::vector<std::string>& findings) {
    // The callback returns false for every control, so the search never stops early and the walk
    // serves only to collect findings.
    root->FindFirst([&](CControlUI* c) {
        if (!c->IsEffectivelyVisible() || !TakesInput(c))
            return false;
        const Rect& pos = c->GetPos();
        // Unnamed controls are reported by their class instead.
        const std::string name = c->GetName().empty() ? c->GetClass() : c->GetName();
        // An empty position is reported with its size, for example "0 x 24 px", and is not checked
        // further.
        if (pos.Empty()) {
            findings.push_back("control " + name + " has no room: " + std::to_string(pos.Width()) +
                               " x " + std::to_string(pos.Height()) + " px");
            return false;
        }
        // A control inside a scrolling view is skipped even when it lies partly outside that view.
        if (ScrollingAncestor(c))
            return false;  // what a view scrolls is reached by scrolling
        const Rect shown = VisiblePart(c);
        // Any difference between the visible part and the full position is a finding, e.g. "80 x
        // 10 of 80 x 24 px show" for a button half below the window's bottom edge.
        if (shown == pos)
            return false;
        findings.push_back("control " + name +
                           " is cut off by its window: " + std::to_string(shown.Width()) + " x " +
                           std::to_string(shown.Height()) + " of " + std::to_string(pos.Width()) +
                           " x " + std::to_string(pos.Height()) + " px show");
        return false;
    });
}

}  // namespace

std::vector<std::string> ReviewLook(CPaintManagerUI& manager) {
    std::vector<std::string> findings;
    // Layout runs first so the client size read next and every control position are current.
    manager.LayoutIfNeeded();
    Size size = manager.GetClientSize();
    CControlUI* root = manager.GetRoot();
    // A window of zero or negative size, or one without a tree, gives an empty list without
    // painting.
    if (size.cx <= 0 || size.cy <= 0 || !root)
        return findings;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.cx, size.cy);
    cairo_t* cr = cairo_create(surface);
    {
        // The painter scale is DPI over 96, so 144 DPI paints at 1.5. The painter lives in its own
        // block so it is destroyed before the Cairo context it draws on.
        ReviewingPainter painter(cr, manager.GetDPI() / 96.0, findings);
        root->DoPaint(painter, {0, 0, size.cx, size.cy});
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // The reach walk runs after painting and reads the positions the layout above set.
    ReviewReach(root, findings);
    return findings;
}

}  // namespace dravik::ui
