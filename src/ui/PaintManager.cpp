/*
 * Keeps one manager per window, each registered in a process-wide list for the whole of its life,
 * owning its control tree and the pointers into it for focus, hot and captured controls. Window
 * messages pass to message filters first; the rest become control events through HandleMouse or go
 * to the focused control. Notifications go to notifiers at once or are queued until
 * DeliverAsyncNotifications. Control timers are mapped onto window timers, and repaint needs are
 * kept as a dirty flag, a whole-area flag and a union rectangle that TakeInvalidRect hands out and
 * clears.
 */
#include "ui/PaintManager.h"

#include <algorithm>

#include "platform/Clock.h"
#include "ui/TooltipWnd.h"
#include "ui/Window.h"

namespace dravik::ui {
namespace {

// Filled by the constructor and emptied by the destructor, so it holds exactly the live managers;
// SetAllDPI walks it.
std::vector<CPaintManagerUI*>& Managers() {
    static std::vector<CPaintManagerUI*> list;
    return list;
}

// Fonts set here are seen by every manager, after its own fonts of the same number.
std::map<int, FontInfo>& SharedFonts() {
    static std::map<int, FontInfo> fonts;
    return fonts;
}

}  // namespace

const std::vector<CPaintManagerUI*>& CPaintManagerUI::AllManagers() {
    return Managers();
}

CPaintManagerUI::CPaintManagerUI() {
    Managers().push_back(this);
}

CPaintManagerUI::~CPaintManagerUI() {
    CTooltipWnd::Hide(this);
    auto& m = Managers();
    // Removal by value erases every entry for this manager from the registry.
    m.erase(std::remove(m.begin(), m.end(), this), m.end());
    CControlUI* root = root_;
    // root_ is set to null before the tree is deleted, so during the deletion GetRoot returns null
    // instead of a tree being freed.
    root_ = nullptr;
    delete root;
}

void CPaintManagerUI::Init(CWindowWnd* window) {
    window_ = window;
}

HWND CPaintManagerUI::GetPaintWindow() const {
    return window_ ? window_->GetHWND() : 0;
}

// A null root returns false and leaves everything as it was. Attaching the current root again does
// not delete it.
bool CPaintManagerUI::AttachDialog(CControlUI* root) {
    if (!root)
        return false;
    if (root_ && root_ != root) {
        CControlUI* old = root_;
        root_ = nullptr;
        delete old;
    }
    // Focus, hot and capture may point into the old tree, so all three are cleared before the new
    // root is attached.
    focus_ = hot_ = capture_ = nullptr;
    root_ = root;
    root->SetManager(this, nullptr, true);
    // The new tree is laid out at the next LayoutIfNeeded and the whole client area is marked for
    // repainting.
    needUpdate_ = true;
    Invalidate();
    return true;
}

CControlUI* CPaintManagerUI::FindControl(const std::string& name) const {
    // An empty name never matches, even a control without a name.
    if (!root_ || name.empty())
        return nullptr;
    return root_->FindFirst([&](CControlUI* c) { return c->GetName() == name; });
}

CControlUI* CPaintManagerUI::FindControl(Point pt) const {
    return root_ ? root_->FindControlAt(pt) : nullptr;
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent,
                                                  const std::string& name) const {
    if (!parent || name.empty())
        return nullptr;
    return parent->FindFirst([&](CControlUI* c) { return c->GetName() == name; });
}

CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* parent, const std::string& cls,
                                                   int index) const {
    // The full list is built on every call; a negative index, or one past the number of matches,
    // gives null.
    auto all = FindSubControlsByClass(parent, cls);
    return index >= 0 && index < static_cast<int>(all.size()) ? all[static_cast<size_t>(index)]
                                                              : nullptr;
}

