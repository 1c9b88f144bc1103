/*
 * Runs the program's main window. It builds name-based routing tables that send each control
 * notification to the editor area that owns it, starts the device-scan and synchronised-lighting
 * worker threads, and turns registered and window messages into device, tray, hook and lighting
 * actions. The constructor calls BuildRoutes, so every table and the macro and lighting route
 * objects exist before InitWindow binds the input hook. The "windowinit" notice then runs
 * StartupContinuation, which creates the device pages, attaches editors to them and starts the
 * threads last. The scan thread reports arrivals, removals and its first pass through window
 * messages, and folderProblems_ is a list shared across threads under its mutex. TearDown, guarded
 * by tornDown_, stops the threads once, whether WM_DESTROY or the destructor reaches it first.
 */
#include "app/MainWnd.h"

#include <strings.h>

#include <pugixml.hpp>

#include "app/ControlRegistry.h"
#include "app/KeySetRoutes.h"
#include "app/KeyboardRoutes.h"
#include "app/Language.h"
#include "app/MacroRoutes.h"
#include "app/MouseRoutes.h"
#include "app/ProfileRoutes.h"
#include "app/RecoilRoutes.h"
#include "app/RegisteredMessageTable.h"
#include "app/SkinFrame.h"
#include "controls/AboutWnd.h"
#include "controls/DeviceKeyButton.h"
#include "controls/MsgWnd.h"
#include "devices/OrvaneDevices.h"
#include "devices/OrvaneKeyboardDevice.h"
#include "devices/OrvaneMouseDevice.h"
#include "discovery/DeviceOption.h"
#include "discovery/DeviceScan.h"
#include "discovery/DiscoveryMessages.h"
#include "lighting/ColorSelectWnd.h"
#include "lighting/LightRoutes.h"
#include "macros/DeviceHook.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/InstanceMessenger.h"
#include "platform/JsonFile.h"
#include "platform/Trace.h"
#include "ui/DisplayBackend.h"
#include "ui/ListControls.h"
#include "ui/MenuWnd.h"
#include "ui/Screen.h"
#include "update/FirmwareUpdate.h"

