#pragma once
// The tray icon on Linux desktops: a StatusNotifierItem on the session bus, registered with the
// desktop's StatusNotifierWatcher, with its menu served through libdbusmenu. Its D-Bus work runs
// on a thread of its own that runs GLib's default main context; what the user does with the icon
// reaches the owner window as the tray callback message and menu commands, on the UI thread.
#include <memory>

#include "ui/TrayIcon.h"

namespace dravik::ui {

// A backend for TrayIcon; it shows nothing (Show fails) when there is no session bus.
std::unique_ptr<TrayBackend> MakeStatusNotifierTray();

}  // namespace dravik::ui