std::vector<CControlUI*> CPaintManagerUI::FindSubControlsByClass(CControlUI* parent,
                                                                 const std::string& cls) const {
    std::vector<CControlUI*> out;
    if (!parent)
        return out;
    // Returning false visits every control, so matches are collected in walk order.
    parent->FindFirst([&](CControlUI* c) {
        if (c->GetClass() == cls)
            out.push_back(c);
        return false;
    });
    return out;
}

void CPaintManagerUI::SendNotify(CControlUI* control, const std::string& type, uint64_t wParam,
                                 int64_t lParam, bool async) {
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = control;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, async);
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
    msg.dwTimestamp = static_cast<uint32_t>(platform::NowMs());
    if (msg.pSender)
        msg.sVirtualWnd = msg.pSender->GetVirtualWnd();
    // An async notification is copied into the queue and the window is woken with a posted WM_USER
    // + 0x7FF; without a window it stays queued until the next delivery.
    if (async) {
        asyncNotifications_.push_back(msg);
        if (HWND h = GetPaintWindow())
            PostMessage(h, WM_USER + 0x7FF, 0, 0);  // wake the loop
        return;
    }
    // Each notifier is checked against the live list before being called, so one removed during
    // this loop is skipped and one added during it is not called for this message.
    auto notifiers = notifiers_;  // a notifier may add or remove notifiers
    for (INotifyUI* n : notifiers)
        if (std::find(notifiers_.begin(), notifiers_.end(), n) != notifiers_.end())
            n->Notify(msg);
}

void CPaintManagerUI::DeliverAsyncNotifications() {
    // Front-and-pop in a loop delivers notifications queued by the notifiers themselves in the
    // same call.
    while (!asyncNotifications_.empty()) {
        TNotifyUI msg = asyncNotifications_.front();
        asyncNotifications_.pop_front();
        auto notifiers = notifiers_;
        for (INotifyUI* n : notifiers)
            if (std::find(notifiers_.begin(), notifiers_.end(), n) != notifiers_.end())
                n->Notify(msg);
    }
}

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
    // A null or already registered notifier is refused with false.
    if (!notifier || std::find(notifiers_.begin(), notifiers_.end(), notifier) != notifiers_.end())
        return false;
    notifiers_.push_back(notifier);
    return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
    auto it = std::find(notifiers_.begin(), notifiers_.end(), notifier);
    if (it == notifiers_.end())
        return false;
    notifiers_.erase(it);
    return true;
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) {
    if (!filter || std::find(filters_.begin(), filters_.end(), filter) != filters_.end())
        return false;
    filters_.push_back(filter);
    return true;
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) {
    auto it = std::find(filters_.begin(), filters_.end(), filter);
    if (it == filters_.end())
        return false;
    filters_.erase(it);
    return true;
}

// Needs both a control and a window. A (control, id) pair already known is re-armed on its
// existing window timer; a new pair gets the next window timer number, starting at 0x10000, and is
// recorded only when the system timer starts.
bool CPaintManagerUI::SetTimer(CControlUI* control, uint32_t id, uint32_t elapseMs) {
    HWND h = GetPaintWindow();
    if (!control || !h)
        return false;
    for (auto& t : timers_)
        if (t.control == control && t.id == id)
            return ui::SetTimer(h, t.windowTimerId, elapseMs);
    ControlTimer t{control, id, nextTimerId_++};
    if (!ui::SetTimer(h, t.windowTimerId, elapseMs))
        return false;
    timers_.push_back(t);
    return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, uint32_t id) {
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        // The first timer with this pair is stopped and dropped; false when none matches.
        if (it->control == control && it->id == id) {
            ui::KillTimer(GetPaintWindow(), it->windowTimerId);
            timers_.erase(it);
            return true;
        }
    }
    return false;
}

void CPaintManagerUI::KillTimers(CControlUI* control) {
    // The loop advances through erase's return value so no entry is skipped after a removal.
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->control == control) {
            ui::KillTimer(GetPaintWindow(), it->windowTimerId);
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
}

