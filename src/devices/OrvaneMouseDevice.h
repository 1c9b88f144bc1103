#pragma once
// COrvaneMouseDevice: the mouse's page and the owner of its configuration. It mirrors what the
// mouse stores — the key image (one key function per slot) and the 86-byte settings block of
// the active device profile — in the profile data, shows the performance settings on its page
// and writes every change to the mouse at once. A light preview thread animates the picture's
// LEDs with a software copy of the effect the mouse runs itself.
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/DeferredSave.h"
#include "devices/MouseDpiCoding.h"
#include "devices/MouseKeySlots.h"
#include "devices/MouseSettingsBlock.h"
#include "devices/OrvaneDevices.h"
#include "effects/LightThread.h"
#include "platform/DesktopSettings.h"
#include "profiles/MouseProfiledata.h"
#include "protocol/CommandSet.h"

namespace dravik {

namespace ui {
class CTabLayoutUI;
}
class CKeySetControlUI;
class CMacroLibrary;

inline constexpr uint16_t kNotifyMouseHit = 0x0403;
inline constexpr uint32_t kPreviewStopBoundMs = 1000;
inline constexpr int kMousePerformancePage = 1;  // page of "mouse_device_seting_layout"
inline constexpr int kMousePointerPage = 3;      // the pointer tab's page there, without a tab
inline constexpr int kMouseMacroPage = 1;        // pages of "device_function_switch"
inline constexpr int kMouseRecoilPage = 4;
inline constexpr int kMouseDefaultDpiMax = 255;  // slider range where the sensor fixes none

class COrvaneMouseDevice : public COrvaneReceiverDevice {
  public:
    COrvaneMouseDevice();
    ~COrvaneMouseDevice() override;

    std::string GetClass() const override { return "OrvaneMouseDevice"; }
    void* GetInterface(const std::string& name) override;
    void SetExtra(int extra) override { extra_ = extra; }
    int GetExtra() const { return extra_; }

    // Virtual operations.
    void BuildPage() override;
    void* LoadFromProfile() override;
    int32_t SendLightFrame() override;
    int32_t ReadFromDevice() override;
    std::unique_ptr<DeviceReadout> ReadConnection() override;
    int32_t ApplyConnection(std::unique_ptr<DeviceReadout> readout) override;
    int32_t RefreshProfileBlock() override;
    int32_t PollPowerStatus() override;
    int32_t LoadCurrentProfile() override;
    int32_t RefreshPage() override;
    int32_t RepairMacroKeys() override;
    int32_t RestoreDefaults() override;
    std::vector<int> CollectMacroList() override;
    // On the calling thread. keys: a const std::vector<KeyRecord>*; null means the page's key
    // records.
    int32_t WriteKeyImage(int bank, const void* keys) override;
    int32_t WriteKeys(int bank) override;
    int32_t WriteMacros() override;
    // Writes the settings block of the mouse's active profile (byte 0 its number) on the
    // calling thread; the slot and byte-0 arguments are ignored.
    int32_t WriteToDevice(int p, int b0, int, int, int) override;
    // The same block built now from the profile, written on the worker; a queued, unstarted
    // write of the same block is replaced. The outcome comes back to the UI thread.
    void QueueWriteToDevice() override;
    void FlushPendingSaves() override { saves_.Flush(); }
    // The outcome of the last queued block write as the UI thread learnt it (1 written).
    int32_t LastQueuedWrite() const { return lastQueuedWrite_; }
    int32_t LoadLightResources() override;
    void SelectFunctionPage(int type) override;
    void SetProfileFiles() override;
    std::string GetProfileName() const override { return profileId_; }
    void SaveProfile() override;
    void SelectDevice(int modelIndex) override;
    void StoreLightInfo(const LightInfo& info) override;

    // The configuration read, the settings read-back and the key slot search.
    int32_t ReadDeviceConfig();
    int32_t ReadBack();
    void LocateKeySlots();

    // Profile records.
    std::vector<DpiStage> GetStages() const { return stages_; }
    void SetStages(const std::vector<DpiStage>& stages);
    void SetActiveStage(int i);
    MouseSystemSettings GetMouseSettings() const { return settings_; }
    void SetMouseSettings(const MouseSystemSettings& settings);
    const std::vector<KeyRecord>& GetKeys() const { return keys_; }
    void SetKeys(const std::vector<KeyRecord>& keys);
    void SetProfileId(const std::string& id) { profileId_ = id; }
    CMouseProfiledata& Profile() { return profile_; }

    // What this connection read.
    const DeviceInfoBlock& Info() const { return info_; }
    bool ImageValid() const { return imageValid_; }
    const KeySlotMap& SlotMap() const { return slotMap_; }
    int ActiveProfile() const { return activeProfile_.load(); }
    const MouseBlock& BlockCopy() const { return blockCopy_; }
    DpiCoding Coding() const { return DpiCoding::From(info_); }
    // The link went away or came back: what was read over it no longer holds.
    void ForgetConnection();

