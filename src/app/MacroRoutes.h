#pragma once
// The main window's side of the macro panels: their buttons, delay edits, row menus and menu
// commands, the input capture while one records (the device selector and profile bar are
// locked meanwhile), and the messages they show.
#include <memory>
#include <string>
#include <vector>

#include "app/NotifyRoutes.h"
#include "macroeditor/MacroEditorHost.h"

namespace dravik {

class CMainWnd;
class CDeviceHook;
class CMacroControlUI;
class COrvaneUSBDevice;

class MacroRoutes {
  public:
    explicit MacroRoutes(CMainWnd& wnd) : wnd_(wnd) {}
    // Fills the handlers of the macro rows of the window's tables.
    void Bind(RouteTable& click, RouteTable& killFocus, RouteTable& combo);
    // The recording messages of the capture go to the panel that records.
    void BindHook(CDeviceHook& hook);
    // Every device page with a macro panel binds it to its user folder and loads its library.
    void AttachPages();
    // "menu" on a control; true when it was on a macro row.
    bool OnMenu(ui::TNotifyUI& msg);
    // A popup-menu command; true when a macro panel took it.
    bool OnMenuCommand(const std::string& name);
    // A device went away: a recording on its page ends (the macro is kept, nothing is sent),
    // so that the capture and the locked selector do not outlive the page the user can reach.
    void OnDeviceRemoved();
    CMacroControlUI* RecordingPanel() const { return recording_; }

  private:
    void Attach(COrvaneUSBDevice& page);
    void LockWindow(COrvaneUSBDevice* page, bool lock);
    void ReportSaveResult(COrvaneUSBDevice* page, int result);

    CMainWnd& wnd_;
    CDeviceHook* hook_ = nullptr;
    // Hosts that tie a page's macro panel to its key editor.
    std::vector<std::unique_ptr<MacroEditorHost>> keyHosts_;
    CMacroControlUI* recording_ = nullptr;
    COrvaneUSBDevice* recordingPage_ = nullptr;
};

}  // namespace dravik