// Turns a window timer back into a Timer event carrying the control's own id in wParam; an unknown
// number returns false so the window can handle it.
bool CPaintManagerUI::OnTimer(uint32_t windowTimerId) {
    for (const auto& t : timers_) {
        if (t.windowTimerId != windowTimerId)
            continue;
        TEventUI e;
        e.type = UIEvent::Timer;
        e.pSender = t.control;
        e.wParam = t.id;
        e.dwTimestamp = static_cast<uint32_t>(platform::NowMs());
        t.control->DoEvent(e);
        return true;
    }
    return false;
}

void CPaintManagerUI::SetFocus(CControlUI* control) {
    if (control == focus_)
        return;
    CControlUI* old = focus_;
    // focus_ is set before KillFocus goes out, so the old control already sees itself without
    // focus.
    focus_ = control;
    if (old) {
        TEventUI e;
        e.type = UIEvent::KillFocus;
        e.pSender = old;
        old->DoEvent(e);
    }
    // When the KillFocus handler has moved the focus elsewhere, the SetFocus event is not sent to
    // control. Passing null only takes focus away.
    if (focus_ && focus_ == control) {
        TEventUI e;
        e.type = UIEvent::SetFocus;
        e.pSender = control;
        control->DoEvent(e);
    }
}

void CPaintManagerUI::ShowTooltipAt(Point pt) {
    std::string text;
    // The tooltip comes from the hot control or, when it has none, the nearest parent that has
    // one.
    for (CControlUI* c = hot_; c && text.empty(); c = c->GetParent())
        text = c->GetToolTip();
    if (text.empty() || !window_)
        return;
    const Rect frame = window_->GetWindowRect();
    // The client point is offset by the window rectangle's top-left: frame (100, 50) and point
    // (10, 20) show the tooltip at (110, 70).
    CTooltipWnd::Show(*this, text, {frame.left + pt.x, frame.top + pt.y});
}

void CPaintManagerUI::SetHot(CControlUI* control, Point pt) {
    if (control == hot_)
        return;
    CTooltipWnd::Hide(this);  // it named what the pointer has left
    CControlUI* old = hot_;
    hot_ = control;
    // MouseLeave reaches the old control before MouseEnter reaches the new one.
    if (old) {
        TEventUI e;
        e.type = UIEvent::MouseLeave;
        e.pSender = old;
        e.ptMouse = pt;
        old->DoEvent(e);
    }
    if (control) {
        TEventUI e;
        e.type = UIEvent::MouseEnter;
        e.pSender = control;
        e.ptMouse = pt;
        control->DoEvent(e);
    }
}

