/*
 * Implements AutomationDriver, which finds controls by a slash-separated name path and acts on
 * them by posting the window messages that real pointer or keyboard input would send. Control
 * lookups and state reads run inside RunOnUiThread, while messages are posted from the calling
 * thread, and Settle then lets the loop handle them. Pointer actions first call Aim, which lays
 * out every manager, scrolls the control into view and reports its window and visible rectangle,
 * so coordinates are current. Every action returns error text, or nullopt on success.
 */
#include "ui/Automation.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/Clock.h"
#include "ui/BasicControls.h"
#include "ui/ColorPalette.h"
#include "ui/ComboWnd.h"
#include "ui/Container.h"
#include "ui/ListControls.h"
#include "ui/PaintManager.h"
#include "ui/Scrolling.h"

namespace dravik::ui {
namespace {

// Empty segments are dropped, so "/A//B/" means "A/B". A path of only slashes has no parts, and
// Matches then returns nothing.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream in(path);
    std::string part;
    while (std::getline(in, part, '/'))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

// Names compare without regard to ASCII case.
bool NameIs(CControlUI* c, const std::string& name) {
    return strcasecmp(c->GetName().c_str(), name.c_str()) == 0;
}

// Every control matching the path under root, in tree order.
void Collect(CControlUI* root, const std::vector<std::string>& parts, size_t i,
             std::vector<CControlUI*>& out) {
    root->FindFirst([&](CControlUI* c) {
        // Past the first part, root itself is skipped: it already matched parts[i-1] and must not
        // also match parts[i]. So for "A/A", an A counts only when it sits inside another A.
        if (c != root || i == 0) {
            if (NameIs(c, parts[i])) {
                // On the last part the control is a match; otherwise the search goes on below it
                // with the next part.
                if (i + 1 == parts.size())
                    out.push_back(c);
                else
                    Collect(c, parts, i + 1, out);
            }
        }
        return false;
    });
}

// Windows are taken topmost first, and managers in AllManagers order within each. A control
// reached twice is listed once, at its first place.
std::vector<CControlUI*> Matches(const std::string& path) {
    std::vector<CControlUI*> out;
    auto parts = SplitPath(path);
    if (parts.empty())
        return out;
    for (CWindowWnd* w : WindowsInZOrder()) {
        for (CPaintManagerUI* pm : CPaintManagerUI::AllManagers()) {
            // Only managers that belong to w and have a root are searched.
            if (pm->GetWindow() != w || !pm->GetRoot())
                continue;
            std::vector<CControlUI*> found;
            Collect(pm->GetRoot(), parts, 0, found);
            for (CControlUI* c : found)
                if (std::find(out.begin(), out.end(), c) == out.end())
                    out.push_back(c);
        }
    }
    return out;
}

// A control counts as shown only when it is effectively visible and its manager has a window that
// is visible and not minimized.
bool Shown(CControlUI* c) {
    if (!c->IsEffectivelyVisible())
        return false;
    CPaintManagerUI* pm = c->GetManager();
    return pm && pm->GetWindow() && pm->GetWindow()->IsVisible() && !pm->GetWindow()->IsMinimized();
}

// Positions must be current before a pointer is aimed at a control.
void LayoutAll() {
    for (CPaintManagerUI* pm : CPaintManagerUI::AllManagers())
        pm->LayoutIfNeeded();
}

void PostMouse(HWND h, uint32_t msg, Point p, uint64_t wParam = 0) {
    // The point, in window client coordinates, is packed into lParam.
    PostMessage(h, msg, wParam, MakeLParam(p.x, p.y));
}

}  // namespace

void AutomationDriver::Settle() {
    // On the UI thread nothing else runs the loop, so it makes four passes of PumpMessages(0).
    // This gives messages posted while earlier ones are handled their turn.
    if (IsUiThread()) {
        for (int i = 0; i < 4; ++i)
            PumpMessages(0);
        return;
    }
    // From another thread: wait until the loop has worked through what was posted so far and
    // the notifications that produced (a modal loop keeps pumping, so this returns while a
    // dialog is open).
    for (int i = 0; i < 3; ++i)
        if (!RunOnUiThread([] {}))
            return;
}

void AutomationDriver::WaitMs(uint32_t ms) {
    if (IsUiThread()) {
        // On the UI thread, RunFor keeps the loop running while the time passes.
        RunFor(ms);
        return;
    }
    // Time stops passing for a script once the program has quit; a waiting script sleeps
    // until then instead of waking the process every few milliseconds.
    WaitForQuit(ms);
}

CControlUI* AutomationDriver::FindForAction(const std::string& path) const {
    CControlUI* found = nullptr;
    RunOnUiThread([&] {
        // Matches is already ordered topmost window first, so the first shown match is the topmost
        // usable control. Hidden matches never qualify.
        for (CControlUI* c : Matches(path))
            if (Shown(c)) {
                found = c;
                return;
            }
    });
    return found;
}

CControlUI* AutomationDriver::FindForQuery(const std::string& path) const {
    CControlUI* found = nullptr;
    RunOnUiThread([&] {
        auto all = Matches(path);
        for (CControlUI* c : all)
            if (Shown(c)) {
                found = c;
                return;
            }
        // With no shown match, the first hidden one is still returned so its properties can be
        // read. The result is null only when nothing matches.
        found = all.empty() ? nullptr : all.front();
    });
    return found;
}

std::optional<std::string> AutomationDriver::Aim(CControlUI* c, HWND& h, Rect& pos,
                                                 Rect* shown) const {
    Rect visible;
    // Layout, window lookup and scrolling happen in one UI task, so pos and visible describe the
    // same layout.
    RunOnUiThread([&] {
        LayoutAll();
        h = WindowOf(c);
        // A user scrolls a control into view before pressing it; what no scrolling brings into
        // the window cannot be pressed.
        visible = ScrollIntoView(c);
        pos = c->GetPos();
    });
    // h stays 0 for a null control or one whose manager has no paint window.
    if (!h)
        return "control has no window";
    if (visible.Empty())
        return "control is not visible: it lies outside its window and no scrolling brings it in";
    if (shown)
        *shown = visible;
    return std::nullopt;
}

HWND AutomationDriver::WindowOf(CControlUI* c) const {
    // Returns 0 for a null control or one without a manager.
    return c && c->GetManager() ? c->GetManager()->GetPaintWindow() : 0;
}

HWND AutomationDriver::FocusWindow() const {
    // Keyboard and button input go to the topmost window that is visible, enabled and takes focus.
    // Failing that, they go to the topmost window of any kind, and to 0 when there are no windows.
    for (CWindowWnd* w : WindowsInZOrder())
        if (w->IsVisible() && w->IsEnabled() && w->TakesFocus())
            return w->GetHWND();
    auto all = WindowsInZOrder();
    return all.empty() ? 0 : all.front()->GetHWND();
}

std::optional<std::string> AutomationDriver::PressAtCentre(
    CControlUI* c, std::initializer_list<std::pair<uint32_t, uint64_t>> messages) {
    HWND h = 0;
    Rect pos, shown;
    if (auto err = Aim(c, h, pos, &shown))
        return err;
    // The middle of what shows of it (all of it, unless it is taller than its view).
    Point p = shown.Center();
    // The move comes first, so the pointer is over the control before any button message arrives,
    // as with a real pointer.
    PostMouse(h, WM_MOUSEMOVE, p);
    // Each pair is a message and its wParam button flags, all posted at the same point.
    for (const auto& [msg, buttons] : messages)
        PostMouse(h, msg, p, buttons);
    Settle();
    return std::nullopt;
}

std::optional<std::string> AutomationDriver::Click(CControlUI* c) {
    // The wParam values follow the Win32 key-state flags: 1 while the left button is down, 0 on
    // release.
    return PressAtCentre(c, {{WM_LBUTTONDOWN, 1}, {WM_LBUTTONUP, 0}});
}

std::optional<std::string> AutomationDriver::DoubleClick(CControlUI* c) {
    // As in Win32, the second press arrives as WM_LBUTTONDBLCLK in place of a second down,
    // followed by its own up.
    return PressAtCentre(
        c, {{WM_LBUTTONDOWN, 1}, {WM_LBUTTONUP, 0}, {WM_LBUTTONDBLCLK, 1}, {WM_LBUTTONUP, 0}});
}

std::optional<std::string> AutomationDriver::RightClick(CControlUI* c) {
    // Here 2 is the Win32 flag for the right button held.
    return PressAtCentre(c, {{WM_RBUTTONDOWN, 2}, {WM_RBUTTONUP, 0}});
}

std::optional<std::string> AutomationDriver::Drag(CControlUI* c, int x1, int y1, int x2, int y2) {
    HWND h = 0;
    Rect r;
    if (auto err = Aim(c, h, r))
        return err;
    // Offsets are relative to the control's top-left corner, not to its shown part. With pos.left
    // 100 and pos.top 40, dragging (5,5) to (60,5) goes from (105,45) to (160,45).
    Point a{r.left + x1, r.top + y1}, b{r.left + x2, r.top + y2};
    PostMouse(h, WM_MOUSEMOVE, a);
    PostMouse(h, WM_LBUTTONDOWN, a, 1);
    // The middle move carries flag 1, so it reads as a move with the left button held.
    PostMouse(h, WM_MOUSEMOVE, b, 1);
    PostMouse(h, WM_LBUTTONUP, b);
    Settle();
    return std::nullopt;
}

std::optional<std::string> AutomationDriver::Set(CControlUI* c, const std::string& value) {
    HWND h = 0;
    Rect pos;
    if (auto err = Aim(c, h, pos))
        return err;
    CSliderUI* slider = nullptr;
    CEditUI* edit = nullptr;
    CColorPaletteUI* palette = nullptr;
    RunOnUiThread([&] {
        // A control may answer more than one interface. Palette is tried first, then slider, then
        // edit.
        slider = static_cast<CSliderUI*>(c->GetInterface("Slider"));
        edit = static_cast<CEditUI*>(c->GetInterface("Edit"));
        palette = static_cast<CColorPaletteUI*>(c->GetInterface("ColorPalette"));
    });
    if (palette) {
        // A colour as RRGGBB hex, picked as the user would (the palette notifies).
        char* end = nullptr;
        const unsigned long rgb = std::strtoul(value.c_str(), &end, 16);
        // Exactly six hex digits are required: "FF8000" parses fully, while "FF80" fails on size
        // and "FF80GG" leaves *end non-empty.
        if (value.size() != 6 || *end)
            return "palette value must be RRGGBB: " + value;
        // Alpha is forced to 0xFF, so the picked colour is opaque.
        RunOnUiThread([&] { palette->SetColorByUser(0xFF000000u | static_cast<Color>(rgb)); });
        Settle();
        return std::nullopt;
    }
    if (slider) {
        char* end = nullptr;
        long v = std::strtol(value.c_str(), &end, 10);
        // An empty value would parse as 0 with nothing left over, so it is refused separately.
        // "12x" fails on *end.
        if (value.empty() || *end)
            return "slider value must be a number: " + value;
        Point from, to;
        RunOnUiThread([&] {
            // The drag starts at the thumb's centre and moves only along the slider's axis, to the
            // pixel for v.
            from = slider->GetThumbRect().Center();
            int px = slider->PixelFor(static_cast<int>(v));
            to = slider->IsHorizontal() ? Point{px, from.y} : Point{from.x, px};
        });
        PostMouse(h, WM_MOUSEMOVE, from);
        PostMouse(h, WM_LBUTTONDOWN, from, 1);
        PostMouse(h, WM_MOUSEMOVE, to, 1);
        Settle();
        // A pixel may stand for a range of values; the drag stops exactly at the asked one.
        RunOnUiThread([&] { slider->SetDragValue(static_cast<int>(v)); });
        PostMouse(h, WM_LBUTTONUP, to);
        Settle();
        return std::nullopt;
    }
    if (edit) {
        // Clicking gives the edit focus as a user would. Without focus, the text is left unchanged
        // and an error is returned.
        if (auto err = Click(c))
            return err;
        bool focused = false;
        RunOnUiThread([&] {
            focused = edit->IsFocused();
            if (!focused)
                return;
            edit->ReplaceTextByUser(value);
            // Leave the field: focus goes elsewhere, as clicking outside would.
            if (CPaintManagerUI* pm = edit->GetManager())
                pm->SetFocus(nullptr);
        });
        if (!focused)
            return "edit did not take the focus";
        Settle();
        return std::nullopt;
    }
    return "set works on sliders, edits and palettes";
}

std::optional<std::string> AutomationDriver::Locate(CControlUI* c, int index, Rect& onScreen,
                                                    Rect& window) {
    CControlUI* target = c;
    // An index of 0 or more targets that item of a list; a negative index targets the control
    // itself.
    if (index >= 0) {
        target = nullptr;
        RunOnUiThread([&] {
            auto* list = static_cast<CListUI*>(c->GetInterface("List"));
            // A control that is not a list, or an index past its count, leaves target null, which
            // produces the error below.
            if (!list || index >= list->GetCount())
                return;
            LayoutAll();
            // Layout runs before EnsureVisible so positions are current, and again after so the
            // item's position reflects the new scroll.
            list->EnsureVisible(index);
            LayoutAll();
            target = list->GetItemAt(index);
        });
        if (!target)
            return "no item " + std::to_string(index) + " in a list";
    }
    HWND h = 0;
    Rect pos, shown;
    if (auto err = Aim(target, h, pos, &shown))
        return err;
    RunOnUiThread([&] {
        const CWindowWnd* w = WindowFromHandle(h);
        window = w ? w->GetWindowRect() : Rect{};
        // shown is in window coordinates and is shifted by the window's origin. A shown part of
        // (10,20)-(50,40) in a window at (300,200) becomes (310,220)-(350,240). When no window is
        // found, the shift is 0.
        onScreen = shown.Offset(window.left, window.top);
    });
    return std::nullopt;
}

std::optional<std::string> AutomationDriver::Choose(CControlUI* c, int index) {
    CListUI* list = nullptr;
    CComboUI* combo = nullptr;
    CControlUI* item = nullptr;
    RunOnUiThread([&] {
        list = static_cast<CListUI*>(c->GetInterface("List"));
        combo = static_cast<CComboUI*>(c->GetInterface("Combo"));
        auto* box = static_cast<CContainerUI*>(c->GetInterface("Container"));
        // The item is looked up through the container interface; a negative index gives no item.
        item = box && index >= 0 ? box->GetItemAt(index) : nullptr;
        if (list && item) {
            LayoutAll();
            list->EnsureVisible(index);
        }
    });
    if (!list && !combo)
        return "choose works on combos and lists";
    if (!item)
        return "no item " + std::to_string(index);
    if (list)
        return Click(item);
    // A combo's items live in its drop-down: open it, then click the item there.
    if (auto err = Click(c))
        return err;
    CControlUI* row = nullptr;
    RunOnUiThread([&] {
        // The first visible drop-down window, topmost first, is taken and its root is used as the
        // list. An index beyond its count ends the search with row null.
        for (CWindowWnd* w : WindowsInZOrder()) {
            if (w->GetWindowClassName() != "ComboWnd" || !w->IsVisible())
                continue;
            auto* list =
                static_cast<CListUI*>(static_cast<CComboWnd*>(w)->GetPaintManager().GetRoot());
            if (!list || index >= list->GetCount())
                return;
            LayoutAll();
            list->EnsureVisible(index);
            row = list->GetItemAt(index);
            return;
        }
    });
    if (!row)
        return "the combo's drop-down did not open";
    if (auto err = Click(row))
        return err;
    Settle();
    return std::nullopt;
}

std::optional<std::string> AutomationDriver::Type(const std::string& text) {
    HWND h = 0;
    RunOnUiThread([&] { h = FocusWindow(); });
    if (!h)
        return "no window";
    for (size_t i = 0; i < text.size();) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        // Decodes UTF-8 by the lead byte: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
        // otherwise four. For "é" (C3 A9): len is 2, cp starts as 0x03, then becomes
        // (0x03<<6)|0x29 = 0xE9.
        size_t len = ch < 0x80 ? 1 : (ch >> 5) == 6 ? 2 : (ch >> 4) == 14 ? 3 : 4;
        uint32_t cp = len == 1 ? ch : ch & (0x7F >> len);
        for (size_t k = 1; k < len && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        // Each code point is posted as one WM_CHAR with the code point in wParam and no key data.
        PostMessage(h, WM_CHAR, cp, 0);
        i += len;
    }
    Settle();
    return std::nullopt;
}

uint32_t VirtualKeyFromName(const std::string& name) {
    if (name.size() == 1) {
        // Single letters are folded to upper case. Letters and digits map to their ASCII codes,
        // which match the Win32 virtual-key codes for A to Z and 0 to 9.
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return static_cast<uint32_t>(c);
    }
    // F1 to F24 map to consecutive codes from 0x70, so "F5" gives 0x74. A name like "Fx" makes
    // atoi return 0 and falls through to the table; a lone "F" was already returned above as a
    // letter.
    if ((name[0] == 'F' || name[0] == 'f') && name.size() <= 3) {
        int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 24)
            return 0x70 + static_cast<uint32_t>(n - 1);
    }
    static const std::pair<const char*, uint32_t> table[] = {
        {"Enter", VK_RETURN},  {"Return", VK_RETURN}, {"Esc", VK_ESCAPE},   {"Escape", VK_ESCAPE},
        {"Tab", VK_TAB},       {"Space", VK_SPACE},   {"Back", VK_BACK},    {"Backspace", VK_BACK},
        {"Delete", VK_DELETE}, {"Left", VK_LEFT},     {"Right", VK_RIGHT},  {"Up", VK_UP},
        {"Down", VK_DOWN},     {"Shift", VK_SHIFT},   {"Ctrl", VK_CONTROL}, {"Alt", VK_MENU},
        {"LShift", 0xA0},      {"RShift", 0xA1},      {"LCtrl", 0xA2},      {"RCtrl", 0xA3},
        {"LAlt", 0xA4},        {"RAlt", 0xA5},        {"LWin", 0x5B},       {"RWin", 0x5C},
        {"Home", 0x24},        {"End", 0x23},         {"PageUp", 0x21},     {"PageDown", 0x22},
        {"Insert", 0x2D},      {"CapsLock", 0x14},
    };
    // The table is searched without regard to case, and 0 is returned when no name matches.
    for (const auto& [n, vk] : table)
        if (strcasecmp(n, name.c_str()) == 0)
            return vk;
    return 0;
}

