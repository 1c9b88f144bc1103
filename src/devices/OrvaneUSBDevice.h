#pragma once
// COrvaneUSBDevice: the base of every device page. It is at once a page of the main window (a
// horizontal layout built from the device's page layout) and the owner of one physical device:
// its command link, its notification channel with up to two listener threads, its identity in
// the device list, its key and light buttons, the state of the software light effects and the
// names of its data files. The device classes override the virtual operations below.
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <json/value.h>

#include "devices/DeviceWorker.h"
#include "discovery/DeviceTables.h"
#include "effects/EffectSteps.h"
#include "effects/LightListState.h"
#include "effects/ZoneBuffer.h"
#include "hid/DeviceLink.h"
#include "platform/WorkerThread.h"
#include "profiles/ProfileRecords.h"
#include "ui/Container.h"
#include "ui/NotifyPump.h"
#include "ui/Window.h"

namespace dravik {

class CDeviceOptionUI;
class CMpDevicePowerUI;

inline constexpr size_t kMaxLights = 170;
inline constexpr size_t kLightFrameSize = 511;
inline constexpr size_t kHitRingSize = 23;
inline constexpr uint16_t kNotifySettingsChanged = 0x0401;
inline constexpr uint32_t kNotificationStopBoundMs = 500;

using LightFrame = std::array<uint8_t, kLightFrameSize>;

// What a device's connection read brought back from its worker, for the UI thread to apply.
struct DeviceReadout {
    virtual ~DeviceReadout() = default;
};

class COrvaneUSBDevice : public ui::CHorizontalLayoutUI, public ui::CNotifyPump {
  public:
    COrvaneUSBDevice();
    ~COrvaneUSBDevice() override;

    std::string GetClass() const override { return "OrvaneUSBDevice"; }
    void* GetInterface(const std::string& name) override;

    // Setters used once at page creation, in this order.
    void SetPageLayout(const std::string& path) { pageLayout_ = path; }
    void SetMainWindow(uint32_t hwnd) { mainWindow_ = hwnd; }
    void SetKeyCount(int count);
    void SetLightCount(int count);
    void SetOptionRow(int row) { optionRow_ = row; }
    void SetHasPowerPanel(int has);
    void SetProfileName(const std::string& name) { profileName_ = name; }
    void SetKindName(const std::string& name) { kindName_ = name; }
    void SetPowerPanel(CMpDevicePowerUI* panel);
    void SetDeviceEntry(const DeviceEntry& entry);
    void SetLightLibraryName(const std::string& name) { lightLibraryName_ = name; }
    // The mouse takes the page table's "Extra" value; the others ignore it.
    virtual void SetExtra(int /*extra*/) {}

    uint32_t GetMainWindow() const { return mainWindow_; }
    int GetOptionRow() const { return optionRow_; }
    int GetKind() const { return kind_; }
    int GetRole() const { return role_; }
    int GetKeyCount() const { return static_cast<int>(keyButtons_.size()); }
    int GetLightCount() const { return static_cast<int>(lightButtons_.size()); }
    int HasPowerPanel() const { return hasPowerPanel_; }
    const DeviceEntry& GetDeviceEntry() const { return entry_; }
    const std::string& GetKindName() const { return kindName_; }
    const std::string& GetPageLayout() const { return pageLayout_; }
    const std::string& GetLightLibraryName() const { return lightLibraryName_; }
    const std::string& GetProfileNameField() const { return profileName_; }
    CMpDevicePowerUI* GetPowerPanel() const { return powerPanel_; }
    CDeviceOptionUI* GetTab() const { return tab_; }
    void BindTab(CDeviceOptionUI* tab);
    ui::CControlUI* GetSelectPanel() const { return selectPanel_; }
    ui::CControlUI* GetKeyButton(int i) const;
    ui::CControlUI* GetLightButton(int i) const;

    int GetLightControl() const { return lightControl_.load(); }
    // Stores the flag; setting it to 1 on a keyboard by cable (kind 1) also tells the device to
    // resume light control.
    void SetLightControl(int on);
    int GetWindowActive() const { return windowActive_.load(); }
    void SetWindowActive(int on) { windowActive_.store(on); }
    int GetPollingPaused() const { return pollingPaused_.load(); }
    // Only a device with a power panel pauses its polling.
    void SetPollingPaused(int on);
    bool SyncActive() const { return link_.SyncActive(); }
    void SetSyncActive(bool on) {
        link_.SetSyncActive(on);
        WakeLightThread();
    }

    DeviceLink& Link() { return link_; }
    // The device's worker thread: all its device I/O away from the UI thread.
    DeviceWorker& Worker() { return worker_; }
    // Runs work on the worker (key as in DeviceWorker::Submit), then done with its result on
    // the UI thread, unless the page is gone by then. work must not touch page or profile
    // state: done applies what it brought back.
    template <class R>
    void RunOnWorker(const std::string& key, std::function<R()> work, std::function<void(R)> done);
    DeviceLink& NotificationLink() { return notifyLink_; }

    // Data paths: DefaultData/<kind name>.Json beside the program, and the per-user folder of
    // the kind (created on demand).
    std::filesystem::path DefaultDataFile() const;
    std::filesystem::path UserDataFolder() const;

