#pragma once
// CMacroControlUI: the macro panel of a device page (tag "MacroControl", layout
// "MacroControl.xml"). It lists the page's macro library, shows the selected macro as action
// rows (event, down/up or distance, delay), records rows from the input capture, inserts mouse
// events by hand, reorders, deletes and saves. The rows live in the panel until saved.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "macroeditor/MacroEditorHost.h"
#include "macroeditor/MacroRecorder.h"
#include "macroeditor/MacroRows.h"
#include "macros/MacroLibrary.h"
#include "ui/Container.h"

namespace dravik {

// The largest mouse-move distance of a macro row (one byte on the device).
inline constexpr unsigned long kMaxMoveDistance = 255;

class COrvaneUSBDevice;

inline constexpr uint32_t kMacroScrollTimer = 4101;
inline constexpr uint32_t kMacroScrollDelayMs = 50;

// What the panel needs from its window.
struct MacroPanelServices {
    // Shows a message (a language key when isKey, else the text itself); with confirm the user
    // is asked and true means yes.
    std::function<bool(const std::string& text, bool isKey, bool confirm)> message;
    // Starts the input capture in a recording mode (true when it runs) and ends it; the window
    // locks the device selector and the profile bar meanwhile.
    std::function<bool(int mode)> installCapture;
    std::function<void()> uninstallCapture;
    // Tells the user what a save to device returned (nothing for 0).
    std::function<void(int result)> reportSaveResult;
    // The capture sees only our own windows (Wayland, headless): the recording hint says so.
    std::function<bool()> ownWindowsOnly;
};

class CMacroControlUI : public ui::CHorizontalLayoutUI {
  public:
    CMacroControlUI();
    ~CMacroControlUI() override;
    std::string GetClass() const override { return "MacroControlUI"; }
    void* GetInterface(const std::string& name) override;
    void DoEvent(ui::TEventUI& event) override;

    // Binds the panel to its page: the user folder holding "macro.config", then loads it.
    void Attach(COrvaneUSBDevice& page, const std::filesystem::path& folder);
    bool Attached() const { return library_ != nullptr; }
    // The key editor takes over the macro-list maintenance and save to device; null returns
    // to the panel's own default host.
    void SetHost(MacroEditorHost* host) { host_ = host ? host : ownHost_.get(); }
    void SetServices(MacroPanelServices services) { services_ = std::move(services); }
    void SetClock(MacroRecorder::Clock clock);

    // Notifications.
    void OnMacroSelected();
    void OnAdd();
    void OnDelete();
    void OnRename();
    void OnImport();
    void OnExport();
    void OnSave();
    void OnCancel();
    void OnMove(const std::string& button);
    void OnDeleteRow();
    void OnDeleteAll();
    void OnInsertMove(const std::string& button);
    void OnDelayEdited(ui::CControlUI* edit);
    // "menu" on a row (sender: the row or a control in it): selects the row, opens the menu.
    void OnRowMenu(ui::CControlUI* sender, int x, int y);
    // A command of the row menu; false when the name is not one of the panel's.
    bool OnMenuCommand(const std::string& name);
    void StartRecording(int captureMode, DelayMode delayMode);
    void StartRecordingFromButton();
    // Ends the recording and saves the macro; toDevice: then save to device as well.
    void StopRecording(bool toDevice = true);
    void StopRecordingFromButton() { StopRecording(true); }
    bool Recording() const { return recorder_.Recording(); }

    // Captured input while recording.
    void OnHookKey(uint32_t message, const HookKeyRecord& record);
    void OnHookButton(uint32_t message, const HookMouseRecord& record);

    // The names of the library in order (for the key editor).
    std::vector<std::string> MacroNames() const;
    bool FixedDelayChecked() const;
    const MacroRows& Rows() const { return rows_; }
    int SelectedMacro() const;

  private:
    ui::CControlUI* Item(const std::string& name) const;
    void FillNameList();
    void SelectMacro(int index);
    void RenderRows();
    void PullDelays();
    // Saves the rows into the selected macro's file; shows the limit message when asked.
    int SaveMacro(bool report);
    int SaveToDevice();
    void ShowKey(const std::string& key);
    void ShowCount(const std::string& key, long long n);
    bool Ask(const std::string& key);
    void ReportSetAside();
    void LockForRecording(bool lock);
    void EnableMacroControls(bool on);
    void InsertMouseRows(const std::vector<size_t>& tableRows);
    uint16_t ReadFixedDelay();

    COrvaneUSBDevice* page_ = nullptr;
    std::unique_ptr<CMacroLibrary> library_;
    std::unique_ptr<DefaultMacroEditorHost> ownHost_;
    MacroEditorHost* host_ = nullptr;
    MacroPanelServices services_;
    MacroRows rows_;
    MacroRecorder recorder_{rows_};
    uint16_t fixedDelay_ = kDefaultFixedDelay;
    uint32_t menuWindow_ = 0;
    bool lockedForRecording_ = false;
};

// The panel of a device page, or nullptr.
CMacroControlUI* FindMacroControl(ui::CControlUI* page);
// The panel that holds a control, or nullptr.
CMacroControlUI* MacroControlOf(ui::CControlUI* control);
// A delay as typed: digits only (anything else reads as 0), at most 65535.
uint16_t ParseDelayText(const std::string& text);
// A move distance as typed: its digits read as a number, clamped to 0..kMaxMoveDistance (never
// wrapped).
uint8_t ParseMoveDistance(const std::string& text);

}  // namespace dravik
