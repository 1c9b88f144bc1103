#pragma once
// The profile bar's buttons and the profile switch, as the main window runs them: each acts on
// the selected device page's bar and then reloads the page so that the device follows the
// selected profile.
#include <string>

#include "app/NotifyRoutes.h"
#include "profiles/ProfileTransfer.h"

namespace dravik {

class CMainWnd;
class COrvaneUSBDevice;

// The ranges a profile imported for this device must keep: its light modes, the editor's
// sliders, and for a mouse the DPI codes its sensor takes.
ImportLimits LimitsOf(COrvaneUSBDevice& device);
// Fills the handlers of the profile rows of the click table.
void BindProfileRoutes(RouteTable& click, CMainWnd& wnd);
// A function tab chosen on a page: its bar shows that tab alone as selected.
void SelectProfileMenuTab(COrvaneUSBDevice& page, int n);
// Timer 1055: the combo's selection becomes the page's profile.
void SwitchProfile(CMainWnd& wnd);
// Tells the user, once, that the selected page's profile list was unreadable and rebuilt.
void ReportProfileListRepair(CMainWnd& wnd);
// Reports a macro download's result r after a switch or reset (mouse rule); the message text,
// empty when nothing is shown. keyboardRule: the keyboard's reset rule.
std::string MacroResultMessage(CMainWnd& wnd, int32_t r, int capacityUnits, bool keyboardRule);
// A language text with its one "%d" (or "%s") replaced by value; other text is left as is.
std::string FillPlaceholder(const std::string& text, const std::string& value);

}  // namespace dravik