void CPaintManagerUI::HandleMouse(UIEvent type, Point pt, uint64_t wParam) {
    // Kept for PageScrollTarget, which uses the control under the last pointer position.
    lastPointer_ = pt;
    TEventUI e;
    e.type = type;
    e.ptMouse = pt;
    e.wParam = wParam;
    e.dwTimestamp = static_cast<uint32_t>(platform::NowMs());
    switch (type) {
        case UIEvent::MouseMove: {
            CControlUI* under = FindControl(pt);
            // A disabled control under the pointer leaves no control hot.
            SetHot(under && under->IsEffectivelyEnabled() ? under : nullptr, pt);
            // While a button is held the capturing control receives every move, even outside its
            // own rectangle.
            CControlUI* target = capture_ ? capture_ : hot_;
            if (target) {
                e.pSender = target;
                target->DoEvent(e);
            }
            return;
        }
        case UIEvent::ButtonDown:
        case UIEvent::DblClick:
        case UIEvent::RButtonDown: {
            CControlUI* c = FindControl(pt);
            if (!c || !c->IsEffectivelyEnabled())
                return;
            // Left presses and double clicks capture the control so the release comes back to it;
            // a right press does not.
            if (type != UIEvent::RButtonDown)
                capture_ = c;
            SetFocus(c);
            e.pSender = c;
            c->DoEvent(e);
            return;
        }
        case UIEvent::ButtonUp: {
            // The release goes to the control that got the press, not to the one under the
            // pointer, and capture ends even when that control is now disabled.
            CControlUI* c = capture_;
            capture_ = nullptr;
            if (!c || !c->IsEffectivelyEnabled())
                return;
            e.pSender = c;
            c->DoEvent(e);
            return;
        }
        case UIEvent::RButtonUp: {
            CControlUI* c = FindControl(pt);
            if (!c || !c->IsEffectivelyEnabled())
                return;
            e.pSender = c;
            c->DoEvent(e);
            // After the control's own event, notifiers hear "menu" with the point packed into
            // lParam by MakeLParam.
            SendNotify(c, "menu", 0, MakeLParam(pt.x, pt.y));
            return;
        }
        case UIEvent::ScrollWheel: {
            CControlUI* c = FindControl(pt);
            if (!c)
                return;
            if (!c->IsEffectivelyEnabled()) {
                // A dimmed row still scrolls the page it sits in.
                IVerticalScrollUI* s = ScrollingAncestor(c);
                if (!s || !s->ScrollControl()->IsEffectivelyEnabled())
                    return;
                c = s->ScrollControl();
            }
            e.pSender = c;
            c->DoEvent(e);
            return;
        }
        default:
            return;
    }
}

// The first filter that sets handled decides the message with its result; only that case and a
// control timer return true, so everything else continues to the window's own handling.
bool CPaintManagerUI::MessageHandler(uint32_t msg, uint64_t wParam, int64_t lParam,
                                     int64_t& result) {
    auto filters = filters_;
    for (IMessageFilterUI* f : filters) {
        bool handled = false;
        int64_t r = f->MessageHandler(msg, wParam, lParam, handled);
        if (handled) {
            result = r;
            return true;
        }
    }
    // Coordinates are read as signed 16-bit halves, so points left of or above the client area
    // come out negative.
    Point pt{LParamX(lParam), LParamY(lParam)};
    bool enabledWindow = !window_ || window_->IsEnabled();
    // A press, the wheel, a key, or the window going away, minimised or resized: the tooltip
    // named something the user has moved on from.
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MOUSEWHEEL ||
        msg == WM_KEYDOWN || msg == WM_DESTROY || msg == WM_SIZE)
        CTooltipWnd::Hide(this);
    switch (msg) {
        case WM_SIZE:
            // The size halves are masked back to unsigned, so a width such as 40000 is not read as
            // negative.
            SetClientSize({LParamX(lParam) & 0xFFFF, LParamY(lParam) & 0xFFFF});
            return false;
        case WM_TIMER:
            return OnTimer(static_cast<uint32_t>(wParam));
        case WM_MOUSEMOVE:
            if (enabledWindow)
                HandleMouse(UIEvent::MouseMove, pt, wParam);
            return false;
        case WM_LBUTTONDOWN:
            if (enabledWindow)
                HandleMouse(UIEvent::ButtonDown, pt, wParam);
            return false;
        case WM_LBUTTONUP:
            if (enabledWindow)
                HandleMouse(UIEvent::ButtonUp, pt, wParam);
            return false;
        case WM_LBUTTONDBLCLK:
            if (enabledWindow)
                HandleMouse(UIEvent::DblClick, pt, wParam);
            return false;
        case WM_RBUTTONDOWN:
            if (enabledWindow)
                HandleMouse(UIEvent::RButtonDown, pt, wParam);
            return false;
        case WM_RBUTTONUP:
            if (enabledWindow)
                HandleMouse(UIEvent::RButtonUp, pt, wParam);
            return false;
        case WM_MOUSEWHEEL:
            if (enabledWindow)
                HandleMouse(UIEvent::ScrollWheel, pt, wParam);
            return false;
        case WM_MOUSELEAVE:
            SetHot(nullptr, pt);
            CTooltipWnd::Hide(this);
            return false;
        case WM_MOUSEHOVER:
            // The pointer rested: the control under it hears of it (hover effects), and its
            // tooltip, or the nearest one of the layouts around it, shows.
            if (hot_ && enabledWindow) {
                TEventUI e;
                e.type = UIEvent::MouseHover;
                e.pSender = hot_;
                e.ptMouse = pt;
                e.wParam = wParam;
                e.dwTimestamp = static_cast<uint32_t>(platform::NowMs());
                hot_->DoEvent(e);
                ShowTooltipAt(pt);
            }
            return false;
        case WM_KEYDOWN:
            // PageUp and PageDown scroll a view and return here when the window is enabled; when
            // it is not they fall through and are dropped by the check below, so the focused
            // control never hears them.
            if ((wParam == kVkPageUp || wParam == kVkPageDown) && enabledWindow) {
                if (IVerticalScrollUI* s = PageScrollTarget())
                    ScrollByPage(s, wParam == kVkPageDown ? 1 : -1);
                return false;
            }
            [[fallthrough]];
        case WM_KEYUP:
        case WM_CHAR: {
            // Key events reach only an enabled focused control in an enabled window.
            if (!focus_ || !enabledWindow || !focus_->IsEffectivelyEnabled())
                return false;
            TEventUI e;
            e.type = msg == WM_KEYDOWN ? UIEvent::KeyDown
                     : msg == WM_KEYUP ? UIEvent::KeyUp
                                       : UIEvent::Char;
            e.pSender = focus_;
            e.chKey = static_cast<uint32_t>(wParam);
            e.lParam = lParam;
            focus_->DoEvent(e);
            return false;
        }
        default:
            return false;
    }
}

