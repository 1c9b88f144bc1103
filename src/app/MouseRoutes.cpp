/*
 * Binds the mouse performance page's control names in six route tables to handlers that act on the
 * selected device when it is a mouse. A row that already has the name gets its handler replaced;
 * otherwise a new row owned by "mouse performance page" is added. Repeating the binding therefore
 * adds no duplicate rows.
 */
#include "app/MouseRoutes.h"

#include "devices/OrvaneMouseDevice.h"
#include "ui/Control.h"

namespace dravik {

void BindMouseRoutes(const MouseRouteTables& t, std::function<COrvaneUSBDevice*()> selected) {
    auto handler = [selected](const std::string& prefix) {
        // The device is fetched at dispatch time, not bind time; a null device, a non-mouse page
        // or another kind is ignored. OnPageNotify gets the row's name and the number: the digits
        // after a prefix, -1 for an exact name.
        return [selected, prefix](ui::TNotifyUI& msg, int number) {
            auto* mouse = dynamic_cast<COrvaneMouseDevice*>(selected());
            if (mouse && mouse->GetKind() == kKindMouse)
                mouse->OnPageNotify(msg, prefix, number);
        };
    };
    auto bind = [&](RouteTable* table, const char* name) {
        if (!table->SetHandler(name, handler(name)))
            table->Exact(name, "mouse performance page", handler(name));
    };
    auto bindPrefix = [&](RouteTable* table, const char* prefix) {
        if (!table->SetHandler(prefix, handler(prefix)))
            table->Prefix(prefix, "mouse performance page", handler(prefix));
    };
    bindPrefix(t.click, "windowdeviceset_");
    bindPrefix(t.click, "DPI_color_option_");
    for (const char* p : {"DPI_enable_check_", "DPI_select_check_", "Silent_Altitude_option_",
                          "Linear_Calibration_option_", "Ripple_option_",
                          "mouse_device_seting_option_", "polling_rate_option_"})
        bindPrefix(t.select, p);
    bind(t.select, "pointer_precision_check");
    bind(t.select, "scrolls_page_check");
    bindPrefix(t.value, "DPI_slider_");
    for (const char* n : {"double_click_slider", "pointer_speed_slider", "scroll_speed_slider"})
        bind(t.value, n);
    // "DPI_slider_" is also bound in the value table, so these sliders reach the mouse page both
    // while moving and on a value change.
    bindPrefix(t.moveValue, "DPI_slider_");
    bindPrefix(t.moveValue, "kelvo_DPI_slider_");
    bindPrefix(t.killFocus, "DPI_edit_");
    bindPrefix(t.killFocus, "kelvo_DPI_edit_");
    for (const char* n : {"Anti_Shake_combo_timeSelect", "ble_sleep1_combo", "ble_sleep2_combo",
                          "device_sleep1_combo", "device_sleep2_combo"})
        bind(t.combo, n);
}

}  // namespace dravik