std::optional<std::string> AutomationDriver::Key(const std::string& key, const std::string& phase) {
    uint32_t vk = VirtualKeyFromName(key);
    if (!vk)
        return "unknown key " + key;
    HWND h = 0;
    RunOnUiThread([&] { h = FocusWindow(); });
    if (!h)
        return "no window";
    // An empty phase posts both down and up, making a full press.
    if (phase.empty() || phase == "down")
        PostMessage(h, WM_KEYDOWN, vk, 0);
    if (phase.empty() || phase == "up")
        PostMessage(h, WM_KEYUP, vk, 0);
    if (!phase.empty() && phase != "down" && phase != "up")
        return "key phase must be down or up";
    Settle();
    return std::nullopt;
}

std::optional<std::string> AutomationDriver::Button(const std::string& button,
                                                    const std::string& phase) {
    HWND h = 0;
    RunOnUiThread([&] { h = FocusWindow(); });
    if (!h)
        return "no window";
    uint32_t down, up;
    uint64_t extra = 0;  // the extra button in the high word, as the platform reports it
    if (strcasecmp(button.c_str(), "left") == 0) {
        down = WM_LBUTTONDOWN;
        up = WM_LBUTTONUP;
    } else if (strcasecmp(button.c_str(), "right") == 0) {
        down = WM_RBUTTONDOWN;
        up = WM_RBUTTONUP;
    } else if (strcasecmp(button.c_str(), "middle") == 0) {
        down = WM_MBUTTONDOWN;
        up = WM_MBUTTONUP;
    } else if (strcasecmp(button.c_str(), "back") == 0 ||
               strcasecmp(button.c_str(), "forward") == 0) {
        down = WM_XBUTTONDOWN;
        up = WM_XBUTTONUP;
        // Back is extra button 1 and forward is 2; the shift below puts the number into the high
        // word of wParam.
        extra = strcasecmp(button.c_str(), "back") == 0 ? 1 : 2;
    } else {
        return "unknown button " + button;
    }
    if (!phase.empty() && phase != "down" && phase != "up")
        return "button phase must be down or up";
    if (phase.empty() || phase == "down")
        PostMessage(h, down, extra << 16, MakeLParam(-1, -1));
    if (phase.empty() || phase == "up")
        PostMessage(h, up, extra << 16, MakeLParam(-1, -1));
    Settle();
    return std::nullopt;
}

