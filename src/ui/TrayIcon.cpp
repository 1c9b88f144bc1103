/*
 * Holds the tray icon's settings and, when a factory is installed, a backend that puts the icon on
 * the desktop. Create records the state, asks the factory for a fresh backend, and drops it if
 * Show fails. As a result, IsShown can be true while no desktop shows the icon; HasDesktopTray
 * tells these two cases apart.
 */
#include "ui/TrayIcon.h"

namespace dravik::ui {
namespace {

// A function-local static, so the factory exists before any icon asks for it.
TrayIcon::BackendFactory& Factory() {
    static TrayIcon::BackendFactory factory;
    return factory;
}

}  // namespace

void TrayIcon::SetBackendFactory(BackendFactory factory) {
    Factory() = std::move(factory);
}

TrayIcon::TrayIcon() = default;

TrayIcon::~TrayIcon() {
    Remove();
}

bool TrayIcon::Create(HWND owner, uint32_t iconId, const std::string& tooltip,
                      uint32_t callbackMessage) {
    owner_ = owner;
    iconId_ = iconId;
    tooltip_ = tooltip;
    callback_ = callbackMessage;
    shown_ = owner != 0;
    backend_.reset();
    if (shown_ && Factory()) {
        backend_ = Factory()();
        if (backend_ && !backend_->Show(owner, callbackMessage, tooltip))
            backend_.reset();
    }
    return shown_;
}

void TrayIcon::Remove() {
    shown_ = false;
    backend_.reset();
}

void TrayIcon::SetMenu(const std::vector<TrayMenuItem>& items) {
    if (backend_)
        backend_->SetMenu(items);
}

bool TrayIcon::HasDesktopTray() const {
    return shown_ && backend_ && backend_->HostPresent();
}

}  // namespace dravik::ui
