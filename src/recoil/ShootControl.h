#pragma once
// CShootControlUI: the mouse page's editor of the four recoil patterns (tag "ShootControl",
// found in the page as "ShootControlItem"). It shows one bullet of one slot at a time, charts
// the slot's pattern as the path the mouse pulls the pointer along, writes a bullet when one of
// its edits loses focus, and resets, imports, exports and sends the patterns. The patterns live
// in files only (CShootFiles); the editor keeps just the current slot and bullet.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileDialog.h"
#include "recoil/ShootDownload.h"
#include "recoil/ShootFiles.h"
#include "ui/Container.h"

namespace dravik::recoil {

// What the editor needs from the window and the device around it. Unset members: texts are
// their keys, dialogs ask the platform, confirmations are refused, notices are traced, and a
// send reports the mouse as unreachable. send starts the write and calls done with its outcome
// later, on the UI thread (the mouse page writes on its worker).
struct ShootEditorHost {
    std::function<std::string(const std::string& key)> text;
    std::function<std::optional<std::filesystem::path>(platform::FileDialogMode,
                                                       const platform::FileDialogRequest&)>
        askFile;
    std::function<bool(const std::string& key)> confirm;  // a yes/no question, true on yes
    std::function<void(const std::string& key)> tell;     // a notice with an OK button
    std::function<void(const std::vector<uint8_t>& block, std::function<void(ShootSend)> done)>
        send;
};

class CShootControlUI : public ui::CVerticalLayoutUI {
  public:
    static constexpr const char* kItemName = "ShootControlItem";

    std::string GetClass() const override { return "ShootControlUI"; }
    void* GetInterface(const std::string& name) override;

    // Set by the page before Build: where the patterns and their factory copies live.
    void SetFolders(const std::filesystem::path& user, const std::filesystem::path& defaults);
    // Merges a host: members that are set replace the editor's.
    void SetHost(const ShootEditorHost& host);

    // The page was built: missing patterns get their factory copies, slot 0 and bullet 0 show
    // (a later build keeps the slot and bullet shown).
    void Build();
    // A notification of one of the editor's controls (prefix and number as split from its
    // name, number -1 for an exact name).
    void OnNotify(ui::TNotifyUI& msg, const std::string& prefix, int number);

    void SelectSlot(int slot);
    void SelectBullet(int bullet);
    // Edits, directions and chart from the current slot's file.
    void ShowBullet();
    // The three edits and two directions into the current bullet of the current slot's file.
    bool WriteBullet();
    void ResetSlot();
    void Import();
    void Export();
    // Sends all four patterns; the editor says it is saving until the outcome arrives, then
    // shows it to the user. A send while one runs is ignored.
    void Send();
    bool Sending() const { return sending_; }
    // The outcome of the last send that finished.
    std::optional<ShootSend> LastSend() const { return lastSend_; }

    int CurrentSlot() const { return slot_; }
    int CurrentBullet() const { return bullet_; }
    const CShootFiles& Files() const { return files_; }
    // The control of that name inside the editor, or nullptr.
    ui::CControlUI* Item(const std::string& name);

  private:
    void ShowDirection(const char* name, bool selected);
    bool DirectionSelected(const char* name);
    std::string EditText(const char* name);
    void SetEditText(const char* name, int value);
    void ShowChart(const std::vector<MacroEvent>& events);
    void ShowStatus(const std::string& key);
    void ReportSend(ShootSend result);
    std::string Text(const std::string& key) const;
    bool Confirm(const std::string& key) const;
    void Tell(const std::string& key) const;
    platform::FileDialogRequest FileRequest(const char* titleKey) const;

    CShootFiles files_;
    ShootEditorHost host_;
    bool sending_ = false;
    std::optional<ShootSend> lastSend_;
    int slot_ = 0;
    int bullet_ = -1;
};

// The editor of a device page, or nullptr.
CShootControlUI* FindShootControl(ui::CControlUI* page);

// The chart's points for a pattern: the origin, then where the pointer has been pulled after
// each bullet (x to the right, y downward), in counts.
std::vector<std::pair<double, double>> PatternPath(const std::vector<MacroEvent>& events);

}  // namespace dravik::recoil
