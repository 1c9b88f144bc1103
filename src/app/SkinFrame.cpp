/*
 * Runs the background-choice popup and passes each choice to listeners. CSkinFrame::Open creates
 * at most one frame, recorded in gOpenFrame, and places it under its anchor. Clicks publish a
 * colour or an image through the shared SkinObserver, and image choices and resets are also saved
 * to main.ini in the user data folder. CSkinReceiver applies a published choice to its window's
 * root control. The frame closes when it loses focus and deletes itself once no click handler is
 * still running.
 */
#include "app/SkinFrame.h"

#include <strings.h>

#include "app/IniFile.h"
#include "app/SkinImage.h"
#include "controls/MsgWnd.h"
#include "platform/FileDialog.h"
#include "platform/Folders.h"
#include "platform/Trace.h"
#include "ui/Container.h"
#include "ui/ResourceManager.h"

namespace dravik {
namespace {

// Handle of the open frame, or 0; OnFinalMessage clears it for that window.
ui::HWND gOpenFrame = 0;

bool Is(const std::string& name, const char* expected) {
    return strcasecmp(name.c_str(), expected) == 0;
}

}  // namespace

SkinObserver& TheSkinObserver() {
    // A function-local static: one observer, created on first use and shared by every caller.
    static SkinObserver observer;
    return observer;
}

std::filesystem::path SkinIniFile() {
    const auto folder = platform::UserDataFolder();
    // Empty when the user data folder is unknown, which makes WriteSkinChoice return false.
    return folder.empty() ? std::filesystem::path() : folder / "main.ini";
}

bool WriteSkinChoice(const std::filesystem::path& ini, int flags, const std::string& image) {
    if (ini.empty())
        return false;
    IniFile file = IniFile::Load(ini);
    // FLAGS is 1 for a chosen image and 0 after a reset.
    file.Set(kSkinIniSection, "FLAGS", std::to_string(flags));
    file.Set(kSkinIniSection, "IMAGE", image);
    return file.Save(ini);
}

int CSkinReceiver::OnPublish(SkinChangedParam param) {
    ui::CControlUI* root = manager_.FindControl("root");
    if (!root)
        return 1;
    // A colour clears the image, and an image sets colour 0, so only one background shows. The
    // result is 1 whether or not a root was found.
    if (param.colorFlag) {
        root->SetBkColor(param.bkColor);
        root->SetBkImage("");
    } else {
        root->SetBkColor(0);
        root->SetBkImage(param.bkImage);
    }
    manager_.Invalidate();
    return 1;
}

ui::HWND CSkinFrame::OpenFrame() {
    return gOpenFrame && ui::IsWindow(gOpenFrame) ? gOpenFrame : 0;
}

void CSkinFrame::Open(ui::HWND owner, ui::CControlUI* anchor, int dpi) {
    if (OpenFrame())
        return;  // at most one frame
    auto* frame = new CSkinFrame(owner, anchor);
    ui::HWND h = frame->Create(
        0, ui::CResourceManager::GetInstance().GetTextOr("window_title_background", "Background"),
        ui::WS_POPUP | ui::WS_VISIBLE, ui::WS_EX_TOOLWINDOW | ui::WS_EX_TOPMOST, 0, 0, 10, 10);
    // When creation fails, the frame is deleted at once and gOpenFrame is not changed.
    if (!h) {
        delete frame;
        return;
    }
    gOpenFrame = h;
    if (dpi != 96)
        frame->GetPaintManager().SetDPI(dpi);
    frame->Place();
}

void CSkinFrame::InitWindow() {
    SetIcon(128);
    ShowPage(0);
}

void CSkinFrame::ShowPage(int page) {
    if (auto* tab = dynamic_cast<ui::CTabLayoutUI*>(pm_.FindControl("skin_tab")))
        tab->SelectItem(page);
    // The page buttons show which page is up.
    const char* names[2] = {"skin_image", "skin_color"};
    for (int i = 0; i < 2; ++i)
        if (ui::CControlUI* b = pm_.FindControl(names[i])) {
            b->SetBkColor(i == page ? 0xFF2A2E36 : 0);
            b->SetAttribute("textcolor", i == page ? "#FFE8EAED" : "#FFB0B4BA");
        }
}

void CSkinFrame::Place() {
    ui::CWindowWnd* owner = ui::WindowFromHandle(owner_);
    if (!anchor_ || !owner)
        return;  // stays where it was created
    const ui::Rect a = anchor_->GetPos();
    const ui::Rect o = owner->GetWindowRect();
    const ui::Rect self = GetWindowRect();
    // The frame's right edge lines up with the anchor's right edge and its top with the anchor's
    // bottom, offset by the owner's origin: owner at (100, 50), anchor right 400 and bottom 30,
    // and frame width 200 give (300, 80).
    MoveWindow(o.left + a.right - self.Width(), o.top + a.bottom, self.Width(), self.Height());
}

void CSkinFrame::Notify(ui::TNotifyUI& msg) {
    if (msg.sType == "click" && msg.pSender) {
        // If the window is finished while OnClickControl runs, OnFinalMessage only sets
        // deletePending_, and the object is deleted here once the outermost handler returns.
        ++handlerDepth_;
        OnClickControl(msg.pSender);
        --handlerDepth_;
        if (deletePending_ && handlerDepth_ == 0)
            delete this;  // the window went while a handler ran
        return;
    }
    NotifyPump(msg);
}

void CSkinFrame::OnClickControl(ui::CControlUI* sender) {
    const std::string& name = sender->GetName();
    if (Is(name, "skin_image_btn")) {
        const std::string image = sender->GetUserData();
        TheSkinObserver().Publish({false, 0, image});
        // Image choices and resets are saved; colour and custom choices are only published.
        WriteSkinChoice(SkinIniFile(), 1, image);
    } else if (Is(name, "skin_color_btn")) {
        TheSkinObserver().Publish({true, sender->GetBkColor(), ""});
    } else if (Is(name, "skin_color") || Is(name, "skin_image")) {
        ShowPage(Is(name, "skin_color") ? 1 : 0);
    } else if (Is(name, "skin_reset")) {
        TheSkinObserver().Publish({false, 0, kDefaultBackground});
        WriteSkinChoice(SkinIniFile(), 0, kDefaultBackground);
    } else if (Is(name, "skin_Custom")) {
        ChooseCustomImage();
    }
}

void CSkinFrame::ChooseCustomImage() {
    platform::FileDialogRequest request;
    request.title = "Dravik";
    request.filterName = "PNG";
    request.filterPattern = "*.png";
    const auto chosen = platform::AskFileToOpen(request);
    if (!chosen)
        return;  // cancelled: nothing changes
    const auto folder = platform::UserDataFolder("skin");
    const CustomImage image = PrepareCustomImage(*chosen, folder);
    std::optional<std::string> imageString;
    // Both steps must succeed. On a failure the message key is the image's own error key, or
    // skin_custom_bad_image when the copy worked but gave no image string.
    if (image.ok)
        imageString = ImageStringForPath(image.copy.string());
    if (!imageString) {
        platform::Trace("custom background refused: %s", chosen->c_str());
        TellFailure(image.ok ? "skin_custom_bad_image" : image.errorKey);
        return;  // the old background stays
    }
    TheSkinObserver().Publish({false, 0, *imageString});
}

void CSkinFrame::TellFailure(const std::string& key) {
    int dpi = pm_.GetDPI();
    CMsgWnd::ShowMessageBox(owner_, "Dravik", key, dpi, true, 0);
}

int64_t CSkinFrame::HandleCustomMessage(uint32_t msg, uint64_t, int64_t, bool& handled) {
    handled = false;
    // IsClosing keeps a frame that is already closing from being closed a second time.
    if (msg == ui::WM_KILLFOCUS && !IsClosing()) {
        Close(ui::IDCANCEL);  // a click elsewhere dismisses the frame
        handled = true;
    }
    return 0;
}

void CSkinFrame::OnFinalMessage(ui::HWND hwnd) {
    if (gOpenFrame == hwnd)
        gOpenFrame = 0;
    if (handlerDepth_ > 0) {
        deletePending_ = true;
        return;
    }
    delete this;
}

}  // namespace dravik
