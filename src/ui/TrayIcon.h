#pragma once
// The tray-icon interface. A tray icon reports clicks to its owner window as the callback message
// (0x401 in this system) with the mouse message in lParam, and its menu's choices as the menu
// command message, as the program's own pop-up menu does. Where the desktop shows tray icons a
// backend puts the icon there (the program installs one at start); without a backend (headless,
// tests) the icon only remembers its state, and tests drive the owner through the callback.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Messages.h"

namespace dravik::ui {

struct TrayMenuItem {
    std::string name;  // the command's name ("exit", "about_menu" ...)
    std::string text;  // the label in the current language
};

// What a desktop tray does with the icon; called on the UI thread.
class TrayBackend {
  public:
    virtual ~TrayBackend() = default;
    // Puts the icon up; false when this desktop offers no way to show it.
    virtual bool Show(HWND owner, uint32_t callbackMessage, const std::string& tooltip) = 0;
    virtual void SetMenu(const std::vector<TrayMenuItem>& items) = 0;
    // Whether a tray on the desktop shows the icon now, so that a hidden window can come back.
    virtual bool HostPresent() = 0;
};

class TrayIcon {
  public:
    using BackendFactory = std::function<std::unique_ptr<TrayBackend>()>;
    // The backend every icon created from now on uses (none: the icon is only remembered).
    static void SetBackendFactory(BackendFactory factory);

    TrayIcon();
    ~TrayIcon();
    bool Create(HWND owner, uint32_t iconId, const std::string& tooltip, uint32_t callbackMessage);
    void Remove();
    void SetMenu(const std::vector<TrayMenuItem>& items);
    bool IsShown() const { return shown_; }
    // Whether a desktop tray shows the icon, i.e. a window hidden to the tray can be brought back
    // through it.
    bool HasDesktopTray() const;
    const std::string& Tooltip() const { return tooltip_; }
    uint32_t Icon() const { return iconId_; }
    uint32_t CallbackMessage() const { return callback_; }
    HWND Owner() const { return owner_; }

  private:
    HWND owner_ = 0;
    uint32_t iconId_ = 0;
    uint32_t callback_ = 0;
    std::string tooltip_;
    bool shown_ = false;
    std::unique_ptr<TrayBackend> backend_;
};

}  // namespace dravik::ui
