// The main window's side of the settings window, the firmware check and the skin frame: the
// main window's dispatch lines call these.
#include "app/Language.h"
#include "app/MainWnd.h"
#include "app/SkinFrame.h"
#include "controls/MsgWnd.h"
#include "devices/OrvaneUSBDevice.h"
#include "platform/Folders.h"
#include "platform/SettingsStore.h"
#include "update/FirmwareUpdate.h"
#include "update/SetWnd.h"
#include "update/VersionTable.h"

namespace dravik {

// Creates the skin receiver and attaches it to the skin observer, then fills a FirmwareUpdateHost
// with callbacks into this window and hands it to a new FirmwareUpdate; until this has run,
// OnFirmwareVersion drops every report.
void CMainWnd::InitSettingsAndSkin() {
    skinReceiver_ = std::make_unique<CSkinReceiver>(pm_);
    TheSkinObserver().AttachReceiver(skinReceiver_.get());

    FirmwareUpdateHost host;
    // The lookup runs when the updater asks, so it follows the current selection and yields null
    // when no device page is selected.
    host.selectedLink = [this]() -> DeviceLink* {
        COrvaneUSBDevice* d = SelectedDevice();
        return d ? &d->Link() : nullptr;
    };
    host.setLinkConfirmed = [this](bool on) { discovery_.SetLinkConfirmed(on); };
    host.showLinkOverlay = [this] {
        if (ui::CControlUI* overlay = pm_.FindControl("No_device_Link"))
            overlay->SetVisible(true);
    };
    // Only a box result of 1 counts as consent; any other result declines the update.
    host.askUpdate = [this] {
        return CMsgWnd::ShowMessageBox(GetHWND(), LookupText(pm_, "UpdateTiShi"), "UpdateTiShiText",
                                       dpi_, true, 1) == 1;
    };
    host.tellLaunchFailed = [this] {
        CMsgWnd::ShowMessageBox(GetHWND(), LookupText(pm_, "UpdateTiShi"), "UpdateLaunchFailText",
                                dpi_, true, 0);
    };
    // The handle is captured instead of this, and the close is posted, so it runs after the
    // prompt's handler returns; the task finds the window again by handle and does nothing if the
    // handle no longer maps to a CMainWnd.
    host.quit = [hwnd = GetHWND()] {
        // The exit path of the tray menu, once the prompt's handler has returned.
        ui::PostTask([hwnd] {
            if (auto* w = dynamic_cast<CMainWnd*>(ui::WindowFromHandle(hwnd))) {
                w->CloseChildWindows();
                w->Close(ui::IDOK);
            }
        });
    };
    host.programFolder = platform::ProgramFolder();
    firmware_ = std::make_unique<FirmwareUpdate>(std::move(host));
}

void CMainWnd::OnFirmwareVersion(int64_t version) {
    if (firmware_)
        firmware_->OnVersionReport(version);
}

void CMainWnd::OpenSettings(bool centred) {
    // Keeps to one settings window: a handle that still names a live window means it is already
    // open.
    if (setWindow_ && ui::IsWindow(setWindow_))
        return;
    const platform::SettingsStore store;
    const auto installed = InstalledVersionText(store);
    // Without installed version text the number is 0 and the version label is empty; otherwise the
    // label is the text with "V" in front.
    const uint32_t number = installed ? ParseDisplayVersion(*installed) : 0;
    CSetWnd::OpenArgs args;
    args.owner = GetHWND();
    args.dpi = dpi_;
    args.entries = BuildVersionList(discovery_, number, installed ? "V" + *installed : "");
    args.centred = centred;
    args.languageConfig = platform::ProgramFolder() / "DefaultData" / "Language.config";
    CSetWnd::Open(std::move(args), setWindow_);
}

void CMainWnd::OpenSkinFrame() {
    CSkinFrame::Open(GetHWND(), pm_.FindControl("skinbtn"), dpi_);
}

// The settings window's workers are stopped before it closes; a stale handle, or one that is not a
// CSetWnd, is skipped.
void CMainWnd::CloseSettingsWindow() {
    if (setWindow_ && ui::IsWindow(setWindow_))
        if (auto* w = dynamic_cast<CSetWnd*>(ui::WindowFromHandle(setWindow_))) {
            w->StopWorkers();
            w->Close(0);
        }
}

}  // namespace dravik
