#pragma once
// The keyboard settings page's handlers in the main window's routing tables: its rows run
// against the selected device page when it is a keyboard. The polling-rate options share their
// row with the mouse; any other page still reaches the handler the row had before.
#include <functional>

#include "app/NotifyRoutes.h"

namespace dravik {

class COrvaneUSBDevice;

struct KeyboardRouteTables {
    RouteTable* click;
    RouteTable* select;
    RouteTable* value;
};

void BindKeyboardRoutes(const KeyboardRouteTables& tables,
                        std::function<COrvaneUSBDevice*()> selectedDevice);

}  // namespace dravik
