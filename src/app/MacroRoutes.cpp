/*
 * Connects each device page's macro editor to the main window. Button, focus and combo routes find
 * the editor that owns the notifying control and call one of its operations. The hook's four macro
 * capture modes feed keys and mouse buttons to whichever editor is recording. Attach gives each
 * editor its services: message boxes, capture install and uninstall that also lock device
 * switching and the profile bar, and either a save-result report or, for a mouse with a key
 * editor, a host. recording_ and recordingPage_ are set and cleared together. BindHook must run
 * before a capture starts, since installCapture fails while hook_ is null.
 */
#include "app/MacroRoutes.h"

#include "app/Language.h"
#include "app/MainWnd.h"
#include "app/ProfileRoutes.h"
#include "controls/MsgWnd.h"
#include "devices/OrvaneMouseDevice.h"
#include "devices/ProfileBarHookup.h"
#include "macroeditor/KeySetMacroHost.h"
#include "macroeditor/MacroControl.h"
#include "macros/DeviceHook.h"
#include "macros/MacroBlock.h"
#include "macros/MacroDownload.h"
#include "macros/MacroLibrary.h"
#include "profiles/DeviceProfileUI.h"
#include "ui/PaintManager.h"

namespace dravik {

void MacroRoutes::Bind(RouteTable& click, RouteTable& killFocus, RouteTable& combo) {
    // Turns a CMacroControlUI member pointer into a route handler; a sender with no macro editor
    // is ignored.
    auto on = [](void (CMacroControlUI::*op)()) {
        return [op](ui::TNotifyUI& msg, int) {
            if (CMacroControlUI* panel = MacroControlOf(msg.pSender))
                (panel->*op)();
        };
    };
    const std::pair<const char*, void (CMacroControlUI::*)()> buttons[] = {
        {"macro_btn_starredio", &CMacroControlUI::StartRecordingFromButton},
        {"macro_btn_stopredio", &CMacroControlUI::StopRecordingFromButton},
        {"macro_btn_name_add", &CMacroControlUI::OnAdd},
        {"macro_btn_name_sub", &CMacroControlUI::OnDelete},
        {"macro_btn_name_edit", &CMacroControlUI::OnRename},
        {"macro_btn_save", &CMacroControlUI::OnSave},
        {"macro_btn_cancel", &CMacroControlUI::OnCancel},
        {"macro_btn_export", &CMacroControlUI::OnExport},
        {"macro_btn_import", &CMacroControlUI::OnImport},
        {"macro_btn_delete", &CMacroControlUI::OnDeleteRow},
        {"macro_btn_deleteall", &CMacroControlUI::OnDeleteAll},
    };
    for (const auto& [name, op] : buttons)
        click.SetHandler(name, on(op));
    // The button's name is captured, so one OnMove serves all four move buttons and tells them
    // apart by name.
    for (const char* name :
         {"macro_btn_up", "macro_btn_down", "macro_btn_uptop", "macro_btn_downbottom"})
        click.SetHandler(name, [name](ui::TNotifyUI& msg, int) {
            if (CMacroControlUI* panel = MacroControlOf(msg.pSender))
                panel->OnMove(name);
        });
    // As above, OnInsertMove gets the button's name to choose the direction.
    for (const char* name : {"macro_inset_moveleftkey_btn", "macro_inset_moverightkey_btn",
                             "macro_inset_moveupkey_btn", "macro_inset_movedownkey_btn"})
        click.SetHandler(name, [name](ui::TNotifyUI& msg, int) {
            if (CMacroControlUI* panel = MacroControlOf(msg.pSender))
                panel->OnInsertMove(name);
        });
    killFocus.SetHandler("macro_delay", [](ui::TNotifyUI& msg, int) {
        if (CMacroControlUI* panel = MacroControlOf(msg.pSender))
            panel->OnDelayEdited(msg.pSender);
    });
    combo.SetHandler("macro_name_list", on(&CMacroControlUI::OnMacroSelected));
}

void MacroRoutes::BindHook(CDeviceHook& hook) {
    hook_ = &hook;
    // The same routines are registered under the message names of all four macro capture modes.
    // They check recording_ on delivery, so input that arrives while nothing is recording is
    // dropped.
    for (int mode :
         {kCaptureMacro, kCaptureMacroPrevious, kCaptureMacroLater, kCaptureMacroSingle}) {
        hook.SetKeyRoutine(KeyboardMessageName(mode),
                           [this](uint32_t message, const HookKeyRecord& record) {
                               if (recording_)
                                   recording_->OnHookKey(message, record);
                           });
        hook.SetButtonRoutine(MouseMessageName(mode),
                              [this](uint32_t message, const HookMouseRecord& record) {
                                  if (recording_)
                                      recording_->OnHookButton(message, record);
                              });
    }
}

void MacroRoutes::AttachPages() {
    auto& d = wnd_.Discovery();
    // Both mice and keyboards are covered; null pages are skipped.
    for (auto* list : {&d.Mice(), &d.Keyboards()})
        for (COrvaneUSBDevice* page : *list)
            if (page)
                Attach(*page);
}

void MacroRoutes::Attach(COrvaneUSBDevice& page) {
    CMacroControlUI* panel = FindMacroControl(&page);
    // The Attached check makes Attach safe to repeat: running AttachPages again adds no second set
    // of services or host.
    if (!panel || panel->Attached())
        return;
    COrvaneUSBDevice* pagePtr = &page;
    MacroPanelServices s;
    s.message = [this](const std::string& text, bool isKey, bool confirm) {
        // Returns true only when the box returns 1.
        return CMsgWnd::ShowMessageBox(wnd_.GetHWND(), "Dravik", text, wnd_.Dpi(), isKey,
                                       confirm ? 1 : 0) == 1;
    };
    s.installCapture = [this, panel, pagePtr](int mode) {
        // The recording state and the window lock change only after the hook installs; if the
        // install fails, nothing is touched.
        if (!hook_ || !hook_->Install(mode, wnd_.GetHWND(), 1, 1))
            return false;
        recording_ = panel;
        recordingPage_ = pagePtr;
        LockWindow(pagePtr, true);
        return true;
    };
    s.uninstallCapture = [this, pagePtr] {
        if (hook_)
            hook_->Uninstall();
        // Clears the recording state and unlocks this page, whichever editor was recording.
        recording_ = nullptr;
        recordingPage_ = nullptr;
        LockWindow(pagePtr, false);
    };
    // With no hook, or a hook that does not see the whole desktop, the editor is told to capture
    // its own windows only.
    s.ownWindowsOnly = [this] { return !hook_ || !hook_->SeesWholeDesktop(); };
    auto* mouse = dynamic_cast<COrvaneMouseDevice*>(&page);
    if (CKeySetControlUI* keys = mouse ? mouse->KeyPanel() : nullptr) {
        // The key editor saves to device and reports the outcome itself.
        keyHosts_.push_back(std::make_unique<KeySetMacroHost>(*keys));
        panel->SetHost(keyHosts_.back().get());
    } else {
        s.reportSaveResult = [this, pagePtr](int r) { ReportSaveResult(pagePtr, r); };
    }
    panel->SetServices(std::move(s));
    panel->Attach(page, page.UserDataFolder());
}

void MacroRoutes::LockWindow(COrvaneUSBDevice* page, bool lock) {
    ui::CPaintManagerUI& pm = wnd_.GetPaintManager();
    // While recording, device selection and the page's profile bar are disabled, so the selected
    // page cannot change mid-capture.
    for (const char* n : {"device_select_layout", "device_select_prev", "device_select_next"})
        if (ui::CControlUI* c = pm.FindControl(n))
            c->SetEnabled(!lock);
    if (page)
        if (CDeviceProfileUI* bar = ProfileBarOf(*page))
            bar->SetEnabled(!lock);
}

void MacroRoutes::ReportSaveResult(COrvaneUSBDevice* page, int r) {
    // 0 reports nothing. A negative result shows message_text_7.
    if (r == 0 || !page)
        return;
    std::string text;
    if (r < 0) {
        text = LookupText(wnd_.GetPaintManager(), "message_text_7");
    } else {
        // r is either the event count of a macro over the per-macro limit or the events by which
        // all macros overflow the device's memory: the message gives the events too many.
        CMacroLibrary library(page->UserDataFolder());
        library.Load();
        long long excess = r;
        // A result over the per-macro limit may be one macro's event count: if some used macro has
        // exactly r events, only the excess over the limit is shown. Example: if the limit were
        // 100 and r were 130, a 130-event macro gives 30 in the message; otherwise 130 is shown.
        if (static_cast<size_t>(r) > kMouseMacroEventLimit) {
            std::vector<int> used;
            for (int n : page->CollectMacroList())
                if (n >= 0 && static_cast<size_t>(n) < library.Count())
                    used.push_back(n);
            for (const auto& events : CollectMacroEvents(library, used))
                if (events.size() == static_cast<size_t>(r)) {
                    excess = r - static_cast<long long>(kMouseMacroEventLimit);
                    break;
                }
        }
        text = FillPlaceholder(LookupText(wnd_.GetPaintManager(), "message_text_16"),
                               std::to_string(std::max(1LL, excess)));
    }
    CMsgWnd::ShowMessageBox(wnd_.GetHWND(), "Dravik", text, wnd_.Dpi(), false, 0);
}

void MacroRoutes::OnDeviceRemoved() {
    // Recording stops only when the recording page's own link has closed; removing another device
    // leaves it running.
    if (recording_ && recordingPage_ && !recordingPage_->Link().IsOpen())
        recording_->StopRecording(false);
}

bool MacroRoutes::OnMenu(ui::TNotifyUI& msg) {
    CMacroControlUI* panel = MacroControlOf(msg.pSender);
    if (!panel)
        return false;
    // The menu opens at the x and y packed in lParam.
    panel->OnRowMenu(msg.pSender, ui::LParamX(msg.lParam), ui::LParamY(msg.lParam));
    return true;
}

bool MacroRoutes::OnMenuCommand(const std::string& name) {
    COrvaneUSBDevice* page = wnd_.SelectedDevice();
    // The command carries only a name, so it goes to the selected page's editor.
    CMacroControlUI* panel = page ? FindMacroControl(page) : nullptr;
    return panel && panel->OnMenuCommand(name);
}

}  // namespace dravik