std::optional<std::string> AutomationDriver::Property(CControlUI* c,
                                                      const std::string& prop) const {
    std::optional<std::string> out;
    // The property is read on the UI thread, where layout and control state can be touched.
    RunOnUiThread([&] { out = PropertyOnUi(c, prop); });
    return out;
}

std::optional<std::string> AutomationDriver::PropertyOnUi(CControlUI* c,
                                                          const std::string& prop) const {
    if (prop == "text")
        return c->GetText();
    if (prop == "tooltip")
        return c->GetToolTip();
    if (prop == "visible")
        return Shown(c) ? "true" : "false";
    if (prop == "shown") {
        // Visible and inside the window: not scrolled away, not cut off by the window.
        LayoutAll();
        return Shown(c) && !VisiblePart(c).Empty() ? "true" : "false";
    }
    if (prop == "width" || prop == "height") {
        // Layout first, so the size reflects the current arrangement.
        LayoutAll();
        const Rect& r = c->GetPos();
        return std::to_string(prop == "width" ? r.Width() : r.Height());
    }
    if (prop == "enabled")
        return c->IsEffectivelyEnabled() ? "true" : "false";
    if (prop == "selected") {
        // "selected" applies only to option controls; others give nullopt.
        if (auto* o = static_cast<COptionUI*>(c->GetInterface("Option")))
            return o->IsSelected() ? "true" : "false";
        return std::nullopt;
    }
    if (prop == "value") {
        // Interfaces are tried in the order progress, list, combo, palette, and the first that
        // applies answers. Lists and combos report their selected index.
        if (auto* p = static_cast<CProgressUI*>(c->GetInterface("Progress")))
            return std::to_string(p->GetValue());
        if (auto* l = static_cast<CListUI*>(c->GetInterface("List")))
            return std::to_string(l->GetCurSel());
        if (auto* cb = static_cast<CComboUI*>(c->GetInterface("Combo")))
            return std::to_string(cb->GetCurSel());
        if (auto* pal = static_cast<CColorPaletteUI*>(c->GetInterface("ColorPalette"))) {
            char hex[7];
            // The colour is printed as six upper-case hex digits with alpha masked off, so
            // 0xFF12AB34 gives "12AB34". hex holds the six digits plus the terminator.
            std::snprintf(hex, sizeof hex, "%06X", pal->GetSelectColor() & 0xFFFFFF);
            return std::string(hex);
        }
        return std::nullopt;
    }
    if (prop == "count") {
        if (auto* box = static_cast<CContainerUI*>(c->GetInterface("Container")))
            return std::to_string(box->GetCount());
        // A control that is not a container reports "0" rather than nullopt.
        return "0";
    }
    return std::nullopt;
}

}  // namespace dravik::ui
