#pragma once
// The mouse page's handlers in the main window's routing tables: every route row the mouse
// performance page owns runs against the selected device page when it is a mouse.
#include <functional>

#include "app/NotifyRoutes.h"

namespace dravik {

class COrvaneUSBDevice;

struct MouseRouteTables {
    RouteTable* click;
    RouteTable* select;
    RouteTable* value;
    RouteTable* moveValue;
    RouteTable* killFocus;
    RouteTable* combo;
};

void BindMouseRoutes(const MouseRouteTables& tables,
                     std::function<COrvaneUSBDevice*()> selectedDevice);

}  // namespace dravik
