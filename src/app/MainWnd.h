#pragma once
// CMainWnd: the program's only top-level window. It owns the device list, the device pages and
// tabs (through discovery), the worker threads, the tray icon and the menus, and it is the
// switchboard through which notifications, private and registered messages reach their owners.
#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/NotifyRoutes.h"
#include "discovery/DeviceDiscovery.h"
#include "platform/WorkerThread.h"
#include "profiles/ProfileRecords.h"
#include "ui/ResourceManager.h"
#include "ui/TrayIcon.h"
#include "ui/WindowImplBase.h"

namespace dravik {
namespace lighting {
class LightRoutes;
}

class CDeviceHook;
class MacroRoutes;
class CSkinReceiver;
class FirmwareUpdate;

inline constexpr uint32_t kTrayIconMessage = 0x401;
inline constexpr uint32_t kMainIconResource = 107;
inline constexpr uint32_t kMsgShowSettingProgress = 0xC00;
inline constexpr uint32_t kMsgLanguageChanged = 0xC11;
inline constexpr uint32_t kMsgOpenSettings = 0xC15;
inline constexpr uint32_t kMsgUpdateNoticeGone = 0xC16;
inline constexpr uint32_t kMsgNoEffect = 0xD02;
inline constexpr uint32_t kMsgUpdateState = 0xD04;
inline constexpr uint32_t kMsgInputHook = 0x41E;
inline constexpr uint32_t kMsgDpiTrace = 0x4C8;
// A folder of ours cannot be created: the window tells the user (posted from any thread; never
// accepted from outside).
inline constexpr uint32_t kMsgFolderProblem = 0xC18;
inline constexpr uint32_t kWmPowerBroadcast = 0x0218;
inline constexpr uint32_t kWmDpiChanged = 0x02E0;
// The DPI range WM_DPICHANGED may set (50 % to 500 %); others are ignored.
inline constexpr uint64_t kMinWindowDpi = 48;
inline constexpr uint64_t kMaxWindowDpi = 480;
inline constexpr uint64_t kPbtApmSuspend = 4;
inline constexpr uint64_t kPbtApmResumeAutomatic = 18;
inline constexpr uint32_t kTimerDpiSetup = 1011;
// The main window's first size and the smallest a user can make it, at 96 DPI: the smallest
// fits a 1366 x 768 screen with a panel of up to 200 pixels.
inline constexpr ui::Size kMainDefaultSize{1000, 640};
inline constexpr ui::Size kMainMinSize{1000, 560};
// The size the DPI set-up gives the main window on a monitor of that size: the default, or the
// current size taken from currentDpi to dpi; never above the monitor, never below the minimum
// (which is itself cut to the monitor).
ui::Size MainWindowSize(int dpi, ui::Size monitor, ui::Size current, int currentDpi);
inline constexpr uint32_t kTimerTrayMenu = 1032;
inline constexpr uint32_t kTimerProfileSwitch = 1055;
inline constexpr uint32_t kTimerGameModeEnd = 1066;
inline constexpr size_t kThreadSlots = 20;
inline constexpr size_t kScanThreadSlot = 0;
inline constexpr uint32_t kThreadStopBoundMs = 1000;

// Where the tray menu opens: from the cursor and the taskbar's rectangle, a point and the menu
// alignment flags (left 2, top 4, right 8, bottom 16).
struct MenuPlacement {
    ui::Point point;
    uint32_t alignment;
};
MenuPlacement TrayMenuPlacement(ui::Point cursor, ui::Rect taskbar);

// 144 on a monitor wider than 1500 and higher than 960 pixels, else 96.
int DpiForMonitor(ui::Size monitor);

class CMainWnd : public ui::WindowImplBase, public ui::IQueryControlText {
  public:
    CMainWnd();
    ~CMainWnd() override;

    std::string GetWindowClassName() const override { return "MainWnd"; }
    std::string GetSkinFile() override { return "XML_MAIN"; }
    void InitWindow() override;
    ui::CControlUI* CreateControl(const std::string& tag) override;
    void Notify(ui::TNotifyUI& msg) override;
    int64_t HandleCustomMessage(uint32_t msg, uint64_t wParam, int64_t lParam,
                                bool& handled) override;
    void OnClick(ui::TNotifyUI& msg) override;
    std::optional<std::string> QueryControlText(const std::string&, const std::string&) override {
        return std::nullopt;
    }

    // Shows the window from hidden, minimised or tray state and brings it to the front.
    void RestoreAndActivate();
    void DpiSetup();
    // The maximise or the restore button, as the window is.
    void ShowMaximizeState();
    void CloseChildWindows();
    // Hides the window to the tray when a desktop tray shows our icon (true); minimises it
    // otherwise (false), so that it can always be brought back.
    bool HideToTray();
    // The close button and the desktop's close: to the tray where a tray shows our icon,
    // otherwise the program ends.
    void CloseByUser();
    // The program's menu (settings, about, exit) under its name in the title bar, for desktops
    // without a tray.
    void OpenAppMenu();
    void ToggleTray();
    // The light-control toggle (broadcast) and the outside request (no broadcast).
    void ToggleLightControl();
    void SetLightControlFromOutside(int on);
    int LightControl() const { return lightControl_; }
    int Dpi() const { return dpi_; }
    bool SystemAwake() const { return systemAwake_; }