    // Virtual operations, in slot order.
    virtual void InitPage();
    virtual void* LoadFromProfile() { return nullptr; }
    virtual void EffectBreathing();
    virtual void EffectBreathingFourColours();
    virtual void EffectStatic();
    virtual void EffectSpectrum();
    virtual void EffectBlink();
    virtual void EffectBlinkFourColours();
    virtual void EffectOff();
    // Assembles the current frame into frame (while light control is 1); the base sends nothing.
    virtual int32_t SendLightFrame();
    virtual void SetZoneColor(int index, uint32_t value);
    virtual uint32_t GetZoneColor(int index) const;
    virtual int32_t ReadFromDevice() { return 0; }
    // The connection read in two halves: the device I/O (any thread, the device's worker; it
    // touches no page or profile state) and applying what it read on the UI thread. Devices
    // without a read of their own read nothing and apply ReadFromDevice().
    virtual std::unique_ptr<DeviceReadout> ReadConnection() { return nullptr; }
    virtual int32_t ApplyConnection(std::unique_ptr<DeviceReadout>) { return ReadFromDevice(); }
    virtual int32_t RefreshProfileBlock() { return 0; }
    virtual int32_t ReservedPoll1() { return 0; }
    virtual int32_t ReservedPoll2() { return 0; }
    virtual int32_t PollPowerStatus() { return 0; }
    virtual bool IsReceiverLinkAlive() { return true; }
    virtual int32_t LoadCurrentProfile() { return 0; }
    virtual int32_t RefreshPage() { return 0; }
    virtual int32_t RepairMacroKeys() { return 0; }
    virtual int32_t RestoreDefaults() { return 0; }
    virtual std::vector<int> CollectMacroList() { return {}; }
    virtual int32_t WriteKeyImage(int /*bank*/, const void* /*keys*/) { return 0; }
    virtual int32_t WriteKeys(int /*bank*/) { return 0; }
    virtual int32_t WriteMacros() { return 0; }
    virtual int32_t WriteToDevice(int, int, int, int, int) { return 0; }
    // The UI thread's way to write the page's settings: the record is taken now, the device is
    // written on the device's worker. Devices without a block of their own write nothing.
    virtual void QueueWriteToDevice() {}
    // Writes profile saves still folded into a later one (the device goes, or its profile is
    // about to be replaced).
    virtual void FlushPendingSaves() {}
    virtual int32_t LoadLightResources() { return 0; }
    virtual void SetKeyMap(const std::map<int, int>& map) { maps_[2] = map; }
    virtual void MusicDecay(int index, int mode);
    virtual void MusicMarkPeaks();
    virtual void MusicRotate(int direction);
    virtual void MusicClear();
    virtual void SelectFunctionPage(int type);
    virtual int GetFunctionPage() const { return functionPage_; }
    virtual void SetProfileFiles() {}
    virtual std::string GetProfileName() const { return {}; }
    virtual void SaveProfile() {}
    virtual void SelectDevice(int modelIndex) { modelIndex_ = modelIndex; }
    virtual int GetDeviceIndex() const { return modelIndex_; }
    virtual void StoreLightInfo(const LightInfo& info);
    virtual void StoreAudioLightInfo(int a, int b, int c);
    virtual std::array<int, 3> ReadAudioLightInfo() const;
    virtual void SetSelectedItem(int index) { selectedItem_ = index; }
    virtual void ReservedKeyboard1(int, int) {}
    virtual void ReservedKeyboard2(int, int) {}

    LightInfo CurrentLightInfo() const;
    // Which effect settings of the light record hold real values: a loaded profile supplies all
    // of them, the editor the ones the user set. A page whose profile was never loaded starts
    // from a zeroed record, whose zeros must not reach another device.
    enum LightField : uint32_t {
        kLightBrightness = 1,
        kLightSpeed = 2,
        kLightDirection = 4,
        kLightColour = 8,  // red, green and blue
        kLightMultiColour = 16,
        kLightAllFields = 31,
    };
    void MarkLightKnown(uint32_t fields) { lightKnown_.fetch_or(fields); }
    bool LightKnown(uint32_t field) const { return (lightKnown_.load() & field) == field; }
    int GetSelectedItem() const { return selectedItem_; }
    const LightFrame& LastFrame() const { return frame_; }
    uint8_t MusicLevel(int index) const;
    void SetMusicLevel(int index, uint8_t level);
    bool HitFlag(int position) const;
    void SetHitFlag(int position, bool on);
    // The per-LED light list and the user light sequence the light thread lays over the mode
    // effect (replaced on the UI thread when a profile is loaded).
    effects::LightListState& LightLists() { return lights_; }
    // How many writes changed the colour buffer so far.
    uint32_t ZoneChanges() const { return zone_.Changes(); }
    // UI thread: builds and shows the frame when the buffer changed since it was last shown
    // (always with force).
    void ShowFrame(bool force = false);
    // Any thread: asks the UI thread to show the frame (requests fold into one wake-up).
    void RequestFrame();
    // Stops the device's light thread (the device went away); the base has none.
    virtual void StopLightThread() {}
    // Any thread: the light settings changed, the light thread's next pass runs now (an idle
    // one wakes).
    virtual void WakeLightThread() {}
    // The clock the blink effects read (the coarse tick count unless a test sets one).
    void SetTickSource(std::function<uint32_t()> ticks) { ticks_ = std::move(ticks); }

