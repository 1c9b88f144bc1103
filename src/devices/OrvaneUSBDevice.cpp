/*
 * Holds the state and helpers of a USB device page: the key and light buttons found on the page,
 * the light zone and its frames, the music-reactive levels, and one HID notification listener each
 * for the wired and receiver interfaces. Effects write colours into zone_, and the frame pump
 * calls ShowFrame, which sends a frame only when the zone's change count has moved. Each listener
 * thread reads reports, posts tab timers to the UI thread or passes codes to the virtual
 * OnNotificationCode. The shared alive_ flags let tasks posted from the workers do nothing once
 * the device is destroyed.
 */
#include "devices/OrvaneUSBDevice.h"

#include <algorithm>

#include "controls/DeviceKeyButton.h"
#include "discovery/DeviceOption.h"
#include "discovery/MpDevicePower.h"
#include "effects/FramePump.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/Trace.h"
#include "protocol/CommandSet.h"
#include "ui/NumberedName.h"
#include "ui/PaintManager.h"
#include "ui/Window.h"

namespace dravik {

COrvaneUSBDevice::COrvaneUSBDevice() {
    // Effects that blink read time through ticks_, so another clock can be put in its place.
    ticks_ = [] { return platform::TickCount(); };
    // The pump id is kept so the destructor can unregister ShowFrame before the object goes.
    framePumpId_ = effects::FramePump::Instance().Add([this] { ShowFrame(); });
}

COrvaneUSBDevice::~COrvaneUSBDevice() {
    // Removing the pump callback first means no ShowFrame can run on a half-destroyed device;
    // clearing the alive flags makes already posted UI tasks skip their work.
    effects::FramePump::Instance().Remove(framePumpId_);
    *alive_ = false;
    *pageAlive_ = false;
    // Stops both listener threads before the members they use are destroyed.
    CloseAllNotifications();
    if (tab_)
        tab_->SetDevice(nullptr);
    if (powerPanel_)
        powerPanel_->SetOwner(nullptr);
    if (GetManager())
        GetManager()->RemoveNotifier(&notifier_);
}

void* COrvaneUSBDevice::GetInterface(const std::string& name) {
    if (name == "OrvaneUSBDevice")
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

void COrvaneUSBDevice::SetKeyCount(int count) {
    // A negative count gives no key slots rather than a huge size_t.
    keyButtons_.assign(static_cast<size_t>(std::max(count, 0)), nullptr);
}

void COrvaneUSBDevice::SetLightCount(int count) {
    // The count is clamped to 0..kMaxLights, and the button slots, the zone and the light list get
    // the same size so one index names the same LED in all three; a count of -3 gives 0 LEDs.
    size_t n = static_cast<size_t>(std::clamp(count, 0, static_cast<int>(kMaxLights)));
    lightButtons_.assign(n, nullptr);
    zone_.Resize(n);
    lights_.SetLightList(std::vector<LightListEntry>(n));
}

void COrvaneUSBDevice::SetHasPowerPanel(int has) {
    // Kept so SetPowerPanel can apply it to a panel that arrives later.
    hasPowerPanel_ = has;
    if (powerPanel_)
        powerPanel_->ShowPowerLayout(has != 0);
}

void COrvaneUSBDevice::SetPowerPanel(CMpDevicePowerUI* panel) {
    powerPanel_ = panel;
    if (panel) {
        panel->SetOwner(this);
        // The has-power-panel setter runs before the panel is known; apply it now as well.
        panel->ShowPowerLayout(hasPowerPanel_ != 0);
    }
}

void COrvaneUSBDevice::SetDeviceEntry(const DeviceEntry& entry) {
    entry_ = entry;
    kind_ = entry.kind;
    role_ = entry.role;
}

void COrvaneUSBDevice::BindTab(CDeviceOptionUI* tab) {
    // The old tab is detached so it no longer points at this device; SetDevice is called only when
    // the new tab isn't bound yet.
    if (tab_ && tab_ != tab)
        tab_->SetDevice(nullptr);
    tab_ = tab;
    if (tab && tab->GetDevice() != this)
        tab->SetDevice(this);
}

ui::CControlUI* COrvaneUSBDevice::GetKeyButton(int i) const {
    // Out-of-range indexes, negative ones included, give null instead of failing.
    return i >= 0 && static_cast<size_t>(i) < keyButtons_.size() ? keyButtons_[i] : nullptr;
}

ui::CControlUI* COrvaneUSBDevice::GetLightButton(int i) const {
    return i >= 0 && static_cast<size_t>(i) < lightButtons_.size() ? lightButtons_[i] : nullptr;
}

void COrvaneUSBDevice::SetLightControl(int on) {
    lightControl_.store(on);
    // Light control is resumed on the link only when switched to exactly 1 on a keyboard-kind
    // device.
    if (on == 1 && kind_ == kKindKeyboard)
        ResumeLightControl(link_);
}

void COrvaneUSBDevice::SetPollingPaused(int on) {
    // Without a power panel the request is ignored.
    if (hasPowerPanel_)
        pollingPaused_.store(on);
}

std::filesystem::path COrvaneUSBDevice::DefaultDataFile() const {
    return platform::ProgramFolder() / "DefaultData" / (kindName_ + ".Json");
}

std::filesystem::path COrvaneUSBDevice::UserDataFolder() const {
    return platform::UserDataFolder(kindName_);
}

// --- page ---------------------------------------------------------------------------------

void COrvaneUSBDevice::InitPage() {
    MapPageButtons();
}

void COrvaneUSBDevice::MapPageButtons() {
    // With no page layout both slot vectors are emptied, so later lookups return null.
    if (pageLayout_.empty()) {
        SetKeyCount(0);
        SetLightCount(0);
        return;
    }
    selectPanel_ = nullptr;
    // Only the first child of class SelectPanel is searched for buttons.
    for (CControlUI* child : items_) {
        if (child->GetClass() == "SelectPanel") {
            selectPanel_ = child;
            break;
        }
    }
    auto* panel = dynamic_cast<ui::CContainerUI*>(selectPanel_);
    if (!panel)
        return;  // the key and light vectors stay empty slots
    for (int i = 0; i < panel->GetCount(); ++i) {
        auto* button = dynamic_cast<CDeviceKeyButtonUI*>(panel->GetItemAt(i));
        if (!button || button->GetClass() != "DeviceKeyButton")
            continue;
        // Names are read as prefix plus number: "key_3" fills key slot 3. The slot vectors must
        // already be sized by SetKeyCount and SetLightCount, because numbers at or past their size
        // are dropped.
        auto [prefix, number] = ui::SplitNumberedName(button->GetName());
        if (number < 0)
            continue;
        if (prefix == "key_" && static_cast<size_t>(number) < keyButtons_.size()) {
            keyButtons_[number] = button;
        } else if (prefix == "light_" && static_cast<size_t>(number) < lightButtons_.size()) {
            lightButtons_[number] = button;
            // Light buttons start white at full level until the first frame colours them.
            button->SetLightColor(0xFFFFFF, 255, true);
        }
    }
}

void COrvaneUSBDevice::RegisterAsNotifier() {
    if (GetManager())
        GetManager()->AddNotifier(&notifier_);
}

void COrvaneUSBDevice::PageNotifier::Notify(ui::TNotifyUI& msg) {
    ui::CPaintManagerUI* pm = owner_.GetManager();
    // Unnamed senders are skipped because the name is how the sender is checked to belong to this
    // page.
    if (!msg.pSender || !pm || msg.pSender->GetName().empty())
        return;
    // The message is passed on only if a name search under this page finds this very sender, so
    // same-named controls elsewhere in the window are ignored.
    if (pm->FindSubControlByName(&owner_, msg.pSender->GetName()) != msg.pSender)
        return;
    platform::Trace("测试成功   、n");
    owner_.NotifyPump(msg);
}

ui::CControlUI* COrvaneUSBDevice::FindInPage(const std::string& name) const {
    if (!GetManager())
        return nullptr;
    // The const_cast is only there because the search takes a non-const parent.
    return GetManager()->FindSubControlByName(const_cast<COrvaneUSBDevice*>(this), name);
}

void COrvaneUSBDevice::SelectFunctionPage(int type) {
    functionPage_ = type;
    // The two switches are looked up on first use and cached.
    if (!functionSwitch_)
        functionSwitch_ = FindInPage("device_function_switch");
    if (!keyFunctionSwitch_)
        keyFunctionSwitch_ = FindInPage("device_key_function_switch");
    int keyPage = -1;
    // Types 2 and 6 show key page 1, 7 shows page 2, and 4 shows page 2 except on keyboard and
    // mouse kinds. Types 3, 5, 8 and 9, and 4 on those kinds, leave both switches as they are. Any
    // other type shows page 0.
    switch (type) {
        case 2:
        case 6:
            keyPage = 1;
            break;
        case 4:
            if (kind_ != kKindKeyboard && kind_ != kKindMouse)
                keyPage = 2;
            break;
        case 7:
            keyPage = 2;
            break;
        case 3:
        case 8:
        case 5:
        case 9:
            break;  // pages of the device class's own switch
        default:
            keyPage = 0;
            break;
    }
    if (keyPage < 0)
        return;
    if (auto* fs = dynamic_cast<ui::CTabLayoutUI*>(functionSwitch_))
        fs->SelectItem(0);
    if (auto* kfs = dynamic_cast<ui::CTabLayoutUI*>(keyFunctionSwitch_))
        kfs->SelectItem(keyPage);
}

// --- lights -------------------------------------------------------------------------------

LightInfo COrvaneUSBDevice::CurrentLightInfo() const {
    // The light info is copied under the lock because StoreLightInfo may replace it from another
    // thread while an effect reads it.
    std::lock_guard lock(lightInfoMutex_);
    return lightInfo_;
}

void COrvaneUSBDevice::StoreLightInfo(const LightInfo& info) {
    {
        std::lock_guard lock(lightInfoMutex_);
        lightInfo_ = info;
    }
    // The light thread is woken after the lock is released, so it can read the new info at once.
    WakeLightThread();
}

void COrvaneUSBDevice::StoreAudioLightInfo(int a, int b, int c) {
    audioLight_ = {a, b, c};
}

std::array<int, 3> COrvaneUSBDevice::ReadAudioLightInfo() const {
    return audioLight_;
}

void COrvaneUSBDevice::SetZoneColor(int index, uint32_t value) {
    // Negative indexes are ignored, and a frame is asked for only when Set returns true.
    if (index >= 0 && zone_.Set(static_cast<size_t>(index), value))
        RequestFrame();
}

uint32_t COrvaneUSBDevice::GetZoneColor(int index) const {
    // A negative index reads as 0 (off).
    return index < 0 ? 0 : zone_.Get(static_cast<size_t>(index));
}

void COrvaneUSBDevice::EffectBreathing() {
    effects::Breathing(zone_, CurrentLightInfo(), fx_);
}

void COrvaneUSBDevice::EffectBreathingFourColours() {
    effects::BreathingFourColours(zone_, CurrentLightInfo(), fx_);
}

void COrvaneUSBDevice::EffectStatic() {
    effects::Static(zone_, CurrentLightInfo());
}

void COrvaneUSBDevice::EffectSpectrum() {
    effects::Spectrum(zone_, CurrentLightInfo(), fx_);
}

void COrvaneUSBDevice::EffectBlink() {
    // The blink effects take the current tick so their on/off phase follows time, not call count.
    effects::Blink(zone_, CurrentLightInfo(), fx_, ticks_());
}

void COrvaneUSBDevice::EffectBlinkFourColours() {
    effects::BlinkFourColours(zone_, CurrentLightInfo(), fx_, ticks_());
}

void COrvaneUSBDevice::EffectOff() {
    effects::Off(zone_);
}

void COrvaneUSBDevice::RequestFrame() {
    effects::FramePump::Instance().Request();
}

void COrvaneUSBDevice::ShowFrame(bool force) {
    const uint32_t changes = zone_.Changes();
    // The frame is skipped when the zone's change count equals the one last shown, unless forced
    // or nothing was shown yet.
    if (!force && everShown_ && changes == shownChanges_)
        return;
    everShown_ = true;
    shownChanges_ = changes;
    SendLightFrame();
}

int32_t COrvaneUSBDevice::SendLightFrame() {
    // Without light control set to 1 nothing is sent and 0 is returned.
    if (lightControl_.load() != 1)
        return 0;
    // Zeroing first leaves LEDs past the zone's size dark.
    frame_.fill(0);
    const size_t n = std::min(zone_.Size(), kMaxLights);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t e = zone_.Get(i);
        // Each zone entry holds three colour bytes in its low 24 bits and the brightness level in
        // its top byte.
        const uint8_t bytes[3] = {static_cast<uint8_t>(e), static_cast<uint8_t>(e >> 8),
                                  static_cast<uint8_t>(e >> 16)};
        const uint8_t level = static_cast<uint8_t>(e >> 24);
        auto* button = dynamic_cast<CDeviceKeyButtonUI*>(GetLightButton(static_cast<int>(i)));
        if (button && button->IsVisible())
            button->SetLightColor(
                uint32_t{bytes[0]} | uint32_t{bytes[2]} << 8 | uint32_t{bytes[1]} << 16, level,
                true);
        for (size_t k = 0; k < 3; ++k)
            frame_[i * 3 + k] = static_cast<uint8_t>((bytes[k] * level) >> 8);
    }
    return 1;
}

// --- music helpers --------------------------------------------------------------------------

uint8_t COrvaneUSBDevice::MusicLevel(int index) const {
    // Out-of-range indexes read as 0 rather than indexing past the array.
    return index >= 0 && static_cast<size_t>(index) < kMaxLights ? fx_.reactive[index] : 0;
}

void COrvaneUSBDevice::SetMusicLevel(int index, uint8_t level) {
    if (index >= 0 && static_cast<size_t>(index) < kMaxLights)
        fx_.reactive[index] = level;
}

bool COrvaneUSBDevice::HitFlag(int position) const {
    return position >= 0 && static_cast<size_t>(position) < kHitRingSize && fx_.ring[position];
}

void COrvaneUSBDevice::SetHitFlag(int position, bool on) {
    if (position >= 0 && static_cast<size_t>(position) < kHitRingSize)
        fx_.ring[position] = on ? 1 : 0;
}

void COrvaneUSBDevice::MusicDecay(int index, int mode) {
    if (index >= 0 && static_cast<size_t>(index) < kMaxLights)
        effects::Decay(fx_, static_cast<size_t>(index), mode);
}

void COrvaneUSBDevice::MusicMarkPeaks() {
    // Positions 0 to 8 with a hit flag set get full level 255.
    for (size_t pos = 0; pos <= 8; ++pos)
        if (fx_.ring[pos])
            fx_.reactive[pos] = 255;
}

void COrvaneUSBDevice::MusicRotate(int direction) {
    // Any nonzero direction counts as true for the rotation.
    effects::RotateRing(fx_, kHitRingSize, direction != 0);
}

void COrvaneUSBDevice::MusicClear() {
    fx_.reactive.fill(0);
    fx_.ring.fill(0);
}

// --- notification channel -----------------------------------------------------------------

HidDevice& COrvaneUSBDevice::NotificationDevice(bool receiver) {
    // The receiver and the wired interface each have their own HID handle, so both can be listened
    // to at once.
    return receiver ? notifyLink_.Receiver() : notifyLink_.Wired();
}

std::recursive_mutex& COrvaneUSBDevice::NotificationLock(bool receiver) {
    // The receiver uses the spare lock and the wired interface the exchange lock.
    return receiver ? notifyLink_.SpareLock() : notifyLink_.ExchangeLock();
}

bool COrvaneUSBDevice::NotificationOpen(bool receiver) const {
    return receiver ? receiverNotifyOpen_.load() : wiredNotifyOpen_.load();
}

bool COrvaneUSBDevice::ListenerRunning(bool receiver) const {
    const auto& t = receiver ? receiverListener_ : wiredListener_;
    return t && t->Running();
}

bool COrvaneUSBDevice::OpenNotification(const std::string& path, int kind) {
    const uint16_t cable = CableKindOf(static_cast<uint16_t>(kind_));
    bool receiver = false;
    // The kind equal to the device's cable kind opens the wired side; a receiver kind with that
    // same cable kind opens the receiver side; any other kind is refused and nothing is touched.
    if (kind == cable)
        receiver = false;
    else if (IsReceiverKind(static_cast<uint16_t>(kind)) &&
             CableKindOf(static_cast<uint16_t>(kind)) == cable)
        receiver = true;
    else
        return false;
    // A listener still reading the old interface stops before the interface is reopened.
    CloseNotification(kind);
    bool ok = false;
    {
        std::lock_guard lock(NotificationLock(receiver));
        // Closing and reopening under the side's lock keeps other users of that handle from seeing
        // it half-open.
        HidDevice& dev = NotificationDevice(receiver);
        dev.Close();
        ok = dev.Open(path, true, true, true, false);
        (receiver ? receiverNotifyOpen_ : wiredNotifyOpen_).store(ok);
    }
    if (!ok)
        return false;
    auto& slot = receiver ? receiverListener_ : wiredListener_;
    // A new listener thread starts only after a successful open.
    slot = std::make_unique<platform::WorkerThread>(receiver ? "notify-receiver" : "notify-wired");
    slot->Start([this, receiver](platform::WorkerThread& self) { ListenerBody(self, receiver); });
    return true;
}

void COrvaneUSBDevice::ListenerBody(platform::WorkerThread& self, bool receiver) {
    HidDevice& dev = NotificationDevice(receiver);
    const std::atomic<bool>& open = receiver ? receiverNotifyOpen_ : wiredNotifyOpen_;
    std::vector<uint8_t> report;
    // The loop waits 1 ms between passes and ends when stop is signalled; while the side is marked
    // closed it only waits.
    while (!self.SleepOrStop(1)) {
        if (!open.load())
            continue;
        // The buffer is at least 3 bytes so the code bytes can always be read.
        report.assign(std::max<size_t>(dev.Caps().inputReportByteLength, 3), 0);
        uint32_t got = 0;
        if (!dev.Read(report.data(), static_cast<uint32_t>(report.size()), &got,
                      kInfiniteTimeout) ||
            got < 3)
            continue;
        dev.UnpackInputReport(report.data(), got);
        platform::Trace("接收到自动添加设备的同步信息要求  TEST");
        // The code is little-endian in bytes 1 and 2: 0x03 then 0x04 gives 0x0403.
        const uint16_t code = static_cast<uint16_t>(report[1] | report[2] << 8);
        if (code == kNotifySettingsChanged) {
            platform::Trace("接收到自动添加设备的同步信息要求");
            // The tab timer is posted to the UI thread because this runs on the listener thread.
            ArmTabTimerFromWorker(1002, 50);
        } else {
            OnNotificationCode(code, receiver);
        }
    }
    platform::Trace("MS 设备同步线程设定退出");
}

void COrvaneUSBDevice::CloseNotification(int kind) {
    const bool receiver = IsReceiverKind(static_cast<uint16_t>(kind));
    auto& slot = receiver ? receiverListener_ : wiredListener_;
    HidDevice& dev = NotificationDevice(receiver);
    if (slot) {
        // Abort ends a read waiting with no timeout, so the thread can see the stop event and Stop
        // waits no longer than the bound.
        slot->StopEvent().Set();
        dev.Abort();  // ends a read that waits for the next report
        slot->Stop(kNotificationStopBoundMs, "线程退出：：对象处于激发状态\n",
                   "线程退出：：对象处于非激发状态，超时\n");
        slot.reset();
    }
    // The open flag is cleared under the lock before the handle closes, so the listener loop stops
    // reading it.
    std::lock_guard lock(NotificationLock(receiver));
    (receiver ? receiverNotifyOpen_ : wiredNotifyOpen_).store(false);
    dev.Close();
}

void COrvaneUSBDevice::CloseAllNotifications() {
    // Both sides are closed.
    CloseNotification(kKindMouse);
    CloseNotification(kKindMouseReceiver);
}

void COrvaneUSBDevice::ArmTabTimerFromWorker(uint32_t id, uint32_t elapseMs) {
    // The shared flag is copied into the task so a task run after destruction sees false and does
    // nothing.
    std::shared_ptr<bool> alive = alive_;
    ui::PostTask([this, alive, id, elapseMs] {
        if (*alive && tab_)
            tab_->SetTimer(id, elapseMs);
    });
}

}  // namespace dravik
