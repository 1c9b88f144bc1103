/*
 * Connects the recoil editor's routing rows to the editor on the selected mouse page.
 * BindRecoilRoutes finds the rows owned by kOwner in the click, select and kill-focus tables and
 * gives each a handler. When fired, the handler checks that the selected device is a mouse of kind
 * kKindMouse, gives its editor a host built on the main window, and forwards the notification with
 * the row's name as prefix.
 */
#include "app/RecoilRoutes.h"

#include "app/Language.h"
#include "app/MainWnd.h"
#include "controls/MsgWnd.h"
#include "devices/OrvaneMouseDevice.h"
#include "recoil/ShootControl.h"

namespace dravik {
namespace {

constexpr const char* kOwner = "recoil editor";

recoil::ShootEditorHost WindowHost(CMainWnd& wnd) {
    recoil::ShootEditorHost host;
    // The host's callbacks hold the window by reference, and a new host is set on every
    // notification.
    host.text = [&wnd](const std::string& key) { return LookupText(wnd.GetPaintManager(), key); };
    host.confirm = [&wnd](const std::string& key) {
        return CMsgWnd::ShowMessageBox(wnd.GetHWND(), "Dravik", key, wnd.Dpi(), true, 1) == 1;
    };
    host.tell = [&wnd](const std::string& key) {
        CMsgWnd::ShowMessageBox(wnd.GetHWND(), "Dravik", key, wnd.Dpi(), true, 0);
    };
    return host;
}

}  // namespace

void BindRecoilRoutes(RouteTable& click, RouteTable& select, RouteTable& killFocus, CMainWnd& wnd) {
    auto handler = [&wnd](const std::string& prefix) {
        return [&wnd, prefix](ui::TNotifyUI& msg, int number) {
            auto* mouse = dynamic_cast<COrvaneMouseDevice*>(wnd.SelectedDevice());
            if (!mouse || mouse->GetKind() != kKindMouse)
                return;
            if (recoil::CShootControlUI* editor = recoil::FindShootControl(mouse)) {
                editor->SetHost(WindowHost(wnd));
                editor->OnNotify(msg, prefix, number);
            }
        };
    };
    for (RouteTable* table : {&click, &select, &killFocus})
        for (const RouteTable::Route& row : table->Rows())
            if (row.owner == kOwner)
                table->SetHandler(row.name, handler(row.name));
}

}  // namespace dravik
