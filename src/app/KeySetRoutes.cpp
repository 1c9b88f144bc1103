/*
 * Wires the mouse key-assignment editor and the keyboard's custom-lighting key picture into the
 * main window's routing tables, and joins the device hook's single-key capture to the editor. Most
 * handlers forward a notification to the selected mouse's CKeySetControlUI, and only when the
 * notifying control is one of that editor's own items. Key capture starts when the key edit gains
 * focus and stops when it loses focus, each time by posting kMsgInputHook to the window with 1 or
 * 0. EndKeyCapture forces that loss of focus. AttachKeySetEditor reaches only the mice that
 * discovery lists at the moment it is called.
 */
#include "app/KeySetRoutes.h"

#include <strings.h>

#include "app/Language.h"
#include "app/MainWnd.h"
#include "app/ProfileRoutes.h"
#include "controls/MsgWnd.h"
#include "devices/OrvaneKeyboardDevice.h"
#include "devices/OrvaneMouseDevice.h"
#include "keyset/KeySetControl.h"
#include "macros/DeviceHook.h"
#include "ui/BasicControls.h"
#include "ui/Window.h"

namespace dravik {
namespace {

constexpr const char* kKeyEdit = "keyset_keyboard_text_edit";
constexpr int kKeyFunctionPage = 2;  // the "key_Op_tab" function page

COrvaneMouseDevice* SelectedMouse(CMainWnd& wnd) {
    auto* mouse = dynamic_cast<COrvaneMouseDevice*>(wnd.SelectedDevice());
    // The dynamic_cast also accepts any page built on the mouse class; the kind check narrows it
    // to kKindMouse.
    return mouse && mouse->GetKind() == kKindMouse ? mouse : nullptr;
}

// The editor of the selected mouse page, when the notifying control belongs to it.
CKeySetControlUI* PanelOf(CMainWnd& wnd, ui::TNotifyUI& msg) {
    COrvaneMouseDevice* mouse = SelectedMouse(wnd);
    CKeySetControlUI* panel = mouse ? mouse->KeyPanel() : nullptr;
    // Looking up the sender's name must give back the sender itself, so a control with the same
    // name on another page is not routed to this editor.
    if (!panel || !msg.pSender || panel->Item(msg.pSender->GetName()) != msg.pSender)
        return nullptr;
    return panel;
}

void ToPanel(CMainWnd& wnd, ui::TNotifyUI& msg) {
    if (CKeySetControlUI* panel = PanelOf(wnd, msg))
        panel->OnNotify(msg);
}

}  // namespace

void BindKeySetRoutes(const KeySetRouteTables& t, CMainWnd& wnd) {
    CMainWnd* w = &wnd;
    auto panel = [w](ui::TNotifyUI& msg, int) { ToPanel(*w, msg); };
    // Replaces the handler of an existing row; when SetHandler returns false, an exact-name row
    // owned by "key-assignment editor" is added instead.
    auto set = [&](RouteTable* table, const char* name, RouteTable::Handler h) {
        if (!table->SetHandler(name, h))
            table->Exact(name, "key-assignment editor", h);
    };
    // A key of the picture opens its function; on the mouse a click from another function page
    // brings the key page first.
    t.click->SetHandler("key_", [w](ui::TNotifyUI&, int n) {
        // On the keyboard's lighting page a key is painted in the custom mode.
        auto* keyboard = dynamic_cast<COrvaneKeyboardDevice*>(w->SelectedDevice());
        // The lighting check comes first, so on the keyboard's lighting page a click paints the
        // key instead of selecting one. Negative key numbers are ignored on both paths.
        if (keyboard && n >= 0 && keyboard->GetFunctionPage() == kLightFunctionPage) {
            keyboard->PaintKey(n);
            return;
        }
        COrvaneMouseDevice* mouse = SelectedMouse(*w);
        if (!mouse || n < 0)
            return;
        // The page is switched and the profile menu tab brought in step before SelectKey, so the
        // chosen key shows on the visible key page.
        if (mouse->GetFunctionPage() != kKeyFunctionPage) {
            mouse->SelectFunctionPage(kKeyFunctionPage);
            SelectProfileMenuTab(*mouse, kKeyFunctionPage);
        }
        mouse->SelectKey(n);
    });
    for (const char* n :
         {"key_butt_keysave", "key_butt_keydefalut", "key_butt_keycancel", "key_butt_prosave"})
        set(t.click, n, panel);
    t.select->SetHandler("key_ComBox_check_", panel);
    // Each killFocus row registered under the editor's owner name is rebound to forward to the
    // panel.
    for (const auto& row : t.killFocus->Rows())
        if (row.owner == "key-assignment editor")
            t.killFocus->SetHandler(row.name, panel);
    // This is bound after that loop, so the key edit keeps this handler even if its row has the
    // editor's owner.
    t.killFocus->SetHandler(kKeyEdit, [w](ui::TNotifyUI& msg, int) {
        // Focus left the key edit: the capture ends with it.
        ui::PostMessage(w->GetHWND(), kMsgInputHook, 0, 0);
        ToPanel(*w, msg);
    });
    set(t.setFocus, kKeyEdit, [w](ui::TNotifyUI& msg, int) {
        // The start message (wParam 1) is posted only when the edit belongs to the selected
        // mouse's editor. The end message above is posted on every loss of focus, before
        // forwarding.
        if (PanelOf(*w, msg))
            ui::PostMessage(w->GetHWND(), kMsgInputHook, 1, 0);
    });
    for (const char* n :
         {"keyset_function_combo", "keyset_macro_over_combo", "keyset_mousekey_combo",
          "keyset_mouseswing_combo", "keyset_mousewheel_combo", "keyset_mousedpi_combo",
          "keyset_media_combo", "keyset_system_combo", "keyset_macro_combo", "keyset_gunkey_combo",
          "keyset_combokey_combo", "keyset_key_list"})
        set(t.combo, n, panel);
}

void AttachKeySetEditor(CMainWnd& wnd) {
    CMainWnd* w = &wnd;
    if (CDeviceHook* hook = wnd.Hook())
        hook->SetKeyRoutine("WM_HOOK_KEY_SINGLEKEY_MSG",
                            [w](uint32_t message, const HookKeyRecord& event) {
                                COrvaneMouseDevice* mouse = SelectedMouse(*w);
                                if (CKeySetControlUI* panel = mouse ? mouse->KeyPanel() : nullptr)
                                    panel->Capture(message, event);
                            });
    for (COrvaneUSBDevice* d : wnd.Discovery().Mice())
        if (auto* mouse = dynamic_cast<COrvaneMouseDevice*>(d))
            mouse->SetMessageSink([w](const std::string& key, int number) {
                const std::string text = LookupText(w->GetPaintManager(), key);
                CMsgWnd::ShowMessageBox(w->GetHWND(), "Dravik",
                                        FillPlaceholder(text, std::to_string(number)), w->Dpi(),
                                        false, 0);
            });
}

void EndKeyCapture(CMainWnd& wnd) {
    ui::CPaintManagerUI& pm = wnd.GetPaintManager();
    ui::CControlUI* focus = pm.GetFocus();
    // The name is compared without case. Clearing the focus runs the killfocus route above, which
    // posts the end message and forwards the event to the panel.
    if (focus && strcasecmp(focus->GetName().c_str(), kKeyEdit) == 0)
        pm.SetFocus(nullptr);  // its "killfocus" ends the capture
    // Only a single-key capture is uninstalled; a hook in a macro capture mode keeps running.
    if (CDeviceHook* hook = wnd.Hook(); hook && hook->Mode() == kCaptureSingleKey)
        hook->Uninstall();
}

}  // namespace dravik