IVerticalScrollUI* CPaintManagerUI::PageScrollTarget() const {
    // The view holding the focus, else the one under the pointer, else the first one shown.
    if (focus_ && focus_->IsEffectivelyVisible()) {
        // A view with a positive scroll range is preferred over the view around it.
        if (IVerticalScrollUI* s = AsVerticalScroll(focus_); s && s->ScrollRange() > 0)
            return s;
        if (IVerticalScrollUI* s = ScrollingAncestor(focus_))
            return s;
    }
    if (CControlUI* under = FindControl(lastPointer_)) {
        if (IVerticalScrollUI* s = AsVerticalScroll(under); s && s->ScrollRange() > 0)
            return s;
        if (IVerticalScrollUI* s = ScrollingAncestor(under))
            return s;
    }
    if (!root_)
        return nullptr;
    // Last resort: the first visible view in walk order that can scroll at all.
    CControlUI* first = root_->FindFirst([](CControlUI* c) {
        IVerticalScrollUI* s = AsVerticalScroll(c);
        return s && s->ScrollRange() > 0 && c->IsEffectivelyVisible();
    });
    return AsVerticalScroll(first);
}

void CPaintManagerUI::SetDPI(int dpi) {
    // Zero, negative and unchanged values are ignored; the last also keeps old from ever being 0
    // in the division below.
    if (dpi <= 0 || dpi == dpi_)
        return;
    int old = dpi_;
    dpi_ = dpi;
    needUpdate_ = true;
    Invalidate();
    if (window_ && window_->GetHWND()) {
        Rect r = window_->GetWindowRect();
        // The window keeps its top-left corner and scales by new over old DPI: 800 x 600 at 96
        // becomes 1200 x 900 at 144, with integer division truncating.
        window_->MoveWindow(r.left, r.top, r.Width() * dpi / old, r.Height() * dpi / old);
    }
}

void CPaintManagerUI::SetAllDPI(int dpi) {
    for (CPaintManagerUI* pm : Managers())
        pm->SetDPI(dpi);
}