    // Performance page (MousePerformancePage.cpp).
    void ShowStageEnabled(int i, bool flag);
    bool IsStageEnabled(int i) const;
    void ShowStageDpi(int i, int code);
    int GetSliderCode(int i) const;
    int ReadStageDpi(int i) const;
    uint32_t GetStageColor(int i) const;
    void SetStageColor(int i, uint32_t argb);
    void ShowPollingOption(int n);
    void ShowLiftOption(int n);
    void ShowLinearOption(int n);
    void ShowRippleOption(int n);
    void ShowDebounce(int index);
    int GetDebounce() const;
    void ShowSleep(const std::string& combo, int number);
    int GetSleep(const std::string& combo) const;
    void SelectSettingsTab(int n);
    void SetDpiRanges();
    // A notification of the page's controls, routed by the main window (prefix and number as
    // split from the control's name, number -1 for an exact name).
    void OnPageNotify(ui::TNotifyUI& msg, const std::string& prefix, int number);
    // Stage colour chooser (the main window hands in the palette window): given the stage's
    // colour, true with the chosen 0xRRGGBB, false when nothing was chosen.
    using ColorChooser = std::function<bool(uint32_t current, uint32_t& chosen)>;
    void SetColorChooser(ColorChooser chooser) { chooseColor_ = std::move(chooser); }

    // Key assignment (MouseKeyPage.cpp).
    enum class KeySelect { Selected, LeftButtonKept, Ignored };
    // Key n becomes the edited key unless it is the mouse's only left button.
    KeySelect SelectKey(int n);
    int SelectedKey() const { return selectedKey_; }
    // The selected key's record (nothing without a valid selection); the profile data follows.
    void SetKey(const KeyRecord& record);
    // Names the keys' functions in the editor's key list and on the picture's key buttons.
    void ShowKeyList();
    // Stores the keys in the profile file, then sends the macros they use and writes the key
    // image on the worker; "Save to device" shows that it is busy meanwhile. The outcome is
    // told on the UI thread and handed to done: 0 when everything reached the device.
    void SaveKeysToDevice(std::function<void(int32_t)> done = {});
    // A profile switch's or reset's writes on the worker, after what is queued: the macros the
    // keys play (withMacros), then the key image as the profile has it. done gets the macros'
    // result on the UI thread.
    void QueueKeyWrites(bool withMacros, std::function<void(int32_t macros)> done = {});
    CKeySetControlUI* KeyPanel() const;
    const std::vector<std::string>& MacroNames() const { return macroNames_; }
    // Where the page's messages go (language key and the number for its "%d"); the main window
    // shows them.
    using MessageSink = std::function<void(const std::string& key, int number)>;
    void SetMessageSink(MessageSink sink) { tell_ = std::move(sink); }

    // Light preview: the thread runs from the first read of a connection until the mouse goes.
    bool PreviewRunning() const;
    void StopPreview();
    void StopLightThread() override { StopPreview(); }
    void WakeLightThread() override { preview_.Wake(); }
    uint32_t PreviewStarts() const { return preview_.Starts(); }
    // One pass of the preview thread (the thread runs it on the coarse clock; tests call it):
    // the mode step when due, the light sequence and the per-LED overlay. Returns the ticks
    // until the next pass has work.
    uint32_t PreviewPass(uint32_t elapsedTicks, uint32_t now);
    // One pass of the preview's dispatch (the thread's body runs it; tests call it directly).
    void PreviewStep(uint8_t mode);
    uint8_t ReactiveLevel(int led) const;
    uint8_t HitState(int led) const;

  protected:
    void OnNotificationCode(uint16_t code, bool receiver) override;

