/*
 * Ties the mouse's page, its profile file, a live light preview and the device together. A
 * connection read opens a session and checks the device info block. It upgrades the block when
 * asked, or suspends the link when the block is neither current nor upgradable. It then reads the
 * configuration image that locates the key slots, and after that the active profile's settings
 * block. ApplyConnection loads the profile and lets that block override its light and settings.
 * Writes build the block from the profile document and target the profile the mouse runs. Profile
 * and stage events from the listener thread are stored atomically and followed on the UI thread.
 */
#include "devices/OrvaneMouseDevice.h"

#include <algorithm>
#include <optional>

#include "controls/DeviceKeyButton.h"
#include "devices/ProfileBarHookup.h"
#include "discovery/DiscoveryMessages.h"
#include "discovery/MpDevicePower.h"
#include "macros/MacroDownload.h"
#include "macros/MacroLibrary.h"
#include "platform/JsonFile.h"
#include "platform/Random.h"
#include "platform/Trace.h"
#include "profiles/JsonFields.h"
#include "ui/Window.h"

namespace dravik {
namespace {

// These are the key function types whose first parameter is a macro number, as IsMacroFunction
// checks.
constexpr uint8_t kMacroKeyType = 0x70;
constexpr uint8_t kMacroLoopKeyType = 0x71;
// In this light mode, a hit notification lights every LED of the preview.
constexpr uint8_t kReactiveMode = 7;

bool IsMacroFunction(uint8_t type) {
    return type == kMacroKeyType || type == kMacroLoopKeyType;
}

}  // namespace

COrvaneMouseDevice::COrvaneMouseDevice() {
    // Every key has no slot until a valid configuration image locates the slots.
    slotMap_.fill(kNoKeySlot);
}

COrvaneMouseDevice::~COrvaneMouseDevice() {
    // Queued writes are finished (bounded) while everything they use still exists.
    worker_.Finish(kDeviceWorkerStopBoundMs);
    *pageAlive_ = false;
    // The preview is stopped only after the worker has finished its jobs.
    StopPreview();
    CloseAllNotifications();
}

void* COrvaneMouseDevice::GetInterface(const std::string& name) {
    if (name == "OrvaneMouseDevice")
        return this;
    return COrvaneUSBDevice::GetInterface(name);
}

// --- profile ------------------------------------------------------------------------------

void COrvaneMouseDevice::SetProfileFiles() {
    PointProfileFiles(*this, profile_, saves_, profileId_);
}

void COrvaneMouseDevice::SaveProfile() {
    saves_.SaveNow();
}

void COrvaneMouseDevice::SelectDevice(int modelIndex) {
    COrvaneUSBDevice::SelectDevice(modelIndex);
    profile_.SetDeviceIndex(0);
}

void COrvaneMouseDevice::StoreLightInfo(const LightInfo& info) {
    COrvaneUSBDevice::StoreLightInfo(info);
    profile_.WriteLightInfo(info);
}

void* COrvaneMouseDevice::LoadFromProfile() {
    const LightInfo li = profile_.ReadLightInfo();
    COrvaneUSBDevice::StoreLightInfo(li);
    MarkLightKnown(kLightAllFields);
    // The exchange returns the previous mode, and the reactive state is cleared only when the mode
    // really changed.
    const uint8_t oldMode = previewMode_.exchange(li.selectItem);
    previewSpeed_.store(li.speed);
    blockCopy_[1] = li.selectItem;
    blockCopy_[2] = li.light;
    // Byte 3 stores the speed inverted, so speed 0 is written as 4 and speed 4 as 0.
    blockCopy_[3] = static_cast<uint8_t>(4 - li.speed);
    blockCopy_[5] = li.multiColor;
    blockCopy_[6] = li.red;
    blockCopy_[7] = li.green;
    blockCopy_[8] = li.blue;
    if (oldMode != li.selectItem)
        ClearReactive();
    // A loaded profile starts the per-LED effects afresh and its light sequence at step 0.
    lights_.SetLightList(profile_.ReadLightList());
    profile_.LoadLightLibrary(profile_.GetLightLibraryPath());
    lights_.SetSequence(profile_.ReadEffectFrames());
    WakeLightThread();  // the preview's mode and lights are all set now
    return nullptr;
}

int32_t COrvaneMouseDevice::LoadCurrentProfile() {
    SetProfileFiles();
    profile_.LoadProfile(profile_.GetProfilePath());
    // Keys are read before LoadFromProfile, and stages and settings after it. SyncKeyPanel runs
    // last, with all of them in place.
    keys_ = profile_.ReadKeyList();
    LoadFromProfile();
    stages_ = profile_.ReadDpiStages();
    settings_ = profile_.ReadMouseSettings();
    SyncKeyPanel();
    return 1;
}

int32_t COrvaneMouseDevice::RestoreDefaults() {
    SetProfileFiles();
    profile_.LoadProfile(profile_.GetDefaultPath());
    keys_ = profile_.ReadKeyList();
    LoadFromProfile();
    stages_ = profile_.ReadDpiStages();
    settings_ = profile_.ReadMouseSettings();
    // The defaults are saved as the profile before the page shows them.
    SaveProfile();
    RefreshPage();
    return 1;
}

void COrvaneMouseDevice::SetStages(const std::vector<DpiStage>& stages) {
    // Only the memory copy and the profile document change here. Neither SaveProfile nor a device
    // write is called.
    stages_ = stages;
    profile_.WriteDpiStages(stages_);
}

void COrvaneMouseDevice::SetMouseSettings(const MouseSystemSettings& settings) {
    settings_ = settings;
    profile_.WriteMouseSettings(settings_);
}

void COrvaneMouseDevice::SetKeys(const std::vector<KeyRecord>& keys) {
    keys_ = keys;
    profile_.WriteKeyList(keys_);
}

int32_t COrvaneMouseDevice::LoadLightResources() {
    // The mode list of the lighting model; read-back translates the device's codes through it.
    COrvaneDeviceCommon::LoadLightResources();
    modeCodes_ = lightModes_.codes;
    // RepairMacroKeys judges macro numbers against the count of these names.
    macroNames_ = ReadMacroNames(UserDataFolder());
    return 1;
}

std::vector<int> COrvaneMouseDevice::CollectMacroList() {
    // Distinct macro numbers in first-seen order; for example, keys with macros 2, 0 and 2 give
    // {2, 0}.
    std::vector<int> list;
    for (const KeyRecord& k : keys_) {
        if (!IsMacroFunction(k.current.type))
            continue;
        if (std::find(list.begin(), list.end(), k.current.param1) == list.end())
            list.push_back(k.current.param1);
    }
    return list;
}

int32_t COrvaneMouseDevice::RepairMacroKeys() {
    // The lists are reloaded first, so the macro count matches the folder as it is now.
    LoadLightResources();
    const size_t macros = macroNames_.size();
    std::vector<KeyRecord> keys = keys_;
    bool changed = false;
    for (KeyRecord& k : keys) {
        // With 3 macros, a key pointing at macro 3 or higher returns to its default function.
        if (IsMacroFunction(k.current.type) && k.current.param1 >= macros) {
            k.RestoreDefault();
            changed = true;
        }
    }
    // Changes go through SetKeys, which does not save the profile. The return value is 1 only if
    // some key changed.
    if (changed)
        SetKeys(keys);
    return changed ? 1 : 0;
}

// --- device reads -------------------------------------------------------------------------

bool COrvaneMouseDevice::ReceiverReady() {
    // A cable link is always ready. Behind a receiver, the mouse is ready only while the link
    // query answers.
    return !link_.ReceiverMode() || QueryReceiverLink(link_);
}

void COrvaneMouseDevice::ForgetConnection() {
    // This runs at the start of every applied read, so a failed read never keeps the previous
    // connection's image or slots.
    imageValid_ = false;
    infoRecognised_ = false;
    slotMap_.fill(kNoKeySlot);
}

// Gathered by the worker halves and applied by ApplyConfig and ApplyReadBack; result holds the
// status that ApplyConnection returns.
struct COrvaneMouseDevice::Readout : DeviceReadout {
    int32_t result = 0;
    bool infoRead = false;    // info holds the block as read (recognised or not)
    bool recognised = false;  // current, or upgraded to current
    bool reachedImage = false;
    bool imageValid = false;
    uint32_t generation = 0;
    DeviceInfoBlock info;
    std::array<uint8_t, kMaxImageSize> image{};
    bool blockRead = false;
    uint8_t profile = 0;
    MouseBlock block{};
};

void COrvaneMouseDevice::ReadConfigInto(Readout& r) {
    if (!link_.IsOpen() || link_.IsSuspended())
        return;
    if (!ReceiverReady())
        return;
    // The reads go on even when opening the session failed. Only a successful session is ended by
    // stop.
    const bool session = BeginSession(link_) == kResultSuccess;
    // Every stop after a successful BeginSession still closes the session.
    auto stop = [&](int32_t result) {
        if (session)
            EndSession(link_);
        r.result = result;
    };
    DeviceInfoBlock info;
    int32_t result = ReadDeviceInfo(link_, info);
    if (result != kResultSuccess)
        return stop(result);
    if (!info.IsCurrent()) {
        // A block that is neither current nor upgradable leaves the link suspended. The window is
        // told 0 and the result is 0.
        if (!info.NeedsUpgrade()) {
            r.info = info;
            r.infoRead = true;
            link_.SetSuspended(true);
            ui::PostMessage(mainWindow_, kMsgDeviceLinkConfirmed, 0, 0);
            return stop(0);
        }
        // An upgradable block gets its state byte set to current and is written back before use.
        info.bytes[7] = DeviceInfoBlock::kStateCurrent;
        result = WriteDeviceInfo(link_, info.bytes.data());
        if (result != kResultSuccess)
            return stop(result);
    }
    r.info = info;
    r.infoRead = true;
    r.recognised = true;
    // The window is told 1, meaning the mouse was recognised.
    ui::PostMessage(mainWindow_, kMsgDeviceLinkConfirmed, 1, 0);
    // The image size comes from the info block. If it cannot be set, the read stops with 0 and
    // reachedImage stays false.
    if (!link_.SetImageSize(info.ImageSize()))
        return stop(0);
    result = ReadConfigImage(link_, r.image.data());
    // The session is closed before the image result is judged. reachedImage is set whatever that
    // result is.
    stop(result);
    r.reachedImage = true;
    if (result == kResultSuccess) {
        r.imageValid = true;
        r.generation = link_.Generation();
    }
}

void COrvaneMouseDevice::ApplyConfig(const Readout& r) {
    ForgetConnection();
    if (r.infoRead)
        info_ = r.info;
    infoRecognised_ = r.recognised;
    if (r.imageValid) {
        image_ = r.image;
        imageValid_ = true;
        imageGeneration_ = r.generation;
        LocateKeySlots();
    }
    // DPI ranges are set whenever the image read was attempted, even if it failed.
    if (r.reachedImage)
        SetDpiRanges();
}

int32_t COrvaneMouseDevice::ReadDeviceConfig() {
    Readout r;
    ReadConfigInto(r);
    ApplyConfig(r);
    return r.result;
}

void COrvaneMouseDevice::LocateKeySlots() {
    slotMap_.fill(kNoKeySlot);
    if (!imageValid_)
        return;
    // Slots are resolved from the image with the model's vendor and product ids.
    slotMap_ = ResolveKeySlots(image_.data(), info_.ImageUnits(), UserDataFolder(), entry_.vendorId,
                               entry_.productId);
}

bool COrvaneMouseDevice::ReadBlockInto(Readout& r, bool recognised) {
    // A suspended link fails every exchange, and a block that was not recognised says nothing
    // about the settings: neither may overwrite the profile.
    if (!link_.IsOpen() || link_.IsSuspended() || !recognised)
        return false;
    if (!ReceiverReady())
        return false;
    // The first byte at offset 0 is the active profile. Its block starts at profile * 128, so
    // profile 2 reads 86 bytes from offset 256.
    if (ReadProfileBlock(link_, &r.profile, 1, 0) != kResultSuccess)
        return false;
    if (ReadProfileBlock(link_, r.block.data(), kMouseBlockSize,
                         static_cast<uint16_t>(r.profile * kMouseBlockStride)) != kResultSuccess)
        return false;
    r.blockRead = true;
    return true;
}

int32_t COrvaneMouseDevice::ReadBack() {
    Readout r;
    // Runs on the calling thread and uses the recognition result of the last applied read.
    if (!ReadBlockInto(r, infoRecognised_))
        return 0;
    ApplyReadBack(r.profile, r.block);
    return 1;
}

void COrvaneMouseDevice::ApplyReadBack(uint8_t profile, MouseBlock block) {
    activeProfile_.store(profile);
    // Byte 0 becomes the profile number and byte 1 the mode index. For example, with codes {0, 3,
    // 5} a stored 5 becomes 2. Byte 9 is cleared in the copy.
    block[0] = profile;
    block[1] = ModeIndexOfCode(block[1], modeCodes_);
    block[9] = 0;
    blockCopy_ = block;

    LightInfo li = CurrentLightInfo();
    ApplyMouseBlock(block, li, settings_);
    const uint8_t oldMode = previewMode_.exchange(li.selectItem);
    previewSpeed_.store(li.speed);
    if (oldMode != li.selectItem)
        ClearReactive();
    COrvaneUSBDevice::StoreLightInfo(li);
    WakeLightThread();
    const Json::Value before = profile_.Document();
    profile_.WriteMouseSettings(settings_);
    // Byte 12 carries the active DPI stage into the profile.
    profile_.WriteActiveStage(block[12]);
    profile_.WriteLightInfo(li);
    // The device usually holds what the profile already says; the file is rewritten (and
    // synced) only when the read-back changed it.
    if (profile_.Document() != before)
        profile_.Save();
}

std::unique_ptr<DeviceReadout> COrvaneMouseDevice::ReadConnection() {
    auto r = std::make_unique<Readout>();
    ReadConfigInto(*r);
    // The block is read only after a recognised configuration.
    ReadBlockInto(*r, r->recognised);
    return r;
}

int32_t COrvaneMouseDevice::ApplyConnection(std::unique_ptr<DeviceReadout> readout) {
    auto* r = dynamic_cast<Readout*>(readout.get());
    if (!r)
        return ReadFromDevice();
    // The configuration is applied first, then the profile is loaded, then the block overrides it,
    // and only then is the preview started.
    ApplyConfig(*r);
    LoadCurrentProfile();
    if (r->blockRead)
        ApplyReadBack(r->profile, r->block);
    RefreshPage();
    StartPreview();
    return r->result;
}

int32_t COrvaneMouseDevice::ReadFromDevice() {
    return ApplyConnection(ReadConnection());
}

int32_t COrvaneMouseDevice::RefreshProfileBlock() {
    // The mouse said its settings changed: the block is read on the worker and taken over here
    // only when both reads succeeded over the connection the page still uses.
    if (!link_.IsOpen() || link_.IsSuspended() || !infoRecognised_)
        return 0;
    // Recognition and generation are captured on the UI thread for the worker job and for the
    // check of its result.
    const bool recognised = infoRecognised_;
    const uint32_t generation = link_.Generation();
    RunOnWorker<std::shared_ptr<Readout>>(
        "profile-block-read",
        [this, recognised] {
            auto r = std::make_shared<Readout>();
            ReadBlockInto(*r, recognised);
            return r;
        },
        [this, generation](std::shared_ptr<Readout> r) {
            if (!r->blockRead || link_.Generation() != generation)
                return;
            ApplyReadBack(r->profile, r->block);
            RefreshPage();
        });
    return 1;
}

int32_t COrvaneMouseDevice::PollPowerStatus() {
    // Polling needs a power panel, an open link and no pause.
    if (!hasPowerPanel_ || !powerPanel_ || pollingPaused_.load() || !link_.IsOpen())
        return 0;
    using Status = std::optional<std::array<uint8_t, 6>>;
    RunOnWorker<Status>(
        "power-status",
        [this]() -> Status {
            if (!link_.IsOpen() || !QueryReceiverLink(link_))
                return std::nullopt;
            uint8_t bytes[2] = {0, 0};
            if (ReadPowerStatus(link_, bytes, 2, 0) != kResultSuccess)
                return std::nullopt;
            // The two status bytes are widened to six: the status, 0, the receiver-mode flag, 0
            // and 0.
            return std::array<uint8_t, 6>{
                bytes[0], bytes[1], 0, uint8_t(link_.ReceiverMode() ? 1 : 0), 0, 0};
        },
        [this](Status status) {
            // The result is dropped if the panel is gone or polling was paused while the job ran.
            if (status && powerPanel_ && !pollingPaused_.load())
                powerPanel_->Update(status->data(), status->size());
        });
    return 1;
}

// --- device writes ------------------------------------------------------------------------

MouseBlock COrvaneMouseDevice::BuildBlock(int p) {
    MouseBlockSource source;
    // The block comes from the profile document, not the memory copies, with byte 0 set to p.
    source.stages = profile_.ReadDpiStages();
    source.settings = profile_.ReadMouseSettings();
    source.activeStage = profile_.GetActiveStage();
    source.light = profile_.ReadLightInfo();
    source.byte0 = static_cast<uint8_t>(p);
    const MouseBlock block = BuildMouseBlock(source);
    return block;
}

int32_t COrvaneMouseDevice::WriteToDevice(int, int, int, int, int) {
    // The block the page shows is the mouse's active profile (read back or named by its
    // notification); writing it there with its own number in byte 0 keeps that profile active.
    // Callers still pass slot 0 and byte 0, which would switch a mouse on profile 2 to profile 0
    // and put the change where the user is not looking.
    const int p = activeProfile_.load();
    return WriteBlock(BuildBlock(p), p);
}

void COrvaneMouseDevice::QueueWriteToDevice() {
    const int p = activeProfile_.load();
    const MouseBlock block = BuildBlock(p);
    // The job key names the block's address, clamped to profiles 0..255; for example, profile 3
    // gives 384.
    const uint32_t address = static_cast<uint32_t>(std::clamp(p, 0, 255)) * kMouseBlockStride;
    RunOnWorker<int32_t>(
        "profile-block@" + std::to_string(address),
        [this, block, p] {
            const int32_t result = WriteBlock(block, p);
            // Any result other than 1 is traced with the profile number.
            if (result != 1)
                platform::Trace("profile block %d not written: %d\n", p, result);
            return result;
        },
        [this](int32_t result) { lastQueuedWrite_ = result; });
}

int32_t COrvaneMouseDevice::WriteBlock(const MouseBlock& block, int p) {
    // One job's session is not interleaved with another thread's commands.
    std::lock_guard command(link_.CommandLock());
    if (!link_.IsOpen() || !ReceiverReady())
        return 0;
    int32_t result = BeginSession(link_);
    if (result != kResultSuccess)
        return result;
    // Readiness is checked again once the session is open, and the session is closed if the mouse
    // went away.
    if (!link_.IsOpen() || !ReceiverReady()) {
        EndSession(link_);
        return 0;
    }
    const uint32_t address = static_cast<uint32_t>(std::clamp(p, 0, 255)) * kMouseBlockStride;
    result =
        WriteProfileBlock(link_, block.data(), kMouseBlockSize, static_cast<uint16_t>(address));
    // Readiness is sampled before the session ends. A failed write returns its own code, a lost
    // receiver returns 0, and otherwise EndSession's result is returned.
    const bool ready = ReceiverReady();
    const int32_t end = EndSession(link_);
    if (result != kResultSuccess)
        return result;
    if (!ready)
        return 0;
    return end;
}

// --- notifications ------------------------------------------------------------------------

void COrvaneMouseDevice::OnNotificationCode(uint16_t code, bool receiver) {
    if (code == kNotifyMouseHit && !receiver) {
        // Only cable hits count, and only in the reactive mode. Under the preview lock, each LED
        // up to the zone size and kMaxLights is flagged, set to full 255 and given a random wheel
        // value from 0 to 191.
        if (CurrentLightInfo().selectItem != kReactiveMode)
            return;
        std::lock_guard lock(previewMutex_);
        for (size_t i = 0; i < zone_.Size() && i < kMaxLights; ++i) {
            hit_[i] = 1;
            fx_.reactive[i] = 255;
            wheel_[i] = static_cast<uint8_t>(platform::RandomBelow(192));
        }
        return;
    }
    if (code <= kNotifySettingsChanged || !link_.IsOpen())
        return;
    const uint8_t high = static_cast<uint8_t>(code >> 8);
    const uint8_t low = static_cast<uint8_t>(code & 0xFF);
    if (high != 0x10 && high != 0x11)
        return;
    // For example, 0x1125 gives profile 5 and stage 2. A 0x10xx code stores -1, meaning no stage.
    activeProfile_.store(low & 0x0F);
    if (high == 0x11)
        blockStage_.store((low >> 4) & 0x0F);
    else
        blockStage_.store(-1);
    RefreshOnUiThread();
}

void COrvaneMouseDevice::RefreshOnUiThread() {
    std::shared_ptr<bool> alive = pageAlive_;
    ui::PostTask([this, alive] {
        if (!*alive)
            return;
        blockCopy_[0] = static_cast<uint8_t>(activeProfile_.load());
        // The exchange clears the pending stage, so it is applied once.
        const int stage = blockStage_.exchange(-1);
        if (stage >= 0) {
            // The mouse switched its stage itself: the page and the profile follow it.
            blockCopy_[12] = static_cast<uint8_t>(stage);
            // The stage the mouse chose is saved in the profile at once.
            profile_.WriteActiveStage(stage);
            profile_.Save();
        }
        RefreshPage();
    });
}

}  // namespace dravik
