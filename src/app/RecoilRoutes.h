#pragma once
// The recoil editor's rows of the main window's routing tables: each runs on the editor of the
// selected page when it is the mouse page, with the main window's message box and language.
#include "app/NotifyRoutes.h"

namespace dravik {

class CMainWnd;

// Fills the handlers of the "recoil editor" rows of the click, selection and focus tables.
void BindRecoilRoutes(RouteTable& click, RouteTable& select, RouteTable& killFocus, CMainWnd& wnd);

}  // namespace dravik
