/*
 * Keeps the keyboard's page, its profile file and the device in step. A connection read runs in
 * two halves. ReadConnection gathers the configuration, the LED layout, the active profile's block
 * and, in the custom mode, the five colour banks, all without touching page state. ApplyConnection
 * then installs the LED map, loads the profile and lets the block override it. Page changes go the
 * other way through QueueWriteToDevice, which builds the block from the light record and the
 * settings and writes it on the worker. Profile events from the listener thread only store
 * numbers, and a UI task then re-reads the block.
 */
#include "devices/OrvaneKeyboardDevice.h"

#include <algorithm>
#include <utility>

#include "devices/ProfileBarHookup.h"
#include "effects/LightTables.h"
#include "platform/Trace.h"
#include "protocol/CommandSequences.h"
#include "ui/Window.h"

namespace dravik {

namespace {
// The worker key of block writes whose profile the keyboard is asked for.
constexpr uint32_t kUnknownProfileKey = 0xFFFFFFFF;
}  // namespace

// Everything one connection read gathers off the page. ApplyConnection applies it on the UI
// thread, and result carries the configuration read's status code back as that call's return
// value.
struct COrvaneKeyboardDevice::StartRead : DeviceReadout {
    int32_t result = 0;
    bool infoRead = false;
    bool layoutRead = false;  // the layout table was read and its LED count fits the tables
    DeviceInfoBlock info;
    size_t ledCount = 0;
    std::array<uint8_t, kMaxImageSize> layout{};
    uint32_t generation = 0;
    BlockRead block;
};

COrvaneKeyboardDevice::COrvaneKeyboardDevice() = default;

COrvaneKeyboardDevice::~COrvaneKeyboardDevice() {
    // Queued writes are finished (bounded) while everything they use still exists.
    worker_.Finish(kDeviceWorkerStopBoundMs);
    *pageAlive_ = false;
    CloseAllNotifications();
}

void* COrvaneKeyboardDevice::GetInterface(const std::string& name) {
    if (name == "OrvaneKeyboardDevice")
        return this;
    return COrvaneUSBDevice::GetInterface(name);
}

// --- profile ------------------------------------------------------------------------------

void COrvaneKeyboardDevice::SetProfileFiles() {
    PointProfileFiles(*this, profile_, saves_, profileId_);
}

void COrvaneKeyboardDevice::SaveProfile() {
    saves_.SaveNow();
}

void COrvaneKeyboardDevice::SelectDevice(int modelIndex) {
    COrvaneUSBDevice::SelectDevice(modelIndex);
    profile_.SetDeviceIndex(0);
}

void COrvaneKeyboardDevice::StoreLightInfo(const LightInfo& info) {
    // The clamped record is the one that both the base copy and the profile receive, so neither of
    // them holds levels past the tables.
    const LightInfo clamped = ClampLightLevels(info);
    COrvaneUSBDevice::StoreLightInfo(clamped);
    profile_.WriteLightInfo(clamped);
}

int32_t COrvaneKeyboardDevice::LoadLightResources() {
    COrvaneDeviceCommon::LoadLightResources();
    // This is the device code of the custom mode, taken from the mode list. With an empty list the
    // mode index itself stands in as the code. It is atomic because ReadConnection loads it while
    // reading.
    customCode_.store(lightModes_.Size() ? lightModes_.CodeOfIndex(kKeyboardCustomMode)
                                         : kKeyboardCustomMode);
    // Returns 1 even when the mode list is empty, unlike the base method.
    return 1;
}

void* COrvaneKeyboardDevice::LoadFromProfile() {
    // A profile edited by hand or imported may hold levels past the tables; they are clamped
    // before anything looks them up.
    const LightInfo li = ClampLightLevels(profile_.ReadLightInfo());
    COrvaneUSBDevice::StoreLightInfo(li);
    MarkLightKnown(kLightAllFields);
    lights_.SetLightList(profile_.ReadLightList());
    // The custom group is shown only when the loaded mode is the custom mode.
    if (li.selectItem == kKeyboardCustomMode)
        ShowCustomGroup(li.customGroup);
    WakeLightThread();
    return nullptr;
}

int32_t COrvaneKeyboardDevice::LoadCurrentProfile() {
    SetProfileFiles();
    profile_.LoadProfile(profile_.GetProfilePath());
    // The keyboard settings come from the same loaded document before the light record is applied.
    settings_ = profile_.ReadKeyboardSettings();
    LoadFromProfile();
    return 1;
}

int32_t COrvaneKeyboardDevice::RestoreDefaults() {
    SetProfileFiles();
    profile_.LoadProfile(profile_.GetDefaultPath());
    settings_ = profile_.ReadKeyboardSettings();
    LoadFromProfile();
    // SaveNow writes the document that was just loaded from the defaults through the profile's
    // save, and RefreshPage then shows it.
    SaveProfile();
    RefreshPage();
    return 1;
}

void COrvaneKeyboardDevice::SetKeyboardSettings(const KeyboardSystemSettings& settings) {
    // The record, the profile document, a deferred save request and the queued block write follow
    // in that order, so the block is built from the settings that were just stored.
    settings_ = settings;
    profile_.WriteKeyboardSettings(settings_);
    saves_.Request();
    QueueWriteToDevice();
}

int32_t COrvaneKeyboardDevice::RefreshPage() {
    COrvaneDeviceCommon::RefreshPage();
    ShowSettings();
    return 1;
}

// --- device reads -------------------------------------------------------------------------

bool COrvaneKeyboardDevice::ReceiverReady() {
    // A cable link is always ready. Behind a receiver, the keyboard is ready only while the
    // receiver's link query answers.
    return !link_.ReceiverMode() || QueryReceiverLink(link_);
}

void COrvaneKeyboardDevice::ReadStartInto(StartRead& r) {
    // On a closed or suspended link nothing is read and result stays 0.
    if (!link_.IsOpen() || link_.IsSuspended())
        return;
    const ConfigurationRead c = ReadConfiguration(link_, DeviceFamily::Keyboard);
    r.result = c.result;
    if (c.stop == ConfigurationRead::Stop::ImageTooLarge) {
        // An LED count whose layout does not fit the 512-byte tables: the start is abandoned and
        // no key gets an LED.
        platform::Trace("keyboard LED count %u too large\n", unsigned(c.info.ImageUnits()));
    }
    // The info is kept when the read finished or stopped only for the image size. Any other stop
    // leaves infoRead false, so ApplyStart keeps the previous info_ and no block is read.
    if (c.stop == ConfigurationRead::Stop::None ||
        c.stop == ConfigurationRead::Stop::ImageTooLarge) {
        r.info = c.info;
        r.infoRead = true;
    }
    // The layout is taken only when nothing stopped and both the image and the aux part arrived.
    // Otherwise layoutRead stays false and ApplyStart installs an empty map.
    if (c.stop != ConfigurationRead::Stop::None || !c.imageRead || !c.auxRead)
        return;
    r.ledCount = UsableLedCount(c.info.ImageUnits());
    r.layout = c.image;
    r.layoutRead = true;
    r.generation = link_.Generation();
}

void COrvaneKeyboardDevice::ReadBlockInto(BlockRead& r, size_t ledCount, int customCode) {
    if (!link_.IsOpen() || link_.IsSuspended() || !ReceiverReady())
        return;
    KeyboardBlock block{};
    uint8_t profile = 0;
    // The read fills the block and names the profile the keyboard runs. Any failure leaves r.read
    // false.
    if (ReadActiveProfileBlock(link_, block.data(), kKeyboardBlockSize, kKeyboardBlockStride,
                               &profile) != kResultSuccess)
        return;  // a partial read says nothing about the settings
    r.block = block;
    r.profile = profile;
    r.read = true;
    // Byte 1 is compared with the device's code for the custom mode, not with its index. With no
    // usable LEDs there are no banks to read.
    if (block[1] != customCode || ledCount == 0)
        return;
    r.banks = ReadBanks(ledCount);
}

std::optional<CustomBanks> COrvaneKeyboardDevice::ReadBanks(size_t ledCount) {
    // The custom groups are taken over only when all five arrived whole.
    CustomBanks banks{};
    // Each bank asks for ledCount * 3 bytes; for example, 100 LEDs give 300. The first failed
    // group abandons all five.
    for (int g = 0; g < kKeyboardCustomGroups; ++g)
        if (ReadBankImage(link_, banks[g].data(), static_cast<uint32_t>(ledCount * 3), g) !=
            kResultSuccess)
            return std::nullopt;
    return banks;
}

std::unique_ptr<DeviceReadout> COrvaneKeyboardDevice::ReadConnection() {
    auto r = std::make_unique<StartRead>();
    ReadStartInto(*r);
    if (r->infoRead)
        ReadBlockInto(r->block, r->ledCount, customCode_.load());
    return r;
}

void COrvaneKeyboardDevice::ApplyStart(const StartRead& r) {
    if (r.infoRead)
        info_ = r.info;
    // The count and the map are replaced together, so the map never names an LED past the count.
    ledCount_ = r.layoutRead ? r.ledCount : 0;
    ledMap_ =
        r.layoutRead ? BuildLedMap(r.layout.data(), r.layout.size(), r.ledCount) : EmptyLedMap();
}

int32_t COrvaneKeyboardDevice::ApplyConnection(std::unique_ptr<DeviceReadout> readout) {
    auto* r = dynamic_cast<StartRead*>(readout.get());
    // A readout of another type falls back to a full synchronous read.
    if (!r)
        return ReadFromDevice();
    ApplyStart(*r);
    // The profile is loaded after the start is applied and before the block, so the values the
    // keyboard holds override the file's.
    LoadCurrentProfile();
    if (r->block.read)
        ApplyBlock(r->block);
    RefreshPage();
    // The configuration read's status is returned whether or not the block was read.
    return r->result;
}

int32_t COrvaneKeyboardDevice::ReadFromDevice() {
    return ApplyConnection(ReadConnection());
}

void COrvaneKeyboardDevice::ApplyBlock(const BlockRead& r) {
    activeProfile_.store(r.profile);
    activeKnown_.store(true);
    LightInfo li = CurrentLightInfo();
    const uint8_t oldMode = li.selectItem;
    KeyboardSystemSettings s = settings_;
    // Takes the block's light and settings values into the working copies, with the model's mode
    // list passed along.
    ApplyKeyboardBlock(r.block, lightModes_, li, s);
    blockCopy_ = r.block;
    blockCopy_[0] = r.profile;
    // The copy's byte 1 holds the mode index that li carries, not the code the keyboard stored.
    blockCopy_[1] = li.selectItem;
    settings_ = s;
    COrvaneUSBDevice::StoreLightInfo(li);
    MarkLightKnown(kLightAllFields);
    const Json::Value before = profile_.Document();
    profile_.WriteLightInfo(li);
    profile_.WriteKeyboardSettings(s);
    // The keyboard usually holds what the profile already says: the file is rewritten only when
    // the read changed it.
    if (profile_.Document() != before)
        profile_.Save();
    if (li.selectItem != oldMode || li.selectItem == kKeyboardCustomMode) {
        // The mode-change reset: the effect starts afresh; the custom mode takes its groups
        // from the keyboard.
        fx_ = effects::EffectState{};
        // The groups are replaced only when this read brought all five banks.
        if (li.selectItem == kKeyboardCustomMode && r.banks)
            StoreBanks(*r.banks);
    }
    WakeLightThread();
}

void COrvaneKeyboardDevice::StoreBanks(const CustomBanks& banks) {
    const LightInfo li = CurrentLightInfo();
    // Scales by 255/256; for example, a level of 200 gives 51000 >> 8 = 199.
    const uint8_t level = static_cast<uint8_t>(LevelOf(li.light) * 255 >> 8);
    for (int g = 0; g < kKeyboardCustomGroups; ++g) {
        // Each group starts from the profile's colours, so keys without an LED keep the colours
        // they had.
        std::vector<CustomColor> colors =
            profile_.ReadCustomColors(g, static_cast<int>(kKeyboardKeys));
        const auto& bank = banks[static_cast<size_t>(g)];
        for (size_t key = 0; key < kKeyboardKeys && key < colors.size(); ++key) {
            // ledMap_ gives the LED under each key. Keys with no LED, or with one past the count,
            // are skipped.
            const uint8_t led = ledMap_[key];
            if (led == kNoLed || led >= ledCount_)
                continue;
            // A bank holds 3 bytes per LED, so LED 5 reads bytes 15, 16 and 17.
            colors[key] = {bank[3u * led], bank[3u * led + 1], bank[3u * led + 2], level};
            // Only the current group's colours go straight into the zone the light thread draws.
            if (g == li.customGroup)
                zone_.Set(key, effects::PackEntry(
                                   {colors[key].red, colors[key].green, colors[key].blue}, level));
        }
        profile_.WriteCustomColors(colors, g);
        // The profile is saved once per group, so five saves are made for each call.
        profile_.Save();
    }
}

int32_t COrvaneKeyboardDevice::RefreshProfileBlock() {
    if (!link_.IsOpen() || link_.IsSuspended())
        return 0;
    // The generation, LED count and custom code are captured on the UI thread, so the worker job
    // reads no changing members.
    const uint32_t generation = link_.Generation();
    const size_t leds = ledCount_;
    const int customCode = customCode_.load();
    RunOnWorker<std::shared_ptr<BlockRead>>(
        "profile-block-read",
        [this, leds, customCode] {
            auto r = std::make_shared<BlockRead>();
            ReadBlockInto(*r, leds, customCode);
            return r;
        },
        [this, generation](std::shared_ptr<BlockRead> r) {
            // The result is dropped when the read failed or the link was reopened in the meantime.
            if (!r->read || link_.Generation() != generation)
                return;
            ApplyBlock(*r);
            RefreshPage();
        });
    return 1;
}

// --- device writes ------------------------------------------------------------------------

KeyboardBlock COrvaneKeyboardDevice::BuildBlock(int, uint8_t byte0) const {
    // The profile number does not enter the block; byte0 goes in as given.
    return BuildKeyboardBlock(CurrentLightInfo(), settings_, lightModes_, byte0);
}

int32_t COrvaneKeyboardDevice::WriteToDevice(int p, int b0, int, int, int) {
    return WriteBlock(BuildBlock(p, static_cast<uint8_t>(b0)), p);
}

void COrvaneKeyboardDevice::QueueWriteToDevice() {
    const int p = activeProfile_.load();
    // Byte 0 is built as 0, and the copy's byte 1 is taken before the copy is overwritten.
    const KeyboardBlock block = BuildBlock(p, 0);
    const uint8_t before = blockCopy_[1];
    blockCopy_ = block;
    // As after a read, the copy's byte 1 is set to the mode index instead of the code in the built
    // block.
    blockCopy_[1] = CurrentLightInfo().selectItem;
    // Entering the custom mode from the page: the keyboard's five groups are read (after this
    // write) before any group is shown or written, so that an empty group of the profile never
    // replaces what the keyboard holds.
    const bool enteringCustom =
        blockCopy_[1] == kKeyboardCustomMode && before != kKeyboardCustomMode;
    // The address is the clamped profile times the stride, so profile 2 gives twice the stride.
    const uint32_t address = static_cast<uint32_t>(std::clamp(p, 0, 255)) * kKeyboardBlockStride;
    // Before the start has read which profile the keyboard runs, the write asks it first:
    // written at a guessed 0 it would change a profile the keyboard is not using.
    const bool known = activeKnown_.load();
    RunOnWorker<int32_t>(
        "profile-block@" + std::to_string(known ? address : kUnknownProfileKey),
        [this, block, p, known] {
            int target = p;
            uint8_t active = 0;
            // One byte at offset 0 names the active profile. If that read fails, the write goes to
            // p.
            if (!known && link_.IsOpen() &&
                ReadProfileBlock(link_, &active, 1, 0) == kResultSuccess)
                target = active;
            const int32_t result = WriteBlock(block, target);
            if (result != kResultSuccess)
                platform::Trace("keyboard block %d not written: %d\n", p, result);
            return result;
        },
        [this](int32_t result) { lastQueuedWrite_ = result; });
    // The bank read is queued after the write, so the groups are read once the new block is in
    // place.
    if (enteringCustom)
        QueueBankRead();
}

void COrvaneKeyboardDevice::QueueBankRead() {
    if (!link_.IsOpen() || link_.IsSuspended() || ledCount_ == 0)
        return;
    // While this flag is set, group choices and paints wait in pendingGroup_ and pendingPaints_.
    banksPending_ = true;
    const size_t leds = ledCount_;
    const uint32_t generation = link_.Generation();
    RunOnWorker<std::optional<CustomBanks>>(
        "custom-groups-read",
        [this, leds]() -> std::optional<CustomBanks> {
            if (!link_.IsOpen() || !ReceiverReady())
                return std::nullopt;
            return ReadBanks(leds);
        },
        [this, generation](std::optional<CustomBanks> banks) {
            banksPending_ = false;
            // The pending group is taken and reset in one step, so it is applied only once.
            const int group = std::exchange(pendingGroup_, -1);
            // Banks read over an earlier connection are treated as missing, and the profile's
            // group is shown instead.
            if (banks && link_.Generation() == generation)
                StoreBanks(*banks);
            else
                ShowCustomGroup(CurrentLightInfo().customGroup);  // the profile's, unwritten
            if (group >= 0)
                SelectCustomGroup(group);
            ApplyPendingPaints();
        });
}

int32_t COrvaneKeyboardDevice::WriteBlock(const KeyboardBlock& block, int p) {
    // The lock is held across the whole sequence, so no other thread's command falls between its
    // steps.
    std::lock_guard command(link_.CommandLock());
    if (!link_.IsOpen() || !ReceiverReady())
        return 0;
    const uint32_t address = static_cast<uint32_t>(std::clamp(p, 0, 255)) * kKeyboardBlockStride;
    return WriteProfileBlockSequence(link_, block.data(), kKeyboardBlockSize,
                                     static_cast<uint16_t>(address));
}

// --- notifications ------------------------------------------------------------------------

void COrvaneKeyboardDevice::OnNotificationCode(uint16_t code, bool) {
    // Listener thread: the event is only stored here; the page follows on the UI thread.
    if (code <= kNotifySettingsChanged || !link_.IsOpen())
        return;
    // For example, code 0x1123 gives high 0x11 and low 0x23: profile 3 and event value 2. A 0x10xx
    // code stores -1.
    const uint8_t high = static_cast<uint8_t>(code >> 8);
    const uint8_t low = static_cast<uint8_t>(code & 0xFF);
    if (high != 0x10 && high != 0x11)
        return;
    activeProfile_.store(low & 0x0F);
    activeKnown_.store(true);
    eventValue_.store(high == 0x11 ? (low >> 4) & 0x0F : -1);
    RefreshOnUiThread();
}

void COrvaneKeyboardDevice::RefreshOnUiThread() {
    // The task holds its own reference to the flag, so the check works even after the destructor
    // has run.
    std::shared_ptr<bool> alive = pageAlive_;
    ui::PostTask([this, alive] {
        if (!*alive)
            return;
        // The page's copy names the profile the keyboard reported before that block is read again.
        blockCopy_[0] = static_cast<uint8_t>(activeProfile_.load());
        // The keyboard switched its profile itself: the page shows that profile's block.
        RefreshProfileBlock();
        RefreshPage();
    });
}

}  // namespace dravik
