#pragma once
// COrvaneKeyboardDevice: the RGB keyboard's page and the owner of its configuration. At the
// start it reads the keyboard's LED layout (which LED lies under which key) and the settings
// block of its active profile; every change of the light or keyboard settings is written back
// as that block. All of its device I/O runs on the device's worker; what comes back is applied
// on the UI thread, and only to the connection it was read over.
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/Events.h"

#include "devices/DeferredSave.h"
#include "devices/KeyboardBlock.h"
#include "devices/KeyboardLedMap.h"
#include "devices/OrvaneDevices.h"
#include "profiles/KeyboardProfiledata.h"
#include "protocol/CommandSet.h"

namespace dravik {

// The function page of "deng_Op_tab": a click on a key paints it there.
inline constexpr int kLightFunctionPage = 1;

// "Repeat_Delay_Time" text followed by the delay of option n (250, 500, 750, 1000 ms).
std::string RepeatDelayText(const std::string& label, int delayIndex);

// The keyboard's five custom colour banks, 3 bytes per LED position.
using CustomBanks = std::array<std::array<uint8_t, kLedTableSize>, kKeyboardCustomGroups>;

class COrvaneKeyboardDevice : public COrvaneReceiverDevice {
  public:
    COrvaneKeyboardDevice();
    ~COrvaneKeyboardDevice() override;

    std::string GetClass() const override { return "OrvaneKeyboardDevice"; }
    void* GetInterface(const std::string& name) override;

    // Virtual operations.
    void BuildPage() override;
    // Lighting and keys show on the key-function switch; the settings (4) are its third page.
    void SelectFunctionPage(int type) override;
    void* LoadFromProfile() override;
    int32_t ReadFromDevice() override;
    std::unique_ptr<DeviceReadout> ReadConnection() override;
    int32_t ApplyConnection(std::unique_ptr<DeviceReadout> readout) override;
    // Reads the active profile's block on the worker and takes it over on the UI thread.
    int32_t RefreshProfileBlock() override;
    int32_t LoadCurrentProfile() override;
    int32_t RestoreDefaults() override;
    // Writes the block of profile p (byte 0 = b0) on the calling thread.
    int32_t WriteToDevice(int p, int b0, int, int, int) override;
    // The block of the keyboard's active profile, built now, written on the worker; a queued,
    // unstarted write of the same block is replaced.
    void QueueWriteToDevice() override;
    void FlushPendingSaves() override { saves_.Flush(); }
    int32_t LastQueuedWrite() const { return lastQueuedWrite_; }
    int32_t LoadLightResources() override;
    void SetProfileFiles() override;
    std::string GetProfileName() const override { return profileId_; }
    void SaveProfile() override;
    void SelectDevice(int modelIndex) override;
    void StoreLightInfo(const LightInfo& info) override;

    void SetProfileId(const std::string& id) { profileId_ = id; }
    CKeyboardProfiledata& Profile() { return profile_; }
    KeyboardSystemSettings GetKeyboardSettings() const { return settings_; }
    // Stores the settings in the profile, saves it and writes the block.
    void SetKeyboardSettings(const KeyboardSystemSettings& settings);

    // Settings page (KeyboardSettingsPage.cpp): the settings into its controls, and a
    // notification of one of them (prefix and number as split from its name, -1 for an exact
    // name); false when the control is not one of the page's.
    void ShowSettings();
    bool OnSettingsNotify(ui::TNotifyUI& msg, const std::string& prefix, int number);
    int32_t RefreshPage() override;

    // Custom colour groups (KeyboardCustomGroups.cpp). While the keyboard's groups are being
    // read (the custom mode was just entered) a chosen group and painted keys wait for them.
    // Select: group g (0..4) becomes the current one, in the block and the profile, and is
    // reloaded. Reload: the group's colours from the profile into the colour buffer, written to its
    // bank in the custom mode. Fill: every key gets the current colour (bright) or black; the group
    // is stored and written. Paint: in the custom mode, the keys get the current colour; the group
    // is stored and written.
    void SelectCustomGroup(int group);
    void ReloadCustomGroup();
    void FillCustomGroup(bool bright);
    void SetCustomLevels();
    bool PaintKey(int n);
    bool PaintKeys(const std::vector<int>& keys);
    int32_t LastBankWrite() const { return lastBankWrite_; }
    bool CustomGroupsPending() const { return banksPending_; }

    // What this connection read.
    const DeviceInfoBlock& Info() const { return info_; }
    // The LED count every table uses (0 when the keyboard reported one its tables cannot hold).
    size_t LedCount() const { return ledCount_; }
    const LedMap& Leds() const { return ledMap_; }
    int ActiveProfile() const { return activeProfile_.load(); }
    // The block as last read or written (byte 1 the mode index).
    const KeyboardBlock& BlockCopy() const { return blockCopy_; }

  protected:
    void OnNotificationCode(uint16_t code, bool receiver) override;

  private:
    struct StartRead;
    struct BlockRead {
        bool read = false;  // both block reads succeeded
        uint8_t profile = 0;
        KeyboardBlock block{};
        // The five custom groups as the keyboard holds them (mode 20 only; every read succeeded).
        std::optional<CustomBanks> banks;
    };
    bool ReceiverReady();
    // Worker halves (no page or profile state touched).
    void ReadStartInto(StartRead& r);
    void ReadBlockInto(BlockRead& r, size_t ledCount, int customCode);
    // UI-thread halves.
    void ApplyStart(const StartRead& r);
    void ApplyBlock(const BlockRead& r);
    void StoreBanks(const CustomBanks& banks);
    // Worker: the five banks, when all arrived.
    std::optional<CustomBanks> ReadBanks(size_t ledCount);
    // Entering the custom mode from the page: the banks are read before any is written.
    void QueueBankRead();
    KeyboardBlock BuildBlock(int p, uint8_t byte0) const;
    int32_t WriteBlock(const KeyboardBlock& block, int p);
    void RefreshOnUiThread();
    size_t KeyEntries() const;
    void ShowCustomGroup(int group);
    void StoreZoneAsGroup(int group);
    void QueueBankWrite(int group);
    void ApplyPendingPaints();
    ui::CControlUI* FindControl(const std::string& name) const;

    CKeyboardProfiledata profile_;
    DeferredSave saves_{[this] { profile_.Save(); }};
    std::string profileId_;
    KeyboardSystemSettings settings_;
    DeviceInfoBlock info_;
    size_t ledCount_ = 0;
    LedMap ledMap_ = EmptyLedMap();
    std::atomic<int> activeProfile_{0};
    std::atomic<bool> activeKnown_{false};  // read from the keyboard or named by its event
    std::atomic<int> eventValue_{-1};       // the second value of a 0x11xx event
    std::atomic<int> customCode_{kKeyboardCustomMode};
    KeyboardBlock blockCopy_{};
    int32_t lastQueuedWrite_ = 1;
    int32_t lastBankWrite_ = 1;
    // The keyboard's groups are being read: nothing is painted or written to a bank until they
    // arrive (UI thread).
    bool banksPending_ = false;
    int pendingGroup_ = -1;                                   // a group chosen meanwhile
    std::vector<std::pair<size_t, uint32_t>> pendingPaints_;  // keys painted meanwhile
};

}  // namespace dravik
