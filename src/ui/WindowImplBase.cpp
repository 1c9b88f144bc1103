/*
 * Builds a window's content from a skin layout and routes its messages. HandleMessage first offers
 * each message to HandleCustomMessage. It then handles create, destroy, show and size itself, and
 * passes anything still unhandled to the paint manager and then to CWindowWnd. On creation the
 * layout is built into pm_, and an owned window takes its owner's DPI. "windowinit" goes out at
 * most once, on the first show or on an explicit SendWindowInit call. Clicks on "closebtn" and
 * "minbtn" close or minimise the window.
 */
#include "ui/WindowImplBase.h"

#include "platform/Trace.h"

namespace dravik::ui {

void WindowImplBase::Notify(TNotifyUI& msg) {
    if (msg.sType == "click") {
        OnClick(msg);
    }
    // Every notification reaches the pump, clicks included, so a subclass handler for a click
    // still runs after OnClick.
    NotifyPump(msg);
}

void WindowImplBase::OnClick(TNotifyUI& msg) {
    // A notification with no sender cannot be matched by name, so it is ignored.
    if (!msg.pSender)
        return;
    const std::string& name = msg.pSender->GetName();
    if (name == "closebtn")
        Close(IDOK);
    else if (name == "minbtn")
        SetMinimized(true);
}

int64_t WindowImplBase::HandleCustomMessage(uint32_t, uint64_t, int64_t, bool& handled) {
    handled = false;
    return 0;
}

namespace {
int OwnerDpi(HWND owner) {
    if (!owner)
        return 0;
    // Scans every paint manager for the one drawing into the owner; 0 means there is no owner or
    // none was found, and the default DPI stays.
    for (CPaintManagerUI* pm : CPaintManagerUI::AllManagers())
        if (pm->GetPaintWindow() == owner)
            return pm->GetDPI();
    return 0;
}
}  // namespace

int64_t WindowImplBase::OnCreate() {
    pm_.Init(this);
    pm_.SetClientSize({GetWindowRect().Width(), GetWindowRect().Height()});
    // An owned window (a dialog, a menu) is drawn at its owner's DPI, and its layout's size is
    // scaled once, by the builder.
    if (const int dpi = OwnerDpi(GetOwner()))
        pm_.SetDPI(dpi);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(GetSkinFile(), "", this, &pm_);
    if (!root) {
        platform::Trace("layout %s could not be built: %s", GetSkinFile().c_str(),
                        builder.LastError().c_str());
        // pm_ is then left without a root, which callers such as CSetWnd::Open check; InitWindow
        // is not called.
        return -1;
    }
    pm_.AttachDialog(root);
    pm_.AddNotifier(this);
    InitWindow();
    return 0;
}

void WindowImplBase::SendWindowInit() {
    // windowInitSent_ keeps this to one send; a window whose layout failed has no root and never
    // sends.
    if (windowInitSent_ || !pm_.GetRoot())
        return;
    windowInitSent_ = true;
    // The layout runs first, so "windowinit" handlers see real control sizes.
    pm_.LayoutIfNeeded();
    pm_.SendNotify(pm_.GetRoot(), "windowinit", 0, 0, true);
}

int64_t WindowImplBase::OnDestroy(bool& handled) {
    handled = false;
    return 0;
}

int64_t WindowImplBase::HandleMessage(uint32_t msg, uint64_t wParam, int64_t lParam) {
    bool handled = false;
    int64_t r = HandleCustomMessage(msg, wParam, lParam, handled);
    if (handled)
        return r;
    switch (msg) {
        case WM_CREATE:
            return OnCreate();
        case WM_DESTROY: {
            r = OnDestroy(handled);
            if (handled)
                return r;
            break;
        }
        case WM_SHOWWINDOW:
            // A nonzero wParam means the window is being shown; hiding does not send the
            // notification.
            if (wParam)
                SendWindowInit();
            break;
        case WM_SIZE:
            pm_.SetClientSize({LParamX(lParam) & 0xFFFF, LParamY(lParam) & 0xFFFF});
            break;
        default:
            break;
    }
    int64_t result = 0;
    // The paint manager sees every message not returned above, including an unhandled WM_DESTROY,
    // WM_SHOWWINDOW and WM_SIZE.
    if (pm_.MessageHandler(msg, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(msg, wParam, lParam);
}

}  // namespace dravik::ui
