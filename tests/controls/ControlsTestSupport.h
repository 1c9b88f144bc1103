/*
 * Provides the shared pieces for the custom-control tests: the skin folder path, a window whose
 * notification log can be filtered by type, and a painter that turns drawing calls into text. A
 * test acts on the window or calls DoPaint with a RecordingPainter, then compares filtered log
 * entries or painter lines against expected strings. Clear empties both of the window's vectors
 * together so that later checks see only new entries.
 */
#pragma once
// A window on the custom-control test skin, built as the main window builds its layout (the
// main layout's tag table first, then the control factory), that records its notifications; and
// a painter that records what controls draw.
#include <sstream>
#include <string>
#include <vector>

#include "app/ControlRegistry.h"
#include "ui/Painter.h"
#include "ui/WindowImplBase.h"

namespace dravik::test {

// DRAVIK_CONTROLS_SKIN must be defined as a string at build time. The test fixture hands it to the
// resource manager as the resource folder.
inline std::string ControlsSkinPath() {
    return std::string(DRAVIK_CONTROLS_SKIN);
}

class ControlsWindow : public ui::WindowImplBase {
  public:
    std::string GetSkinFile() override { return "XML_CONTROLS"; }
    std::string GetWindowClassName() const override { return "ControlsTestWnd"; }
    // Sends every tag through CreateMainLayoutControl with this window's paint manager, so the
    // skin's tags resolve the way the main layout's do.
    ui::CControlUI* CreateControl(const std::string& tag) override {
        return CreateMainLayoutControl(tag, &pm_);
    }
    // Each notification adds one entry to log and one to params at the same index, so a position
    // found in log also indexes params. A message with no sender is logged as "type:". The base
    // Notify still runs after the message is recorded.
    void Notify(ui::TNotifyUI& msg) override {
        std::string name = msg.pSender ? msg.pSender->GetName() : "";
        log.push_back(msg.sType + ":" + name);
        params.emplace_back(msg.wParam, msg.lParam);
        WindowImplBase::Notify(msg);
    }
    // Results follow log order, not the order of types. The colon is part of the match, so "click"
    // does not pick up "click_select_end:..." lines. A type listed twice copies its lines twice.
    std::vector<std::string> Of(std::initializer_list<std::string> types) const {
        std::vector<std::string> out;
        for (const auto& l : log)
            for (const auto& t : types)
                if (l.rfind(t + ":", 0) == 0)
                    out.push_back(l);
        return out;
    }
    void Clear() {
        log.clear();
        params.clear();
    }
    // Entries read "type:sender", e.g. "click:key_0".
    std::vector<std::string> log;
    // wParam and lParam of each logged notification, in the same order as log.
    std::vector<std::pair<uint64_t, int64_t>> params;
};

// Gives "left,top,right,bottom" with no spaces, e.g. {0,0,60,60} becomes "0,0,60,60". Expected
// strings in the tests are built with this same helper.
inline std::string RectText(const ui::Rect& r) {
    std::ostringstream o;
    o << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom;
    return o.str();
}

// Records drawing calls as text lines, e.g. "pie 0,0,60,60 90 360 ff3d7bd9".
class RecordingPainter : public ui::Painter {
  public:
    void FillRect(const ui::Rect& rc, uint32_t argb) override {
        Add("rect " + RectText(rc) + " " + Hex(argb));
    }
    // Only the rectangle is recorded for gradients, borders and arcs, so tests cannot check their
    // colours or widths.
    void FillGradient(const ui::Rect& rc, uint32_t, uint32_t) override {
        Add("gradient " + RectText(rc));
    }
    void DrawBorder(const ui::Rect& rc, uint32_t, int, int, int) override {
        Add("border " + RectText(rc));
    }
    void DrawText(const ui::Rect& rc, const std::string& text, uint32_t, const ui::FontInfo&,
                  uint32_t) override {
        Add("text " + RectText(rc) + " " + text);
    }
    // The call is recorded even when it fails. It returns false only when failing is non-empty and
    // occurs in the image string.
    bool DrawImage(const ui::Rect& rc, const std::string& image) override {
        Add("image " + RectText(rc) + " " + image);
        return failing.empty() || image.find(failing) == std::string::npos;
    }
    // Tinted draws always succeed, whatever failing holds.
    bool DrawImageTinted(const ui::Rect& rc, const std::string& image, uint32_t argb) override {
        Add("tinted " + RectText(rc) + " " + image + " " + Hex(argb));
        return true;
    }
    void FillEllipse(const ui::Rect& rc, uint32_t argb) override {
        Add("ellipse " + RectText(rc) + " " + Hex(argb));
    }
    void DrawLine(ui::Point from, ui::Point to, uint32_t argb, int) override {
        Add("line " + std::to_string(from.x) + "," + std::to_string(from.y) + " " +
            std::to_string(to.x) + "," + std::to_string(to.y) + " " + Hex(argb));
    }
    void DrawArc(const ui::Rect& rc, double, double, uint32_t, int) override {
        Add("arc " + RectText(rc));
    }
    // Angles use default stream formatting, so whole numbers print without decimals, e.g. 90
    // rather than 90.000000.
    void FillPie(const ui::Rect& rc, double start, double sweep, uint32_t argb) override {
        std::ostringstream o;
        o << "pie " << RectText(rc) << ' ' << start << ' ' << sweep << ' ' << Hex(argb);
        Add(o.str());
    }
    void PushClip(const ui::Rect& rc) override { Add("clip " + RectText(rc)); }
    void PopClip() override { Add("unclip"); }

    // Lines starting with the prefix.
    std::vector<std::string> Of(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        return out;
    }

    std::vector<std::string> lines;
    std::string failing;  // DrawImage fails for image strings containing this text

  private:
    // Lowercase hex without leading zeros, so 0x00223311 would print as "223311".
    static std::string Hex(uint32_t v) {
        std::ostringstream o;
        o << std::hex << v;
        return o.str();
    }
    void Add(std::string line) { lines.push_back(std::move(line)); }
};

}  // namespace dravik::test