namespace dravik {
namespace {

// The share of the exit device writes may take (a signal ends the whole program within 1.8 s).
constexpr uint32_t kExitDeviceWorkMs = 1000;

// The order must match the TitleButton enum below: InitWindow fills titleButtons_[i] from
// kTitleButtonNames[i], and ShowMaximizeState reads them back through kMax and kRestore.
const char* const kTitleButtonNames[9] = {"closebtn", "maxbtn",       "restorebtn",
                                          "minbtn",   "skinbtn",      "gamemodebtn",
                                          "cloudbtn", "smarteyesbtn", "setbtn"};
enum TitleButton { kClose, kMax, kRestore, kMin, kSkin, kGameMode, kCloud, kSmartEyes, kSet };

// Either Ctrl key, as the display reports it (VK_CONTROL) or a script names it (LCtrl, RCtrl).
bool IsControlKey(uint64_t vk) {
    // Used on both key-down and key-up, so ctrlHeld_ tracks whether a Ctrl key is currently held
    // for the Ctrl+Q check in HandleCustomMessage.
    return vk == ui::VK_CONTROL || vk == 0xA2 || vk == 0xA3;
}

// A zero msg is rejected before the search, so a zero entry in ids can never match it;
// HandleCustomMessage relies on this for its registered message tables.
bool Contains(const std::vector<uint32_t>& ids, uint32_t msg) {
    return msg != 0 && std::find(ids.begin(), ids.end(), msg) != ids.end();
}

}  // namespace

// Places a menu beside a taskbar, judged only by where the taskbar rect sits. For a taskbar at the
// origin, a wider-than-tall bar is read as a top bar and the menu drops just below it, while a
// taller-than-wide bar is read as a left bar. For example, taskbar {0,0,1920,40} gives y = 41 and
// alignment 12. A bar at x 0 lower down puts the menu 20 pixels above it, and a bar at y 0 further
// right puts it one pixel to the left. Any other rect keeps the cursor with left and top
// alignment.
MenuPlacement TrayMenuPlacement(ui::Point cursor, ui::Rect taskbar) {
    MenuPlacement p{cursor, ui::eMenuAlignment_Left | ui::eMenuAlignment_Top};
    const int width = taskbar.Width(), height = taskbar.Height();
    // A square rect at the origin matches neither inner branch, so p stays at the cursor.
    if (taskbar.left == 0 && taskbar.top == 0) {
        if (height < width) {
            p.point.y = height + 1;
            p.alignment = 12;
        } else if (width < height) {
            p.point.x = width + 1;
            p.alignment = 18;
        }
    } else if (taskbar.left == 0 && taskbar.top > 0) {
        p.point.y = taskbar.top - 20;
        p.alignment = 24;
    } else if (taskbar.left >= 1 && taskbar.top == 0) {
        p.point.x = taskbar.left - 1;
        p.alignment = 24;
    }
    return p;
}

// Both sides must exceed the limits to get 144. For example, 1920x1080 gives 144, while 1600x900
// gives 96 because 900 is not above 960.
int DpiForMonitor(ui::Size monitor) {
    return monitor.cx > 1500 && monitor.cy > 960 ? 144 : 96;
}

// Hands the discovery object its callbacks into this window: restore and raise, close child
// windows, stop the input hook, and tell the lighting routes whether several devices are present.
CMainWnd::CMainWnd()
    : discovery_(DiscoveryHost{&pm_, this, 0, [this] { RestoreAndActivate(); },
                               [this] { CloseChildWindows(); },
                               [this] {
                                   // Reports false when no capture was running, so the caller can
                                   // tell whether anything was ended.
                                   if (!hookRunning_)
                                       return false;
                                   // Cleared before Uninstall, so the flag read by kMsgInputHook
                                   // handling and this callback already shows the hook as stopped.
                                   hookRunning_ = false;  // input hook off, capture ended
                                   if (hook_)
                                       hook_->Uninstall();
                                   return true;
                               },
                               [this](bool several) {
                                   // lightRoutes_ is created only inside BuildRoutes, so a call
                                   // that comes before that finds it null and is skipped.
                                   if (lightRoutes_)
                                       lightRoutes_->SetSeveralDevices(several);
                               }}) {
    // Runs before InitWindow. InitWindow calls macroRoutes_->BindHook and StartupContinuation uses
    // lightRoutes_, and both objects are created here.
    BuildRoutes();
}

CMainWnd::~CMainWnd() {
    // Safe to reach after WM_DESTROY already tore down, because TearDown returns at once when
    // tornDown_ is set.
    TearDown();
}

void CMainWnd::InitWindow() {
    platform::Trace("InitWindow");
    // A folder of ours that cannot be made is told once, whichever thread found it.
    platform::SetFolderProblemHandler([this, h = GetHWND()](const std::filesystem::path& folder) {
        {
            // The handler can run on any thread, so the list is only touched under
            // folderProblemsMutex_. TellFolderProblems swaps it out under the same lock.
            std::lock_guard lock(folderProblemsMutex_);
            folderProblems_.push_back(folder);
        }
        // Posted rather than shown here, so the message box opens on the window's own thread in
        // TellFolderProblems. h is captured at bind time, so the lambda never asks this object for
        // its handle.
        ui::PostMessage(h, kMsgFolderProblem, 0, 0);
    });
    // Temporary files a killed save left behind; only this copy runs (it holds the lock).
    if (const auto data = platform::UserDataFolder(); !data.empty())
        platform::RemoveStaleTempFiles(data, 2);
    platform::RemoveStaleTempFiles(platform::ConfigFolder(), 1);
    // Registered with the resource manager as its text query interface, so text lookups can come
    // back to this window.
    ui::CResourceManager::GetInstance().SetTextQueryInterface(this);
    ui::CResourceManager::GetInstance().LoadLanguage("lan_cn.xml");
    // Title buttons are looked up once by name. One the skin lacks stays null, which is why
    // ShowMaximizeState checks each pointer.
    for (size_t i = 0; i < titleButtons_.size(); ++i)
        titleButtons_[i] = pm_.FindControl(kTitleButtonNames[i]);
    SetIcon(kMainIconResource);
    tray_.Create(GetHWND(), kMainIconResource, platform::kProductIdentity, kTrayIconMessage);
    // The hook must exist before BindHook on the next line, and macroRoutes_ already exists
    // because the constructor ran BuildRoutes.
    hook_ = std::make_unique<CDeviceHook>(DesktopCaptureDisplay(ui::CurrentBackend().Name()));
    macroRoutes_->BindHook(*hook_);
    InitSettingsAndSkin();
    // The window prepares its pages, size and place before it is first shown: it is mapped
    // once, at its size for the monitor, when the first device scan is done.
    SendWindowInit();
}

// Every tag the layout asks for is delegated to CreateMainLayoutControl with this window's paint
// manager.
ui::CControlUI* CMainWnd::CreateControl(const std::string& tag) {
    return CreateMainLayoutControl(tag, &pm_);
}

// --- routing tables -----------------------------------------------------------------------

void CMainWnd::BuildRoutes() {
    // Each table maps a control name (Exact) or name prefix (Prefix) to an owning area and an
    // optional handler. An entry with no handler here only reserves the name. The Bind calls below
    // receive these same tables, and the lighting loop at the end uses SetHandler to fill entries
    // that already exist.
    auto& c = clickRoutes_;
    // The close button does not quit when a tray exists; CloseByUser hides the window there
    // instead.
    c.Exact("closebtn", "main window", [this](ui::TNotifyUI&, int) { CloseByUser(); });
    c.Exact("title", "main window", [this](ui::TNotifyUI&, int) { OpenAppMenu(); });
    c.Exact("nodevice_ok_btn", "main window", [this](ui::TNotifyUI&, int) { HideToTray(); });
    c.Exact("control_light_status", "main window",
            [this](ui::TNotifyUI&, int) { ToggleLightControl(); });
    c.Exact("minbtn", "main window", [this](ui::TNotifyUI&, int) { SetMinimized(true); });
    // Sent as a system command rather than resized directly, so the window's WM_SIZE reaches
    // ShowMaximizeState and swaps the max and restore buttons.
    c.Exact("maxbtn", "main window", [this](ui::TNotifyUI&, int) {
        ui::SendMessage(GetHWND(), ui::WM_SYSCOMMAND, ui::SC_MAXIMIZE);
    });
    c.Exact("restorebtn", "main window", [this](ui::TNotifyUI&, int) {
        ui::SendMessage(GetHWND(), ui::WM_SYSCOMMAND, ui::SC_RESTORE);
    });
    c.Exact("skinbtn", "skin frame", [this](ui::TNotifyUI&, int) { OpenSkinFrame(); });
    c.Exact("setbtn", "settings window", [this](ui::TNotifyUI&, int) { OpenSettings(false); });
    c.Exact("default_btn", "profile list");
    c.Exact("reset_repeat_btn", "keyboard settings");
    for (const char* n :
         {"device_add_btn", "device_sub_btn", "device_copy_btn", "device_import_btn",
          "device_export_btn", "device_reset_btn", "device_profile_edit_save_btn"})
        c.Exact(n, "profile list");
    for (const char* n :
         {"key_butt_keysave", "key_butt_keydefalut", "key_butt_keycancel", "key_butt_prosave"})
        c.Exact(n, "key-assignment editor");
    for (const char* n :
         {"macro_btn_starredio", "macro_btn_stopredio", "macro_btn_name_add", "macro_btn_name_sub",
          "macro_btn_name_edit", "macro_btn_save", "macro_btn_cancel", "macro_btn_export",
          "macro_btn_import", "macro_btn_up", "macro_btn_down", "macro_btn_uptop",
          "macro_btn_downbottom", "macro_btn_delete", "macro_btn_deleteall"})
        c.Exact(n, "macro editor");
    for (const char* n : {"macro_inset_moveleftkey_btn", "macro_inset_moverightkey_btn",
                          "macro_inset_moveupkey_btn", "macro_inset_movedownkey_btn"})
        c.Exact(n, "macro editor", {}, true);
    for (const char* n : {"shootdate_save_btn", "shootdate_reset_btn", "shootdate_import_btn",
                          "shootdate_export_btn", "bullet_selected_prev", "bullet_selected_next"})
        c.Exact(n, "recoil editor");
    c.Exact("custom_bright_color_btn", "lighting editor");
    c.Exact("custom_off_color_btn", "lighting editor");
    c.Exact("deng_same_mode", "synchronised lighting");
    c.Exact("hs_EQ_btn_save", "headset editors");
    c.Exact("hs_EQ_btn_delete", "headset editors");
    c.Exact("profile_fun_spread_btn", "profile bar", {}, true);
    // The prev and next arrows move the device tab selection by one in either direction.
    c.Exact("device_select_prev", "main window",
            [this](ui::TNotifyUI&, int) { discovery_.SelectAdjacentTab(-1); });
    c.Exact("device_select_next", "main window",
            [this](ui::TNotifyUI&, int) { discovery_.SelectAdjacentTab(+1); });
    c.Exact("Close_bkColor_btn", "audio lighting");
    c.Exact("music_setting_btn", "audio lighting");
    c.Prefix("key_", "key-assignment editor / keyboard paint");
    c.Prefix("color_option_", "lighting editor");
    c.Prefix("audiocolor_option_", "audio lighting");
    c.Prefix("windowdeviceset_", "mouse performance page");
    c.Prefix("DPI_color_option_", "mouse performance page");

    auto& s = selectRoutes_;
    // The profile-list report is queued with PostTask, so it runs after this notification and the
    // tab change have finished.
    s.Exact("device_select", "main window", [this](ui::TNotifyUI&, int) {
        discovery_.OnTabSelected();
        ui::PostTask([this] { ReportProfileListRepair(*this); });
    });
    // Maps each function tab to the page number its device expects. For example, "macro_Op_tab"
    // calls SelectFunctionPage(3) and SelectProfileMenuTab(*d, 3). With no selected device,
    // nothing happens.
    const std::pair<const char*, int> functionTabs[] = {
        {"deng_Op_tab", 1},   {"key_Op_tab", 2},        {"macro_Op_tab", 3},
        {"system_Op_tab", 4}, {"cursor_Op_tab", 5},     {"6533_voice_Op_tab", 6},
        {"magic_Op_tab", 7},  {"Virtual7.1_Op_tab", 8}, {"otherset_Op_tab", 9}};
    for (const auto& tab : functionTabs) {
        const int page = tab.second;
        // page is captured by value, so each handler keeps its own number after the loop variable
        // is gone.
        s.Exact(tab.first, "device page (function page)", [this, page](ui::TNotifyUI&, int) {
            if (COrvaneUSBDevice* d = SelectedDevice()) {
                d->SelectFunctionPage(page);
                SelectProfileMenuTab(*d, page);
            }
        });
    }
    for (const char* n :
         {"DPI_enable_check_", "DPI_select_check_", "Silent_Altitude_option_",
          "Linear_Calibration_option_", "Ripple_option_", "mouse_device_seting_option_"})
        s.Prefix(n, "mouse performance page");
    for (const char* n : {"pointer_precision_check", "scrolls_page_check"})
        s.Exact(n, "mouse performance page");
    s.Prefix("polling_rate_option_", "mouse performance page / keyboard settings");
    s.Prefix("repeat_delay_check_", "keyboard settings");
    for (const char* n : {"winlockflag_option", "wflag_option", "6flag_option"})
        s.Exact(n, "keyboard settings");
    s.Prefix("shoot_gun_op_", "recoil editor");
    s.Prefix("bullet_op_", "recoil editor");
    s.Exact("bullet_x_check", "recoil editor");
    s.Exact("bullet_y_check", "recoil editor");
    s.Prefix("magic_option_", "headset editors");
    s.Prefix("6533_eq_option_", "headset editors");
    for (const char* n : {"magic_enable_option", "6533_MicIn_option", "6533_MicMoniter_option"})
        s.Exact(n, "headset editors");
    s.Prefix("key_ComBox_check_", "key-assignment editor");
    for (const char* n : {"deng_FXL_check", "deng_FXR_check", "deng_7color_check",
                          "deng_7audiocolor_check", "audio_BkColor_check", "audio_FgColor_check"})
        s.Exact(n, "lighting editor");

    auto& v = valueRoutes_;
    v.Exact("deng_light_slider", "lighting editor");
    v.Exact("deng_speed_slider", "lighting editor");
    for (const char* n : {"R_light_slider", "G_light_slider", "B_light_slider"})
        v.Exact(n, "audio lighting");
    v.Prefix("DPI_slider_", "mouse performance page");
    for (const char* n : {"double_click_slider", "pointer_speed_slider", "scroll_speed_slider"})
        v.Exact(n, "mouse performance page");
    v.Exact("repeat_rate_slider", "keyboard settings");
    v.Exact("6533_MicIn_slider", "headset editors");
    v.Exact("6533_MicMoniter_slider", "headset editors");
    v.Prefix("6533_eq_hz_slider_", "headset editors");

    // Only DPI sliders react while being dragged; all other sliders act on valuechanged.
    moveValueRoutes_.Prefix("DPI_slider_", "mouse performance page");

    auto& k = killFocusRoutes_;
    k.Prefix("DPI_edit_", "mouse performance page");
    for (const char* n : {"deng_edit_R", "deng_edit_G", "deng_edit_B", "deng_audioedit_R",
                          "deng_audioedit_G", "deng_audioedit_B"})
        k.Exact(n, "lighting editor");
    for (const char* n : {"bullet_delay_eidt", "bullet_x_eidt", "bullet_y_eidt"})
        k.Exact(n, "recoil editor");
    for (const char* n :
         {"keyset_keyboard_text_edit", "keyset_macro_cycle_edit", "keyset_mousefire_interval_edit",
          "keyset_mousefire_num_edit", "keyset_mouseswing_delay_edit", "keyset_mouseswing_num_edit",
          "keyset_mouseswing_speed_edit", "keyset_mousewheel_delay_edit",
          "keyset_mousewheel_num_edit", "keyset_mousewheel_speed_edit"})
        k.Exact(n, "key-assignment editor");
    k.Exact("macro_delay", "macro editor");

    auto& cb = comboRoutes_;
    // The switch is deferred: the combo only starts kTimerProfileSwitch for 400 ms, and OnTimer
    // calls SwitchProfile when it fires.
    cb.Exact("device_profile_combo", "profile list",
             [this](ui::TNotifyUI&, int) { ui::SetTimer(GetHWND(), kTimerProfileSwitch, 400); });
    for (const char* n : {"light_combo_modeSelect", "light_combo_custommodeSelect",
                          "light_combo_ZZCCmodeSelect", "light_combo_audiomodeSelect"})
        cb.Exact(n, "lighting editor");
    cb.Exact("keyset_function_combo", "key-assignment editor");
    cb.Exact("keyset_macro_over_combo", "key-assignment editor");
    for (const char* n : {"Anti_Shake_combo_timeSelect", "ble_sleep1_combo", "ble_sleep2_combo",
                          "device_sleep1_combo", "device_sleep2_combo"})
        cb.Exact(n, "mouse performance page (mouse selected)");
    cb.Exact("macro_name_list", "macro editor");
    cb.Exact("custom_eq_name_combo", "headset editors");
    // The mouse and keyboard routes get a getter rather than a device, so they act on whichever
    // device is selected when a notice arrives.
    BindMouseRoutes({&c, &s, &v, &moveValueRoutes_, &k, &cb}, [this] { return SelectedDevice(); });
    BindKeyboardRoutes({&c, &s, &v}, [this] { return SelectedDevice(); });
    BindProfileRoutes(c, *this);
    BindKeySetRoutes({&c, &s, &k, &setFocusRoutes_, &cb}, *this);
    // Created here rather than in InitWindow, because the Bind call on the next line fills the
    // click, kill-focus and combo tables with its macro rows.
    macroRoutes_ = std::make_unique<MacroRoutes>(*this);
    macroRoutes_->Bind(c, k, cb);
    BindRecoilRoutes(c, s, k, *this);

    // The host's lambdas read discovery_ and screen_ when called. StartupContinuation's later
    // write to screen_ is therefore what the lighting routes see.
    lightRoutes_ = std::make_unique<lighting::LightRoutes>(lighting::LightRoutes::Host{
        [this] { return lighting::DeviceSetsOf(discovery_); }, [this] { return screen_; }});
    using LT = lighting::LightRoutes::Table;
    for (auto& row : lightRoutes_->Rows()) {
        // Rows of any table kind other than Click, Select, Value or Combo land in the kill-focus
        // table.
        RouteTable& t = row.table == LT::Click    ? c
                        : row.table == LT::Select ? s
                        : row.table == LT::Value  ? v
                        : row.table == LT::Combo  ? cb
                                                  : k;
        // A lighting row whose name is already listed takes over that entry's handler; a new name
        // is added as an exact "lighting editor" route.
        if (!t.SetHandler(row.name, row.handler))
            t.Exact(row.name, "lighting editor", row.handler);
    }
}

// Left empty because click notices are routed by name in Notify; handling them here as well would
// run them twice.
void CMainWnd::OnClick(ui::TNotifyUI&) {
    // Clicks go through the click routes in Notify.
}

void CMainWnd::Notify(ui::TNotifyUI& msg) {
    // A notice without a sender gets an empty name, so the routing tables see "" rather than
    // dereferencing null.
    const std::string sender = msg.pSender ? msg.pSender->GetName() : std::string();
    // Timer notices are left out of the trace.
    if (msg.sType != "timer")
        platform::Trace("notify %s %s", msg.sType.c_str(), sender.c_str());
    const std::string& type = msg.sType;
    if (type == "windowinit") {
        StartupContinuation();
    } else if (type == "windowsize") {
        // Only the root's resize after a WM_DISPLAYCHANGE reruns DpiSetup. The flag is cleared
        // first, so later resizes of the root do not rerun it.
        if (sender == "root" && displayChanged_) {
            displayChanged_ = false;
            DpiSetup();
        }
    } else if (type == "click") {
        clickRoutes_.Dispatch(msg, false);
    } else if (type == "selectchanged") {
        selectRoutes_.Dispatch(msg, true);
    } else if (type == "valuechanged") {
        valueRoutes_.Dispatch(msg, true);
    } else if (type == "movevaluechanged") {
        moveValueRoutes_.Dispatch(msg, true);
    } else if (type == "killfocus") {
        killFocusRoutes_.Dispatch(msg, true);
    } else if (type == "setfocus") {
        setFocusRoutes_.Dispatch(msg, true);
    } else if (type == "itemselect") {
        comboRoutes_.Dispatch(msg, true);
    } else if (type == "colorchanged") {
        lightRoutes_->OnColorChanged(msg);
    } else if (type == "menu") {
        // Whether a macro row took the menu is not used here; the notice still goes on to the base
        // class below.
        macroRoutes_->OnMenu(msg);
    } else if (type == "click_select_end") {
        OnDragSelectionEnd(msg);
    } else if (type == "click_wpremove" || type == "click_wpedit") {
        return;  // the library's own handling is skipped for these
    }
    // Every notice not returned above reaches the library's own handling, including those a route
    // table already handled.
    WindowImplBase::Notify(msg);
}

// A drag on the keyboard picture paints keys. A drag on the mouse picture only acts when it covers
// every light. Each light is counted by the "light_N" name, or failing that the user data, of its
// button.
void CMainWnd::OnDragSelectionEnd(ui::TNotifyUI& msg) {
    if (msg.pSender && msg.pSender->GetName() == "device_key_light") {
        PaintDraggedKeys(msg);
        return;
    }
    if (!msg.pSender || msg.pSender->GetName() != "mouse_device_key_light")
        return;
    COrvaneUSBDevice* device = SelectedDevice();
    auto* panel = dynamic_cast<ui::CContainerUI*>(msg.pSender);
    if (!device || !panel)
        return;
    const int lights = device->GetLightCount();
    // One mark per light index. A light with no matching button keeps 0 and so blocks the action
    // below.
    std::vector<int> marks(static_cast<size_t>(lights), 0);
    bool anySelected = false;
    for (int i = 0; i < panel->GetCount(); ++i) {
        auto* button = dynamic_cast<CDeviceKeyButtonUI*>(panel->GetItemAt(i));
        if (!button || button->GetClass() != "DeviceKeyButton")
            continue;
        auto [head, n] = SplitNumberedName(button->GetName());
        // The name test ignores case. A button whose name is not "light_N" falls back to its user
        // data before being skipped.
        if (strcasecmp(head.c_str(), "light_") != 0 || n < 0)
            std::tie(head, n) = SplitNumberedName(button->GetUserData());
        // Numbers outside 0..lights-1 are skipped, which keeps the write into marks in range.
        if (strcasecmp(head.c_str(), "light_") != 0 || n < 0 || n >= lights)
            continue;
        const bool selected = button->IsMarqueeSelected() != 0;
        anySelected = anySelected || selected;
        // A hidden button counts as covered. For example, with three lights, light_0 and light_2
        // selected and light_1 hidden, marks become {1,1,1} and the profile is reloaded. If
        // light_2 were visible and unselected, its 0 would stop it.
        marks[static_cast<size_t>(n)] = selected || !button->IsVisible() ? 1 : 0;
    }
    if (!anySelected || std::find(marks.begin(), marks.end(), 0) != marks.end())
        return;
    // The main window's profile name is empty: the file is ".json" in the product folder.
    const auto file = platform::UserDataFolder() / ".json";
    // Nothing is reloaded when ReadJsonFile gives a null value for that file.
    if (platform::ReadJsonFile(file).isNull())
        return;
    // Reloads the device's current profile, redraws its page, queues the device write and then
    // loads from the profile.
    device->LoadCurrentProfile();
    device->RefreshPage();
    device->QueueWriteToDevice();
    device->LoadFromProfile();
}

void CMainWnd::PaintDraggedKeys(ui::TNotifyUI& msg) {
    // The keys a drag on the keyboard's picture touched get the current colour (custom mode,
    // lighting page); a key and its LED button count once.
    auto* keyboard = dynamic_cast<COrvaneKeyboardDevice*>(SelectedDevice());
    // Acts only for a keyboard whose lighting function page is open. Drags on other pages or
    // devices do nothing.
    auto* panel = dynamic_cast<ui::CContainerUI*>(msg.pSender);
    if (!keyboard || !panel || keyboard->GetFunctionPage() != kLightFunctionPage)
        return;
    std::vector<int> keys;
    for (int i = 0; i < panel->GetCount(); ++i) {
        auto* button = dynamic_cast<CDeviceKeyButtonUI*>(panel->GetItemAt(i));
        if (!button || !button->IsMarqueeSelected())
            continue;
        auto [head, n] = SplitNumberedName(button->GetName());
        // The head compare here is case-sensitive, unlike the mouse path. key_5 and light_5 both
        // add 5 only once, because of the find.
        if ((head == "key_" || head == "light_") && n >= 0 &&
            std::find(keys.begin(), keys.end(), n) == keys.end())
            keys.push_back(n);
    }
    keyboard->PaintKeys(keys);
}

// --- start-up -----------------------------------------------------------------------------

void CMainWnd::StartupContinuation() {
    // Uses the same name and wParam that ToggleLightControl broadcasts, here with lParam 1.
    Broadcast(kGuidMessageNames[1], 1, 1);
    if (applyLanguage_)
        applyLanguage_(-1);
    // Built after the language is applied, so the tray menu texts are looked up in the chosen
    // language. kMsgLanguageChanged rebuilds the menu the same way.
    tray_.SetMenu(TrayMenuItems());
    // The window handle is handed over before Init and page creation.
    discovery_.SetWindow(GetHWND());
    discovery_.Init();
    discovery_.CreateStartupPages();
    // The editors are attached after CreateStartupPages, because AttachPages binds each existing
    // page's macro panel and loads its library.
    AttachKeySetEditor(*this);
    macroRoutes_->AttachPages();
    // DPI stage colours are chosen in the palette window, as lighting colours are.
    for (COrvaneUSBDevice* d : discovery_.Mice())
        if (auto* mouse = dynamic_cast<COrvaneMouseDevice*>(d))
            mouse->SetColorChooser([this](uint32_t current, uint32_t& chosen) {
                const auto picked = lighting::CColorSelectWnd::Open(GetHWND(), dpi_, current);
                if (picked.result != 1 && picked.result != 2)
                    return false;
                chosen = picked.color;
                return true;
            });
    // Read later by the lighting routes' host lambda.
    screen_ = ui::ScreenSize();
    DpiSetup();
    // Threads start last, so device arrival messages find the pages, routes and DPI already set
    // up.
    StartThreads();
}

void CMainWnd::StartThreads() {
    const ui::HWND hwnd = GetHWND();
    // The scan thread gets copies of the handle, the identity message and the list pointer rather
    // than this window.
    const uint32_t identity = Messages().productIdentity;
    DeviceList* list = &discovery_.List();
    threads_[kScanThreadSlot] = std::make_unique<platform::WorkerThread>("device-scan");
    threads_[kScanThreadSlot]->Start([hwnd, identity, list](platform::WorkerThread& self) {
        ScanSink sink;
        // The list row travels in wParam. HandleCustomMessage passes it to discovery_.OnArrival or
        // OnRemoval on the window's thread.
        sink.arrived = [hwnd](int row) {
            ui::SendMessageChecked(hwnd, kMsgDeviceArrived, static_cast<uint64_t>(row), 0);
        };
        sink.removed = [hwnd](int row) {
            ui::SendMessageChecked(hwnd, kMsgDeviceRemoved, static_cast<uint64_t>(row), 0);
        };
        // After the first scan pass, the product identity message makes HandleCustomMessage call
        // RestoreAndActivate. With no registered identity (0), nothing is posted.
        sink.firstPassDone = [hwnd, identity] {
            if (identity)
                ui::PostMessage(hwnd, identity, 0, 0);
        };
        DeviceScanner scanner(*list, sink);
        scanner.Run(self);
    });
    threads_[lighting::kSyncLightThreadSlot] =
        lighting::StartSyncLightThread(lightRoutes_->Engine());
}

void CMainWnd::TearDown() {
    // Runs once: WM_DESTROY and the destructor both call it.
    if (tornDown_)
        return;
    tornDown_ = true;
    // The handler is cleared first, so a late folder problem no longer posts to a window being
    // torn down.
    platform::SetFolderProblemHandler({});
    // Every stop event is set before any thread is waited on, so the threads wind down together
    // instead of one after another.
    for (auto& t : threads_)
        if (t)
            t->StopEvent().Set();
    for (size_t slot = 0; slot < threads_.size(); ++slot) {
        if (!threads_[slot]) {
            platform::Trace("错误\n%d", static_cast<int>(slot));
            continue;
        }
        // Each thread gets at most kThreadStopBoundMs, with one trace text for a stop in time and
        // one for a timeout. The slot is then freed.
        threads_[slot]->Stop(kThreadStopBoundMs, "所有对象处于激发状态\n",
                             "所有对象处于非激发状态，超时\n");
        threads_[slot].reset();
    }
}

// --- window states ------------------------------------------------------------------------

void CMainWnd::RestoreAndActivate() {
    discovery_.UpdateOverlay();
    for (auto* list : {&discovery_.Mice(), &discovery_.Keyboards()})
        for (COrvaneUSBDevice* d : *list)
            d->SetPollingPaused(0);
    SetMinimized(false);
    ShowWindow(true);
    // Topmost is set and dropped after 10 ms, which lifts the window above others without leaving
    // it always on top.
    SetTopmost(true);
    platform::SleepMs(10);
    SetTopmost(false);
}

// Sizes are in pixels at dpi, derived from the 96-dpi skin constants, clamped to the monitor and
// never below the minimum, which is itself clamped. A known current size is rescaled from
// currentDpi. For example, 1000x700 at 96 moved to 144 on a 1920x1080 monitor gives 1500x1050. An
// unknown size, or currentDpi 0, takes the default and avoids dividing by zero.
ui::Size MainWindowSize(int dpi, ui::Size monitor, ui::Size current, int currentDpi) {
    auto fit = [&](ui::Size s) {
        return ui::Size{std::min(s.cx, monitor.cx), std::min(s.cy, monitor.cy)};
    };
    const ui::Size minimum = fit({kMainMinSize.cx * dpi / 96, kMainMinSize.cy * dpi / 96});
    ui::Size size{kMainDefaultSize.cx * dpi / 96, kMainDefaultSize.cy * dpi / 96};
    if (current.cx > 0 && current.cy > 0 && currentDpi > 0)
        size = {current.cx * dpi / currentDpi, current.cy * dpi / currentDpi};
    size = fit(size);
    return {std::max(size.cx, minimum.cx), std::max(size.cy, minimum.cy)};
}

void CMainWnd::DpiSetup() {
    // wasShown is captured first, so the window's visibility can be put back at the end.
    const bool wasShown = IsVisible() && !IsMinimized();
    if (!wasShown)
        SetMinimized(false);
    const ui::Rect monitor = ui::MonitorRectOf(GetHWND());  // the monitor the window is on
    const ui::Size screen{monitor.Width(), monitor.Height()};
    const int oldDpi = pm_.GetDPI();
    dpi_ = DpiForMonitor(screen);
    // A maximised window on an unchanged DPI needs no resizing; it is only shown again as it was.
    if (IsMaximized() && dpi_ == oldDpi) {
        ShowWindow(wasShown, false);  // a maximised window keeps the desktop's size
        return;
    }
    SetMaximized(false);
    // The first time at the default size; later at the size the user gave it, in skin units,
    // so that a resized window stays as the user left it.
    const ui::Rect before = GetWindowRect();
    // keep is false on the first call, so the window starts at the default size; later calls
    // rescale the size it had.
    const bool keep = sizedOnce_;
    sizedOnce_ = true;
    SetMinSize({});
    // The client is first resized to the skin's default size with every paint manager at 96 dpi.
    // The real DPI is applied before the final size is computed.
    ui::CPaintManagerUI::SetAllDPI(96);
    ResizeClient(kMainDefaultSize.cx, kMainDefaultSize.cy);
    ui::CPaintManagerUI::SetAllDPI(dpi_);
    // before is the window rect taken before the reset above, scaled from oldDpi to the new dpi.
    const ui::Size size = MainWindowSize(
        dpi_, screen, keep ? ui::Size{before.Width(), before.Height()} : ui::Size{}, oldDpi);
    ResizeClient(size.cx, size.cy);
    // Uses the same clamp as MainWindowSize's minimum, so the window can always be as small as the
    // size it was just given.
    SetMinSize({std::min(kMainMinSize.cx * dpi_ / 96, screen.cx),
                std::min(kMainMinSize.cy * dpi_ / 96, screen.cy)});
    CenterWindow();
    ShowWindow(wasShown, false);
}

void CMainWnd::ShowMaximizeState() {
    // One of the two buttons at a time: maximise, or give the window back its own size.
    if (titleButtons_[kMax])
        titleButtons_[kMax]->SetVisible(!IsMaximized());
    if (titleButtons_[kRestore])
        titleButtons_[kRestore]->SetVisible(IsMaximized());
}

// With a desktop tray, the window is hidden instead of closed. The hook's keyboard grab is
// released and device polling paused until it returns.
void CMainWnd::CloseByUser() {
    CloseChildWindows();
    if (tray_.HasDesktopTray()) {
        if (hook_)
            hook_->OnWindowActive(false);
        ShowWindow(false);
        SetPollingPausedAll(1);
        return;
    }
    // Nothing could bring a hidden window back: closing ends the program, as the menu's "exit"
    // does (every setting was saved when it was made).
    platform::Trace("no tray on this desktop: closing the window quits\n");
    // Close ends the program; the comment below the tray check gives the reason.
    Close(ui::IDOK);
}

void CMainWnd::OpenAppMenu() {
    ui::CControlUI* title = pm_.FindControl("title");
    if (!title)
        return;
    // The tray's menu (settings, about, exit), opened under the program's name.
    const ui::Rect r = title->GetPos();
    // The title's position is within the window, so adding the window rect places the menu at the
    // title's bottom-left in screen coordinates.
    const ui::Rect w = GetWindowRect();
    auto* menu = new ui::CMenuWnd;
    menu->Init("menu.xml", {w.left + r.left, w.top + r.bottom}, &pm_,
               ui::eMenuAlignment_Left | ui::eMenuAlignment_Top);
}

// Returns true only when the window went to the tray; false means it was minimised. The hook grab
// is released in both cases, but polling is not paused here.
bool CMainWnd::HideToTray() {
    if (hook_)
        hook_->OnWindowActive(false);
    if (tray_.HasDesktopTray()) {
        ShowWindow(false);
        return true;
    }
    // No tray shows our icon (none on this desktop, or headless): a hidden window could not be
    // brought back, so it goes to the taskbar instead.
    platform::Trace("no tray on this desktop: the window is minimised instead of hidden\n");
    SetMinimized(true);
    return false;
}

std::vector<ui::TrayMenuItem> CMainWnd::TrayMenuItems() {
    // The tray's own menu offers what the pop-up menu "menu.xml" offers, in the same order.
    std::vector<ui::TrayMenuItem> items;
    pugi::xml_document doc;
    // A menu.xml that cannot be loaded gives an empty tray menu.
    if (!ui::CResourceManager::GetInstance().LoadXml("menu.xml", doc, nullptr))
        return items;
    for (pugi::xpath_node found : doc.select_nodes("//MenuElement")) {
        const pugi::xml_node item = found.node();
        std::string text = item.attribute("text").as_string();
        // With resourcetext set, the text is a language key. An unknown key shows as the key
        // itself through value_or.
        if (item.attribute("resourcetext").as_bool())
            text = ui::CResourceManager::GetInstance().GetText(text).value_or(text);
        items.push_back({item.attribute("name").as_string(), text});
    }
    return items;
}

void CMainWnd::CloseChildWindows() {
    // The about window is closed only while its handle is still a live window.
    if (aboutWindow_ && ui::IsWindow(aboutWindow_))
        if (auto* w = ui::WindowFromHandle(aboutWindow_))
            w->Close(ui::IDCANCEL);
    CloseSettingsWindow();
}

void CMainWnd::SetWindowActiveAll(int on) {
    for (COrvaneUSBDevice* d : discovery_.LightDevices())
        d->SetWindowActive(on);
}

// 1 pauses polling on every mouse and keyboard, 0 resumes it.
void CMainWnd::SetPollingPausedAll(int on) {
    for (auto* list : {&discovery_.Mice(), &discovery_.Keyboards()})
        for (COrvaneUSBDevice* d : *list)
            d->SetPollingPaused(on);
}

void CMainWnd::ToggleTray() {
    discovery_.UpdateOverlay();
    CloseChildWindows();
    // A shown, unminimised window is hidden with polling paused. Otherwise it is resized for the
    // current monitor, shown, raised, repainted and polling resumes.
    if (IsVisible() && !IsMinimized()) {
        ShowWindow(false);
        SetPollingPausedAll(1);
        return;
    }
    DpiSetup();
    SetMinimized(false);
    ShowWindow(true);
    SetTopmost(true);
    platform::SleepMs(10);
    SetTopmost(false);
    pm_.Invalidate();
    SetPollingPausedAll(0);
    pm_.NeedUpdate();
}

void CMainWnd::OpenTrayMenu() {
    const ui::Size screen = ui::ScreenSize();
    // No taskbar is known here: the menu opens at the screen's corner where a tray sits.
    MenuPlacement place = TrayMenuPlacement({screen.cx - 1, screen.cy - 1}, ui::Rect{});
    auto* menu = new ui::CMenuWnd;
    menu->Init("menu.xml", place.point, &pm_, place.alignment);
}

void CMainWnd::Broadcast(const std::string& name, uint64_t w, int64_t l) {
    // A broadcast_ callback replaces the inter-instance packet when one is set.
    if (broadcast_) {
        broadcast_(name, w, l);
        return;
    }
    platform::InstancePacket packet;
    packet.name = name;
    packet.wParam = w;
    packet.lParam = l;
    platform::InstanceMessenger(platform::RuntimeFolder()).Broadcast(packet);
}

// lightControl_ keeps the user's choice. The power handler uses it to restore each device after a
// resume.
void CMainWnd::ApplyLightControl(int on) {
    lightControl_ = on;
    if (ui::CControlUI* status = pm_.FindControl("control_light_status"))
        status->SetText(on ? "light_control_on" : "light_control_off");  // language keys
    for (COrvaneUSBDevice* d : discovery_.LightDevices())
        d->SetLightControl(on);
}

void CMainWnd::ToggleLightControl() {
    const int on = lightControl_ ? 0 : 1;
    // Other instances are told before this one applies the change locally.
    Broadcast(kGuidMessageNames[1], 1, on);
    ApplyLightControl(on);
}

void CMainWnd::SetLightControlFromOutside(int on) {
    // Any nonzero value is normalised to 1 before it is stored and applied.
    ApplyLightControl(on ? 1 : 0);
}

// --- game mode ----------------------------------------------------------------------------

void CMainWnd::SelectModeItem(int index) {
    if (auto* modes = dynamic_cast<ui::CComboUI*>(pm_.FindControl("light_combo_modeSelect")))
        modes->SelectItem(index, false, false);
}

// The light info is stored, the profile saved and reloaded, and then the device write is queued.
void CMainWnd::CommitLight(COrvaneUSBDevice* device, const LightInfo& info) {
    device->StoreLightInfo(info);
    device->SaveProfile();
    device->LoadFromProfile();
    device->QueueWriteToDevice();
}

void CMainWnd::OnGameMessage(uint64_t wParam, int64_t lParam) {
    COrvaneUSBDevice* device = SelectedDevice();
    auto* common = dynamic_cast<COrvaneDeviceCommon*>(device);
    // Messages with wParam above 2, or with no common device selected, change no light. They still
    // start the end timer below.
    if (common && wParam <= 2) {
        device->SetSyncActive(false);
        SelectModeItem(static_cast<int>(lParam));
        LightInfo info = common->GetLightInfo();
        // wParam 0 records the mode to return to; 1 and 2 keep the one already recorded. For
        // example, selectItem 7 with lParam 5 stores oldLedMode 7 and selects 5. A current mode of
        // 0 or one above 20 is stored as 1 instead.
        if (wParam == 0) {
            info.oldLedMode = info.selectItem;
            if (info.oldLedMode == 0 || info.oldLedMode > 20)
                info.oldLedMode = 1;
        }
        info.selectItem = static_cast<uint8_t>(lParam & 0xFF);
        CommitLight(device, info);
    }
    // When kTimerGameModeEnd fires, OnTimer calls EndGameMode, which selects oldLedMode again.
    ui::SetTimer(GetHWND(), kTimerGameModeEnd, 5000);
    gameTimerPending_ = true;
}

void CMainWnd::EndGameMode() {
    gameTimerPending_ = false;
    COrvaneUSBDevice* device = SelectedDevice();
    auto* common = dynamic_cast<COrvaneDeviceCommon*>(device);
    if (!common)
        return;
    device->SetSyncActive(false);
    LightInfo info = common->GetLightInfo();
    SelectModeItem(info.oldLedMode);
    // The mode saved by a wParam 0 game message becomes the selected mode and is written back
    // through CommitLight.
    info.selectItem = info.oldLedMode;
    CommitLight(device, info);
}

// --- messages -----------------------------------------------------------------------------

void CMainWnd::OnTimer(uint32_t id) {
    // The timer is killed before acting, so each of these timers fires once per SetTimer.
    ui::KillTimer(GetHWND(), id);
    switch (id) {
        case kTimerDpiSetup:
            DpiSetup();
            pm_.Invalidate();
            break;
        case kTimerTrayMenu:
            OpenTrayMenu();
            break;
        case kTimerProfileSwitch:
            SwitchProfile(*this);
            break;
        case kTimerGameModeEnd:
            EndGameMode();
            break;
        default:
            break;
    }
}

int64_t CMainWnd::HandleCustomMessage(uint32_t msg, uint64_t wParam, int64_t lParam,
                                      bool& handled) {
    // Starts as handled. Cases that the base window must also see set it back to false, as does
    // every message that falls through.
    handled = true;
    const RegisteredMessageTable& reg = Messages();
    // Registered ids are each checked against 0, so a registration that gave 0 never matches. This
    // id arrives from the scan thread after its first pass.
    if (msg == reg.productIdentity && msg != 0) {
        platform::Trace("软件标示 %d，%xd%xd", static_cast<int>(msg), static_cast<unsigned>(wParam),
                        static_cast<unsigned>(lParam));
        RestoreAndActivate();
        return 0;
    }
    if (msg != 0 && msg == reg.lightSet) {
        // Only wParam 1 with lParam 0 or 1 sets light control; other values are acknowledged and
        // ignored.
        if (wParam == 1 && (lParam == 0 || lParam == 1))
            SetLightControlFromOutside(static_cast<int>(lParam));
        return 0;
    }
    if (msg != 0 && (msg == reg.lightState || msg == reg.lightDataQuery))
        return 0;  // the settings window and the music lighting take these
    if (Contains(reg.hookMessages, msg)) {
        // Hook messages are dropped while the system is suspended. systemAwake_ is cleared on
        // suspend and set again on resume.
        if (!systemAwake_)
            return 0;
        // kHookMessageNames is indexed in parallel with hookMessages, so both must list the
        // messages in the same order.
        const size_t index =
            static_cast<size_t>(std::find(reg.hookMessages.begin(), reg.hookMessages.end(), msg) -
                                reg.hookMessages.begin());
        if (std::string(kHookMessageNames[index]) == "WM_HOOK_KEY_HITKEY_MSG")
            return 0;
        if (std::string(kHookMessageNames[index]) == "WM_HOOK_KEY_MSMACRO_MSG")
            platform::Trace("WM_HOOK_KEY_MSMACRO");
        if (hook_)
            hook_->Dispatch(kHookMessageNames[index], wParam, lParam);
        ++hookDispatched_;  // key capture and the macro recorder take them from here
        return 0;
    }
    if (Contains(reg.gameMessages, msg)) {
        // Game messages are also dropped while suspended, but still count as handled.
        if (systemAwake_)
            OnGameMessage(wParam, lParam);
        return 0;
    }
    switch (msg) {
        case ui::WM_ACTIVATE:
            // After deactivation, the key-up for a held Ctrl goes to another window. ctrlHeld_ is
            // therefore cleared here so Ctrl+Q cannot trigger later without Ctrl.
            if (!wParam)
                ctrlHeld_ = false;  // its release goes to another window
            windowActive_ = wParam != 0;
            SetWindowActiveAll(windowActive_);
            if (hook_)
                hook_->OnWindowActive(windowActive_ != 0);
            // Losing activation ends any key capture in progress.
            if (!windowActive_)
                EndKeyCapture(*this);
            handled = false;
            return 0;
        case ui::WM_MOUSEHOVER:
            platform::Trace("鼠标移入");
            windowHovered_ = 1;
            SetWindowActiveAll(1);
            handled = false;
            return 0;
        case ui::WM_MOUSELEAVE:
            platform::Trace("鼠标移出");
            windowHovered_ = 0;
            SetWindowActiveAll(0);
            handled = false;
            return 0;
        case kWmPowerBroadcast:
            if (wParam == kPbtApmSuspend) {
                systemAwake_ = false;
                // On suspend, each light device gets light control 0 while lightControl_ keeps its
                // value. On automatic resume, that value is applied again.
                for (COrvaneUSBDevice* d : discovery_.LightDevices())
                    d->SetLightControl(0);
            } else if (wParam == kPbtApmResumeAutomatic) {
                systemAwake_ = true;
                for (COrvaneUSBDevice* d : discovery_.LightDevices())
                    d->SetLightControl(lightControl_);
            }
            return 0;
        case kMsgShowSettingProgress:
            if (ui::CControlUI* p = pm_.FindControl("setting_progress"))
                p->SetVisible(true);
            return 0;
        case kMsgLanguageChanged:
            // Indexes above INT32_MAX are rejected before the narrowing cast to int.
            if (wParam > static_cast<uint64_t>(INT32_MAX))
                return 0;  // no language has such an index
            if (applyLanguage_)
                applyLanguage_(static_cast<int>(wParam));
            discovery_.RetranslateTabs();
            tray_.SetMenu(TrayMenuItems());
            // Pages of every mouse and keyboard with common device code are rebuilt in the new
            // language.
            for (auto* list : {&discovery_.Mice(), &discovery_.Keyboards()})
                for (COrvaneUSBDevice* d : *list)
                    if (auto* common = dynamic_cast<COrvaneDeviceCommon*>(d))
                        common->BuildPage();
            return 0;
        case kMsgDeviceArrived:
            discovery_.OnArrival(wParam);
            return 0;
        case kMsgDeviceRemoved:
            discovery_.OnRemoval(wParam);
            // Called after discovery has handled the removal, so a recording on a page that is
            // gone ends here.
            macroRoutes_->OnDeviceRemoved();
            return 0;
        case kMsgOpenSettings:
            OpenSettings(true);
            return 0;
        case kMsgUpdateState:
            OnFirmwareVersion(lParam);
            return 0;
        case kMsgUpdateNoticeGone:
        case kMsgNoEffect:
        case kMsgDeviceValue:
        case kMsgPowerStatus:
            return 0;  // the settings window and update check take these; 0xD00-0xD02 do nothing
        case kMsgDeviceTab:
            discovery_.OnDeviceTab(wParam, lParam);
            return 0;
        case kMsgDeviceLinkConfirmed:
            discovery_.OnLinkConfirmed(wParam);
            return 0;
        case kTrayIconMessage:
            // A left click toggles the window. A right click only starts a 10 ms timer, and the
            // menu opens from OnTimer.
            if (lParam == ui::WM_LBUTTONUP)
                ToggleTray();
            else if (lParam == ui::WM_RBUTTONUP)
                ui::SetTimer(GetHWND(), kTimerTrayMenu, 10);
            return 0;
        case kMsgInputHook:
            // wParam 1 installs single-key capture. Any other value uninstalls the hook.
            // hookRunning_ mirrors this and is what the constructor's stop callback checks.
            hookRunning_ = wParam == 1;
            if (hook_ && hookRunning_)
                hook_->Install(kCaptureSingleKey, GetHWND(), 1, 1);
            else if (hook_)
                hook_->Uninstall();
            return 0;
        case ui::WM_SHOWWINDOW:
            if (!wParam && hook_)
                hook_->OnWindowActive(false);  // hidden: no keyboard grab
            if (!wParam)
                EndKeyCapture(*this);
            handled = false;
            return 0;
        case ui::kMenuCommandMessage: {
            // lParam carries a pointer to the menu command. A null command is ignored.
            auto* cmd = reinterpret_cast<const ui::MenuCommand*>(lParam);
            if (cmd && cmd->name == "exit") {
                CloseChildWindows();
                Close(ui::IDOK);
            } else if (cmd && cmd->name == "setwnd_menu") {
                OpenSettings(true);
            } else if (cmd && cmd->name == "about_menu") {
                CAboutWnd::Open(GetHWND(), aboutWindow_);
            } else if (cmd) {
                // Names this window does not own go to the macro panels' menu commands.
                macroRoutes_->OnMenuCommand(cmd->name);
            }
            return 0;
        }
        case kMsgFolderProblem:
            TellFolderProblems();
            return 0;
        case kMsgDpiTrace:
            platform::Trace("界面 DPI 1发生变化");
            return 0;
        case kWmDpiChanged:
            // Only a DPI a screen can have is applied: a huge one overflowed the window's size.
            if ((wParam & 0xFFFF) < kMinWindowDpi || (wParam & 0xFFFF) > kMaxWindowDpi) {
                platform::Trace("DPI %llu out of range; ignored",
                                static_cast<unsigned long long>(wParam & 0xFFFF));
                return 0;
            }
            // Only the low word of wParam is used as the DPI.
            pm_.SetDPI(static_cast<int>(wParam & 0xFFFF));
            CenterWindow();
            pm_.NeedUpdate();
            platform::Trace("界面 DPI 发生变化");
            return 0;
        case ui::WM_COPYDATA:
            return 0;  // audio buffers for the music lighting
        case ui::WM_DISPLAYCHANGE:
            platform::Trace("显示器分辨率发生变化");
            displayChanged_ = true;
            DpiSetup();
            return 0;
        case ui::WM_SIZE:
            ShowMaximizeState();
            handled = false;
            return 0;
        case ui::WM_KEYDOWN:
        case ui::WM_KEYUP:
            // Ctrl+Q quits; every other key goes on to the controls (PageUp and PageDown
            // scroll the page).
            if (IsControlKey(wParam))
                ctrlHeld_ = msg == ui::WM_KEYDOWN;
            if (msg == ui::WM_KEYDOWN && wParam == 'Q' && ctrlHeld_) {
                platform::Trace("Ctrl+Q: quit\n");
                CloseChildWindows();
                Close(ui::IDOK);
                return 0;
            }
            handled = false;
            return 0;
        case 0x0104:  // WM_SYSKEYDOWN
            // handled stays true, so this key goes no further.
            return 0;
        case ui::WM_SYSCOMMAND:
            // The desktop's close (its title bar, Alt+F4) does what the close button does.
            if ((wParam & 0xFFF0) == ui::SC_CLOSE) {
                CloseByUser();
                return 0;
            }
            handled = false;
            return 0;
        case ui::WM_TIMER:
            // Only this window's own four timers are handled. Other timer ids break out with
            // handled false.
            if (wParam == kTimerDpiSetup || wParam == kTimerTrayMenu ||
                wParam == kTimerProfileSwitch || wParam == kTimerGameModeEnd) {
                OnTimer(static_cast<uint32_t>(wParam));
                return 0;
            }
            break;
        case ui::WM_DESTROY:
            platform::Trace("退出测试");
            // The window is hidden first, child windows closed and the hook removed before
            // TearDown stops the worker threads.
            ShowWindow(false);
            CloseChildWindows();  // their workers end with the program, even mid-dialog
            if (hook_)
                hook_->Uninstall();
            TearDown();
            tray_.Remove();
            ui::PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    handled = false;
    return 0;
}

void CMainWnd::TellFolderProblems() {
    // The list is swapped out under the lock and shown outside it. Problems reported while a box
    // is open are kept for the next kMsgFolderProblem.
    std::vector<std::filesystem::path> folders;
    {
        std::lock_guard lock(folderProblemsMutex_);
        folders.swap(folderProblems_);
    }
    for (const auto& folder : folders) {
        platform::Trace("folder problem told: %s", folder.string().c_str());
        // Each failed folder gets its own box, with its path filled into the
        // "folder_create_failed" text.
        const std::string text =
            FillPlaceholder(LookupText(pm_, "folder_create_failed"), folder.string());
        CMsgWnd::ShowMessageBox(GetHWND(), "Dravik", text, dpi_, false, 0);
    }
}

int64_t CMainWnd::OnDestroy(bool& handled) {
    tray_.Remove();
    // Writes still queued reach the devices, within a bound well inside the one a signal gives
    // the whole exit.
    discovery_.FinishDeviceWork(kExitDeviceWorkMs);
    ui::PostQuitMessage(0);
    // handled is false, so the base window's own destroy handling still runs.
    handled = false;
    return 0;
}

}  // namespace dravik
