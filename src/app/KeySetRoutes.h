#pragma once
// The key-assignment editor's handlers in the main window: the key buttons of the device
// picture, the editor's controls, its key capture and its messages. Each acts on the selected
// device page when it is a mouse.
#include "app/NotifyRoutes.h"

namespace dravik {

class CMainWnd;

struct KeySetRouteTables {
    RouteTable* click;
    RouteTable* select;
    RouteTable* killFocus;
    RouteTable* setFocus;
    RouteTable* combo;
};

void BindKeySetRoutes(const KeySetRouteTables& tables, CMainWnd& wnd);
// Once the window and its pages exist: the capture routine and the pages' message boxes.
void AttachKeySetEditor(CMainWnd& wnd);
// The window was deactivated or hidden: a running key capture ends with the edit's focus.
void EndKeyCapture(CMainWnd& wnd);

}  // namespace dravik