    // The notification channel. kind is the notification entry's kind: the device's cable kind
    // opens the wired channel, its receiver kind the receiver channel.
    bool OpenNotification(const std::string& path, int kind);
    void CloseNotification(int kind);
    // Closes the wired and the receiver channel; device classes call it first in their
    // destructors, so that no listener runs while the object is taken apart.
    void CloseAllNotifications();
    bool NotificationOpen(bool receiver) const;
    bool ListenerRunning(bool receiver) const;

  protected:
    // Events of the notification interface other than "settings changed" (0x0401); called on
    // the listener thread.
    virtual void OnNotificationCode(uint16_t /*code*/, bool /*receiver*/) {}
    // Subclasses route their page's notifications through this pump's handler table.
    void RegisterAsNotifier();
    void MapPageButtons();
    ui::CControlUI* FindInPage(const std::string& name) const;
    // Asks the UI thread to start tab timer id (a listener thread's way to reach its tab).
    void ArmTabTimerFromWorker(uint32_t id, uint32_t elapseMs);

    class PageNotifier : public ui::INotifyUI {
      public:
        explicit PageNotifier(COrvaneUSBDevice& owner) : owner_(owner) {}
        void Notify(ui::TNotifyUI& msg) override;

      private:
        COrvaneUSBDevice& owner_;
    };

    DeviceLink link_;
    DeviceLink notifyLink_;
    // Declared after the links: destroyed (stopped) before them.
    DeviceWorker worker_{"device-worker"};
    std::string pageLayout_, profileName_, lightLibraryName_, kindName_;
    DeviceEntry entry_;
    int kind_ = 0;
    int role_ = 0;
    int optionRow_ = -1;
    int modelIndex_ = 0;
    uint32_t mainWindow_ = 0;
    CDeviceOptionUI* tab_ = nullptr;
    CMpDevicePowerUI* powerPanel_ = nullptr;
    ui::CControlUI* selectPanel_ = nullptr;
    ui::CControlUI* functionSwitch_ = nullptr;
    ui::CControlUI* keyFunctionSwitch_ = nullptr;
    ui::CControlUI* lightEditor_ = nullptr;
    ui::CControlUI* profileBar_ = nullptr;
    int functionPage_ = 1;
    int selectedItem_ = -1;
    int hasPowerPanel_ = 0;
    std::vector<ui::CControlUI*> keyButtons_;
    std::vector<ui::CControlUI*> lightButtons_;
    // One entry per light: R in bits 0-7, G 8-15, B 16-23, level 24-31. Sized at page creation
    // before any thread runs; entries are written by the light threads without a lock.
    effects::ZoneBuffer zone_;
    effects::LightListState lights_;
    std::array<std::map<int, int>, 3> maps_;
    mutable std::mutex lightInfoMutex_;  // the light settings are read by the light threads
    LightInfo lightInfo_;
    effects::EffectState fx_;  // position, colour index, flash phase, reactive levels, ring
    std::atomic<uint32_t> lightKnown_{0};
    std::atomic<int> lightControl_{1};
    std::atomic<int> windowActive_{1};
    std::atomic<int> pollingPaused_{0};
    std::array<Json::Value, 3> documents_;
    std::recursive_mutex dataLock1_, dataLock2_;
    std::array<int, 3> audioLight_{};
    LightFrame frame_{};
    std::function<uint32_t()> ticks_;
    // False once the page is being taken apart: results of its worker jobs that arrive on the
    // UI thread later are dropped. Device classes clear it first in their destructors.
    std::shared_ptr<bool> pageAlive_ = std::make_shared<bool>(true);

  private:
    void ListenerBody(platform::WorkerThread& self, bool receiver);
    HidDevice& NotificationDevice(bool receiver);
    std::recursive_mutex& NotificationLock(bool receiver);

    PageNotifier notifier_{*this};
    uint32_t shownChanges_ = 0;  // the buffer's change count when its frame was last shown
    bool everShown_ = false;
    int framePumpId_ = 0;
    std::atomic<bool> wiredNotifyOpen_{false};
    std::atomic<bool> receiverNotifyOpen_{false};
    std::unique_ptr<platform::WorkerThread> wiredListener_;
    std::unique_ptr<platform::WorkerThread> receiverListener_;
    // Lives on the UI thread; a task queued by a listener checks it before touching the tab.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

template <class R>
void COrvaneUSBDevice::RunOnWorker(const std::string& key, std::function<R()> work,
                                   std::function<void(R)> done) {
    worker_.Submit(key, [work = std::move(work), done = std::move(done), alive = pageAlive_] {
        auto result = std::make_shared<R>(work());
        ui::PostTask([done, alive, result] {
            if (*alive && done)
                done(std::move(*result));
        });
    });
}

}  // namespace dravik