void CPaintManagerUI::LayoutIfNeeded() {
    if (!needUpdate_ || !root_)
        return;
    needUpdate_ = false;
    // The root always fills the client area from its origin.
    root_->SetPos({0, 0, client_.cx, client_.cy});
    Invalidate();
}

void CPaintManagerUI::SetClientSize(Size size) {
    if (size == client_)
        return;
    client_ = size;
    needUpdate_ = true;
    Invalidate();
}

void CPaintManagerUI::Invalidate(const Rect& rc) {
    // A part mark adds nothing when the whole area is already marked, and an empty rectangle is
    // ignored.
    if (fullDirty_ || rc.Empty())
        return;
    // Marks merge into their bounding box: {0,0,10,10} and {20,5,30,15} give {0,0,30,15}.
    invalid_ = dirty_
                   ? Rect{std::min(invalid_.left, rc.left), std::min(invalid_.top, rc.top),
                          std::max(invalid_.right, rc.right), std::max(invalid_.bottom, rc.bottom)}
                   : rc;
    dirty_ = true;
}

Rect CPaintManagerUI::TakeInvalidRect() {
    Rect client{0, 0, client_.cx, client_.cy};
    // Nothing dirty gives an empty rectangle; a whole-area mark gives the client area; part marks
    // are clipped to it.
    Rect r = !dirty_ ? Rect{} : fullDirty_ ? client : invalid_.Intersect(client);
    dirty_ = fullDirty_ = false;
    invalid_ = {};
    return r;
}

bool CPaintManagerUI::IsCaptionAt(Point pt) const {
    // An all-zero caption, or a disabled window, never moves the window.
    if (caption_ == Rect{} || (window_ && !window_->IsEnabled()))
        return false;
    // The caption is scaled by DPI, with right kept as a distance from the right edge: caption
    // {0,0,0,32} at 144 DPI in a 1200 px wide client covers {0,0,1200,48}.
    Rect area{Scale(caption_.left), Scale(caption_.top), client_.cx - Scale(caption_.right),
              Scale(caption_.bottom)};
    if (!area.Contains(pt))
        return false;
    CControlUI* c = FindControl(pt);
    // A press on no control inside the caption moves the window.
    if (!c)
        return true;
    for (const char* takesPresses : {"Button", "Edit", "Progress", "Combo", "List", "ListItem"})
        if (c->GetInterface(takesPresses))
            return false;
    return true;
}

void CPaintManagerUI::SetSharedFont(int id, const FontInfo& font) {
    SharedFonts()[id] = font;
}

void CPaintManagerUI::ClearSharedFonts() {
    SharedFonts().clear();
}

const FontInfo* CPaintManagerUI::GetFont(int id) const {
    // This window's own font of a number wins over the shared one of the same number; null when
    // neither exists.
    if (auto it = fonts_.find(id); it != fonts_.end())
        return &it->second;
    auto& shared = SharedFonts();
    if (auto it = shared.find(id); it != shared.end())
        return &it->second;
    return nullptr;
}

const FontInfo& CPaintManagerUI::GetDefaultFont() const {
    // Used only when no font -1 is set anywhere.
    static const FontInfo fallback{"Noto Sans", 14, false, false, false};
    const FontInfo* f = GetFont(-1);
    return f ? *f : fallback;
}

void CPaintManagerUI::ReapObjects(CControlUI* control) {
    // Each pointer the manager keeps to the control is dropped, its timers are stopped and its
    // queued notifications removed, so nothing later reaches a deleted control through this
    // manager.
    if (focus_ == control)
        focus_ = nullptr;
    if (hot_ == control)
        hot_ = nullptr;
    if (capture_ == control)
        capture_ = nullptr;
    KillTimers(control);
    std::erase_if(asyncNotifications_, [&](const TNotifyUI& n) { return n.pSender == control; });
    if (root_ == control)
        root_ = nullptr;
}

}  // namespace dravik::ui