  private:
    // A key-image write: what it needs from the page, and what it brings back for the page.
    struct KeyImageJob {
        std::vector<KeyRecord> keys;
        int bank = 0;
        bool valid = false;  // image was read over connection generation
        uint32_t generation = 0;
        uint8_t units = 0;
        std::array<uint8_t, kMaxImageSize> image{};
        KeySlotMap slots{};
        size_t macros = 0;  // entries of the macro library
    };
    struct KeyImageOutcome {
        int32_t result = 0;
        bool forget = false;  // the info read failed: this connection's reads no longer hold
        bool stored = false;  // image holds what the mouse now has
        uint32_t generation = 0;
        uint32_t size = 0;
        std::array<uint8_t, kMaxImageSize> image{};
    };
    struct KeySaveOutcome {
        int32_t download = 0;
        std::vector<int> damaged;
        bool overLimit = false;
        KeyImageOutcome image;
    };
    KeyImageJob PlanKeyImage(std::vector<KeyRecord> keys, int bank) const;  // UI thread
    KeyImageOutcome RunKeyImage(const KeyImageJob& job);                    // any thread
    int32_t ApplyKeyImage(const KeyImageOutcome& outcome);                  // UI thread
    KeySaveOutcome RunKeySave(const CMacroLibrary& library, const std::vector<int>& used,
                              KeyImageJob job);
    // unchanged: no key was edited since the save was queued.
    int32_t FinishKeySave(const KeySaveOutcome& outcome, bool unchanged);
    struct Readout;
    // The I/O halves of ReadDeviceConfig and ReadBack (member state untouched) and the UI
    // thread's halves that take their results over.
    void ReadConfigInto(Readout& r);
    bool ReadBlockInto(Readout& r, bool recognised);
    void ApplyConfig(const Readout& r);
    void ApplyReadBack(uint8_t profile, MouseBlock block);
    void BindMousePage();
    void BindKeyPanel();
    // The editor follows the page's macro names and key records after a reload.
    void SyncKeyPanel();
    void Tell(const std::string& key, int number = 0);
    // The recoil editor of the page (MouseRecoilPage.cpp): folders, sending, first bullet.
    void InitRecoilEditor();
    void StartPreview();
    void ApplyPerformance(bool stages);
    MouseBlock BuildBlock(int profile);
    // Session and block write of one profile slot (any thread; the worker's part of a change).
    int32_t WriteBlock(const MouseBlock& block, int profile);
    void StoreCode(int i, int code);
    void ExtendStages(int count);
    void RefreshOnUiThread();
    bool ReceiverReady();
    ui::CControlUI* Find(const std::string& name) const;
    template <class T>
    T* FindAs(const std::string& name) const {
        return dynamic_cast<T*>(Find(name));
    }
    void PreviewWave(const LightInfo& li);
    void PreviewPairs(const LightInfo& li, uint8_t mode);
    void PreviewReactive(const LightInfo& li);
    void PaintGroup(size_t group, Rgb color, uint8_t level);
    void ClearReactive();

    int extra_ = -1;
    CMouseProfiledata profile_;
    DeferredSave saves_{[this] { profile_.Save(); }};  // after profile_: flushed before it goes
    int32_t lastQueuedWrite_ = 1;
    std::string profileId_;
    DeviceInfoBlock info_;
    bool infoRecognised_ = false;
    bool imageValid_ = false;
    uint32_t imageGeneration_ = 0;  // the link connection the image was read over
    std::array<uint8_t, kMaxImageSize> image_{};
    KeySlotMap slotMap_{};
    std::atomic<int> activeProfile_{0};
    MouseBlock blockCopy_{};
    std::atomic<uint8_t> previewMode_{0};
    std::atomic<uint8_t> previewSpeed_{0};
    std::atomic<int> blockStage_{-1};  // active stage named by notification 0x11xx
    std::vector<DpiStage> stages_;
    MouseSystemSettings settings_;
    std::vector<KeyRecord> keys_;
    std::vector<int> modeCodes_;
    std::vector<std::string> macroNames_;
    int selectedKey_ = -1;
    int savesRunning_ = 0;                // key saves queued on the worker and not yet finished
    uint64_t keyEdits_ = 0;               // keys set by the editor so far
    std::vector<std::string> keyLabels_;  // the key list's function names as last shown
    MessageSink tell_;
    ColorChooser chooseColor_;
    platform::DesktopSettingsLauncher launcher_;
    bool paletteOpen_ = false;

    // Preview state, shared by the preview thread, the listener (hits) and the UI thread.
    mutable std::mutex previewMutex_;
    // Reactive levels and the hit ring are the base's music levels and hit ring.
    std::array<uint8_t, kMaxLights> hit_{};
    std::array<uint8_t, kMaxLights> wheel_{};
    uint8_t position_ = 0;
    uint32_t passes_ = 0;
    struct PreviewClient : effects::LightThread::Client {
        explicit PreviewClient(COrvaneMouseDevice& m) : mouse(m) {}
        bool LightLinkOpen() const override { return mouse.link_.IsOpen(); }
        bool LightSyncActive() const override { return mouse.SyncActive(); }
        uint32_t LightPass(uint32_t elapsed, uint32_t now) override {
            return mouse.PreviewPass(elapsed, now);
        }
        COrvaneMouseDevice& mouse;
    };
    PreviewClient previewClient_{*this};
    effects::LightThread preview_{"mouse-light-preview", "MS灯光线程设定退出"};
    std::vector<ui::CControlUI*> previewButtons_;
    ui::CControlUI* previewPanel_ = nullptr;
    ui::CControlUI* logoButton_ = nullptr;
};

}  // namespace dravik