    const ui::TrayIcon& Tray() const { return tray_; }
    DeviceDiscovery& Discovery() { return discovery_; }
    COrvaneUSBDevice* SelectedDevice() const { return discovery_.SelectedDevice(); }
    const RouteTable& ClickRoutes() const { return clickRoutes_; }
    const RouteTable& SelectRoutes() const { return selectRoutes_; }
    const RouteTable& ValueRoutes() const { return valueRoutes_; }
    const RouteTable& MoveValueRoutes() const { return moveValueRoutes_; }
    const RouteTable& KillFocusRoutes() const { return killFocusRoutes_; }
    const RouteTable& ComboRoutes() const { return comboRoutes_; }
    platform::WorkerThread* ThreadSlot(size_t slot) { return threads_[slot].get(); }
    // How many input-hook messages reached their handlers (they are dropped while suspended).
    int HookMessagesDispatched() const { return hookDispatched_; }
    // The input capture of key capture and macro recording (made with the window).
    CDeviceHook* Hook() { return hook_.get(); }
    bool GameModeTimerPending() const { return gameTimerPending_; }

    // The language is applied through this hook at "windowinit" and on message 0xC11.
    // Applies a language: -1 at start (the stored one), else the index the user chose.
    void SetLanguageHook(std::function<void(int)> apply) { applyLanguage_ = std::move(apply); }
    // How registered messages are broadcast to other programs (name, wParam, lParam); by
    // default through the instance sockets.
    using Broadcaster = std::function<void(const std::string&, uint64_t, int64_t)>;
    void SetBroadcaster(Broadcaster b) { broadcast_ = std::move(b); }

  protected:
    int64_t OnDestroy(bool& handled) override;

  private:
    void BuildRoutes();
    void StartupContinuation();
    void StartThreads();
    void TearDown();
    void OnTimer(uint32_t id);
    void OnGameMessage(uint64_t wParam, int64_t lParam);
    void EndGameMode();
    void CommitLight(COrvaneUSBDevice* device, const LightInfo& info);
    void SelectModeItem(int index);
    void OnDragSelectionEnd(ui::TNotifyUI& msg);
    void PaintDraggedKeys(ui::TNotifyUI& msg);
    void OpenTrayMenu();
    static std::vector<ui::TrayMenuItem> TrayMenuItems();
    void ApplyLightControl(int on);
    void SetWindowActiveAll(int on);
    void SetPollingPausedAll(int on);
    void Broadcast(const std::string& name, uint64_t w, int64_t l);
    // Settings window, firmware check and skin frame (MainWndSettings.cpp).
    void InitSettingsAndSkin();
    void OpenSettings(bool centred);
    void CloseSettingsWindow();
    void OnFirmwareVersion(int64_t version);
    void OpenSkinFrame();
    void TellFolderProblems();

    ui::TrayIcon tray_;
    ui::HWND aboutWindow_ = 0;  // the open About window, 0 when none
    ui::HWND setWindow_ = 0;    // the open settings window, 0 when none
    std::unique_ptr<FirmwareUpdate> firmware_;
    std::unique_ptr<CSkinReceiver> skinReceiver_;
    DeviceDiscovery discovery_;
    std::array<std::unique_ptr<platform::WorkerThread>, kThreadSlots> threads_;
    RouteTable clickRoutes_, selectRoutes_, valueRoutes_, moveValueRoutes_, killFocusRoutes_,
        comboRoutes_, setFocusRoutes_;
    std::array<ui::CControlUI*, 9> titleButtons_{};
    std::function<void(int)> applyLanguage_;
    Broadcaster broadcast_;
    int lightControl_ = 1;
    int windowActive_ = 0;
    int windowHovered_ = 0;
    bool displayChanged_ = false;
    int dpi_ = 96;
    bool sizedOnce_ = false;
    bool ctrlHeld_ =
        false;  // for Ctrl+Q  // the first DPI set-up gives the default size, later ones keep it
    bool systemAwake_ = true;
    bool hookRunning_ = false;
    std::unique_ptr<CDeviceHook> hook_;
    int hookDispatched_ = 0;
    bool gameTimerPending_ = false;
    bool tornDown_ = false;
    std::mutex folderProblemsMutex_;
    std::vector<std::filesystem::path> folderProblems_;  // to be told, in order
    ui::Size screen_;
    std::unique_ptr<lighting::LightRoutes> lightRoutes_;  // lighting editor handlers, sync state
    std::unique_ptr<MacroRoutes> macroRoutes_;            // the macro panels' handlers
};

}  // namespace dravik
