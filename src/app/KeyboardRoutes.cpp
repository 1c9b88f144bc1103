/*
 * Wraps keyboard settings handlers around the main window's routing table rows: each named row's
 * previous handler is captured, and a new one is installed that asks the selector at notify time.
 * A keyboard page gets OnSettingsNotify with the row's name and number; any other page falls
 * through to the previous handler.
 */
#include "app/KeyboardRoutes.h"

#include "devices/OrvaneKeyboardDevice.h"

namespace dravik {

void BindKeyboardRoutes(const KeyboardRouteTables& t, std::function<COrvaneUSBDevice*()> selected) {
    auto bind = [&](RouteTable* table, const std::string& name, bool prefix) {
        RouteTable::Handler before;
        // If several rows share the name, the last one's handler is the one kept.
        for (const auto& row : table->Rows())
            if (row.name == name)
                before = row.handler;
        RouteTable::Handler h = [selected, name, before](ui::TNotifyUI& msg, int number) {
            if (auto* keyboard = dynamic_cast<COrvaneKeyboardDevice*>(selected())) {
                keyboard->OnSettingsNotify(msg, name, number);
                return;
            }
            if (before)
                before(msg, number);
        };
        // With no existing row, a prefix or exact row owned by "keyboard settings" is added.
        // before is then empty, so non-keyboard pages do nothing.
        if (!table->SetHandler(name, h)) {
            if (prefix)
                table->Prefix(name, "keyboard settings", h);
            else
                table->Exact(name, "keyboard settings", h);
        }
    };
    bind(t.select, "polling_rate_option_", true);
    bind(t.select, "repeat_delay_check_", true);
    for (const char* n : {"winlockflag_option", "wflag_option", "6flag_option"})
        bind(t.select, n, false);
    bind(t.value, "repeat_rate_slider", false);
    bind(t.click, "reset_repeat_btn", false);
}

}  // namespace dravik
