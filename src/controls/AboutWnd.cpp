/*
 * Runs the About window: Open builds it from its skin, centres it and shows it modally, keeping
 * its handle in the owner's variable meanwhile so a second request returns early. InitWindow fills
 * the version label from the language text, and Notify and HandleCustomMessage route caption
 * buttons and system commands. OnFinalMessage deletes the object, so once a window exists it is
 * released through DestroyWindow rather than delete.
 */
#include "controls/AboutWnd.h"

#include <cstring>

#include "controls/MsgWnd.h"
#include "platform/BuildInfo.h"
#include "ui/ResourceManager.h"

namespace dravik {

// Without a window OnFinalMessage never runs, so the object is deleted directly. With a window but
// no skin root, DestroyWindow leads to the self-delete. heldHandle stays set while ShowModal runs
// and is reset after it returns.
void CAboutWnd::Open(ui::HWND owner, ui::HWND& heldHandle) {
    if (heldHandle && ui::IsWindow(heldHandle))
        return;  // one About window at a time
    auto* wnd = new CAboutWnd;
    ui::HWND h = wnd->Create(
        owner, ui::CResourceManager::GetInstance().GetTextOr("window_title_about", "About Dravik"),
        ui::WS_POPUP | ui::WS_VISIBLE, ui::WS_EX_TOOLWINDOW, 0, 0, 800, 572);
    if (!h || !wnd->GetPaintManager().GetRoot()) {
        if (h)
            wnd->DestroyWindow();
        else
            delete wnd;
        return;
    }
    heldHandle = h;
    wnd->CenterWindow();
    wnd->ShowModal();
    heldHandle = 0;
}

std::string FillBuildInfo(std::string text) {
    auto replace = [&text](const std::string& field, const char* value) {
        for (size_t at = text.find(field); at != std::string::npos;
             at = text.find(field, at + std::strlen(value)))
            text.replace(at, field.size(), value);
    };
    replace("{version}", platform::kVersion);
    replace("{date}", platform::kBuildDate);
    return text;
}

// The hidden label, switched to resource text, turns the key "software_rev_text" into the
// language's text, read back through GetText; if either control is missing the version label keeps
// its skin text.
void CAboutWnd::InitWindow() {
    closeBtn_ = pm_.FindControl("closebtn");
    maxBtn_ = pm_.FindControl("maxbtn");
    restoreBtn_ = pm_.FindControl("restorebtn");
    minBtn_ = pm_.FindControl("minbtn");
    menuBtn_ = pm_.FindControl("menubtn");
    // The version text comes from the language, read back through the hidden lookup label;
    // its "{version}" and "{date}" are the build's.
    ui::CControlUI* lookup = pm_.FindControl("text_test");
    ui::CControlUI* version = pm_.FindControl("software_ver_label");
    if (lookup && version) {
        lookup->SetResourceText(true);
        lookup->SetText("software_rev_text");
        version->SetText(FillBuildInfo(lookup->GetText()));
    }
}

void CAboutWnd::Notify(ui::TNotifyUI& msg) {
    if (msg.sType == "click" && msg.pSender) {
        if (msg.pSender->GetName() == "homepage_btn")
            return;
        // Caption buttons are handled with IDOK as the close result; anything else goes on to
        // NotifyPump.
        if (HandleCaptionButton(*this, msg.pSender->GetName(), ui::IDOK))
            return;
    }
    NotifyPump(msg);
}

void CAboutWnd::SwapZoomButtons() {
    if (maxBtn_)
        maxBtn_->SetVisible(!zoomed_);
    if (restoreBtn_)
        restoreBtn_->SetVisible(zoomed_);
}

// Every WM_SYSCOMMAND is marked handled. The low four bits of wParam are masked off, as system
// command codes require. The zoom buttons swap only when maximise or restore changed zoomed_;
// minimise leaves zoomed_ as it was.
int64_t CAboutWnd::HandleCustomMessage(uint32_t msg, uint64_t wParam, int64_t, bool& handled) {
    handled = false;
    if (msg == ui::WM_SYSCOMMAND) {
        handled = true;
        const uint64_t cmd = wParam & 0xFFF0;
        if (cmd == ui::SC_CLOSE) {
            // Closing the About window closes only this window, never the program.
            Close(ui::IDOK);
            return 0;
        }
        bool wasZoomed = zoomed_;
        if (cmd == ui::SC_MAXIMIZE)
            zoomed_ = true;
        if (cmd == ui::SC_RESTORE)
            zoomed_ = false;
        if (cmd == ui::SC_MINIMIZE)
            SetMinimized(true);
        if (zoomed_ != wasZoomed)
            SwapZoomButtons();
        return 0;
    }
    // Timer 1 is killed at its first tick.
    if (msg == ui::WM_TIMER && wParam == 1) {
        ui::KillTimer(GetHWND(), 1);
        handled = true;
        return 0;
    }
    // A language change relays out and repaints, so resource texts are drawn in the new language.
    if (msg == kLanguageChangedMessage) {
        pm_.NeedUpdate();
        pm_.Invalidate();
        handled = true;
    }
    return 0;
}

}  // namespace dravik
