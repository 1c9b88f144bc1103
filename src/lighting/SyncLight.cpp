/*
 * Maps the common sync effects onto each device kind's mode index, and runs the engine that
 * animates them. The UI thread publishes settings as separate atomics and device lists as a copy
 * taken under a mutex. The worker's Run loop wakes on each coarse tick, steps the effect after a
 * speed-dependent number of ticks and writes the packed colour into every synchronised device.
 * SameModeAction starts it all: it takes the pressing device's effect, borrows settings that
 * device lacks from another open device, marks each open device whose kind has that effect as
 * synchronised, commits each one and wakes the thread.
 */
#include "lighting/SyncLight.h"

#include <algorithm>

#include "devices/OrvaneDevices.h"
#include "discovery/DeviceDiscovery.h"
#include "lighting/LightControl.h"
#include "platform/Clock.h"
#include "platform/Trace.h"

namespace dravik::lighting {
namespace {

// Mode index per effect: keyboard, mouse, mouse pad / headset.
constexpr int kModeTable[kSyncEffects][3] = {
    {5, 1, 2},    // breathing
    {6, 0, 3},    // steady
    {23, 6, 4},   // flash
    {4, 3, 1},    // colour cycle
    {28, 10, 8},  // off
};

// Returns the kModeTable column; kinds 9 and 6 reuse the keyboard and mouse columns, and -1 makes
// both lookups below return -1.
int KindColumn(int kind) {
    switch (kind) {
        case 1:
        case 9:  // keyboard through its receiver
            return 0;
        case 2:
        case 6:  // mouse through its receiver
            return 1;
        case 3:
        case 7:
            return 2;
        default:
            return -1;
    }
}

// Keeps brightness and speed indexes within 0..4 before they index kLevelTable or kStepThresholds;
// for example, 9 becomes 4.
uint8_t Clamp4(uint8_t v) {
    return std::min<uint8_t>(v, 4);
}

// Example: r 0x10, g 0x20, b 0x30 at level 0x80 packs to 0x80302010.
uint32_t Pack(Rgb c, uint8_t level) {
    return uint32_t{c.r} | uint32_t{c.g} << 8 | uint32_t{c.b} << 16 | uint32_t{level} << 24;
}

}  // namespace

// Example: kind 2 (mouse) with effect 2 (flash) gives mode 6; an effect outside 0..4 gives -1.
int SyncModeOf(int kind, int effect) {
    const int col = KindColumn(kind);
    if (col < 0 || effect < 0 || effect >= kSyncEffects)
        return -1;
    return kModeTable[effect][col];
}

// Reverse lookup: the first effect whose column entry equals the mode. For example, keyboard mode
// 23 gives 2 (flash) and keyboard mode 24 gives -1.
int SyncEffectOf(int kind, int mode) {
    const int col = KindColumn(kind);
    if (col < 0)
        return -1;
    for (int e = 0; e < kSyncEffects; ++e)
        if (kModeTable[e][col] == mode)
            return e;
    return -1;
}

DeviceSets DeviceSetsOf(const DeviceDiscovery& discovery) {
    return {discovery.Keyboards(), discovery.Mice(), discovery.MousePads(), discovery.Headsets()};
}

// Prefers COrvaneDeviceCommon's GetLightInfo. A null device fails the dynamic_cast and then yields
// a default LightInfo.
LightInfo LightInfoOf(COrvaneUSBDevice* device) {
    if (auto* common = dynamic_cast<COrvaneDeviceCommon*>(device))
        return common->GetLightInfo();
    return device ? device->CurrentLightInfo() : LightInfo{};
}

// --- engine ---------------------------------------------------------------------------------

void SyncLightEngine::SetDevices(const DeviceSets& sets) {
    // The thread copies this list through Devices(); taking the lock for the assignment keeps it
    // from reading a vector halfway through being replaced.
    std::lock_guard lock(devicesLock_);
    devices_ = sets;
}

DeviceSets SyncLightEngine::Devices() const {
    std::lock_guard lock(devicesLock_);
    return devices_;
}

// Each field is stored on its own, so a Settings() call running at the same time may see some new
// fields next to some old ones.
void SyncLightEngine::SetSettings(const SyncSettings& s) {
    effect_.store(s.effect);
    brightness_.store(s.brightness);
    speed_.store(s.speed);
    direction_.store(s.direction);
    multiColor_.store(s.multiColor);
    red_.store(s.red);
    green_.store(s.green);
    blue_.store(s.blue);
}

SyncSettings SyncLightEngine::Settings() const {
    SyncSettings s;
    s.effect = effect_.load();
    s.brightness = brightness_.load();
    s.speed = speed_.load();
    s.direction = direction_.load();
    s.multiColor = multiColor_.load();
    s.red = red_.load();
    s.green = green_.load();
    s.blue = blue_.load();
    return s;
}

// The positions it advances (phase, indexes, flash state) are plain members with no lock; Run is
// the only caller shown.
SyncLightEngine::Output SyncLightEngine::StepEffect(uint32_t nowTicks) {
    const SyncSettings s = Settings();
    const uint8_t level = kLevelTable[Clamp4(s.brightness)];
    const Rgb fixed{s.red, s.green, s.blue};
    Output out;
    switch (s.effect) {
        case kSyncBreathing:
            // The phase indexes a 128-entry curve; the direction setting is passed to Step.
            breathPhase_ = Step(s.direction, 128, breathPhase_, 1);
            if (s.multiColor) {
                // The wheel index only moves while the phase is at 0 or 1, so the colour holds for
                // the rest of the breath.
                if (breathPhase_ <= 1)
                    breathIndex_ = Step(1, 192, breathIndex_, 16);
                out.color = ColorWheel()[breathIndex_ % 192];
            } else {
                out.color = fixed;
            }
            // Scales the level by the curve value over 256; for example, level 200 with a curve
            // value of 128 gives 100.
            out.level = static_cast<uint8_t>((level * BreathCurve()[breathPhase_ % 128]) >> 8);
            break;
        case kSyncSteady:
            out = {fixed, level};
            break;
        case kSyncFlash: {
            // The period grows with the speed threshold. The unsigned subtraction still gives the
            // elapsed ticks after nowTicks wraps past zero.
            const uint32_t period = kStepThresholds[Clamp4(s.speed)] * 200u;
            if (nowTicks - flashLast_ >= period) {
                flashOn_ = !flashOn_;
                flashLast_ = nowTicks;
                // Each toggle moves 14 wheel steps; 178 + 14 reaches 192 and restarts at 0.
                flashIndex_ = static_cast<uint8_t>(flashIndex_ + 14);
                if (flashIndex_ >= 192)
                    flashIndex_ = 0;
            }
            // During the off half, out keeps level 0.
            if (flashOn_)
                out = {s.multiColor ? ColorWheel()[flashIndex_] : fixed, level};
            break;
        }
        case kSyncCycle:
            cycleIndex_ = Step(1, 192, cycleIndex_, 1);
            out = {ColorWheel()[cycleIndex_ % 192], level};
            break;
        // An out-of-range effect yields the default Output, level 0.
        default:  // off, and any value outside the table
            break;
    }
    return out;
}

// Works on one snapshot of the lists, so the lock is not held while LEDs are written; devices
// without the sync flag are skipped and not counted.
int SyncLightEngine::FanOut(const Output& out) const {
    const DeviceSets sets = Devices();
    const uint32_t packed = Pack(out.color, out.level);
    int written = 0;
    for (const auto* list : {&sets.mice, &sets.pads, &sets.headsets, &sets.keyboards})
        for (COrvaneUSBDevice* d : *list) {
            if (!d->SyncActive())
                continue;
            // Every LED of the device's buffer: pads and headsets have LEDs but no keys.
            const int leds = d->GetLightCount();
            for (int i = 0; i < leds; ++i)
                d->SetZoneColor(i, packed);
            ++written;
        }
    return written;
}

// A device counts only when its link is open and its sync flag is set.
bool SyncLightEngine::AnyConnectedSynced() const {
    const DeviceSets sets = Devices();
    for (const auto* list : {&sets.mice, &sets.keyboards, &sets.pads, &sets.headsets})
        for (COrvaneUSBDevice* d : *list)
            if (d->Link().IsOpen() && d->SyncActive())
                return true;
    return false;
}

void SyncLightEngine::Run(platform::WorkerThread& self) {
    // The stop event is not reset here: a stop requested before the body starts must hold.
    uint32_t counter = 0;
    for (;;) {
        // One pass per tick of the coarse clock, abortable.
        const uint64_t now = platform::NowMs();
        // Aims at 16 ms past the coarse tick and clamps the wait to 1..16. For example, NowMs 1000
        // with TickCount 990 waits 6 ms; a target already passed waits 1 ms, never 0.
        const uint64_t next = platform::TickCount() + 16;
        const uint32_t wait = next > now ? static_cast<uint32_t>(next - now) : 1;
        if (self.SleepOrStop(std::clamp<uint32_t>(wait, 1, 16))) {
            platform::Trace("同步灯光线程设定退出");
            return;
        }
        if (!AnyConnectedSynced()) {
            // Nothing to animate: sleep until a device is synchronised (with a slow look again
            // in case a device's state changed without a wake-up).
            if (platform::WaitAny({&self.StopEvent(), &wake_}, 10000) == 0) {
                platform::Trace("同步灯光线程设定退出");
                return;
            }
            continue;
        }
        // The counter is not reset by an idle wait. The effect steps once every
        // kStepThresholds[speed] active ticks.
        ++counter;
        const uint8_t speed = Clamp4(speed_.load());
        if (counter >= kStepThresholds[speed]) {
            counter = 0;
            FanOut(StepEffect(platform::TickCount()));
        }
    }
}

// The thread holds the engine by reference, so the engine must outlive the thread.
std::unique_ptr<platform::WorkerThread> StartSyncLightThread(SyncLightEngine& engine) {
    auto t = std::make_unique<platform::WorkerThread>("sync-light");
    t->Start([&engine](platform::WorkerThread& self) { engine.Run(self); });
    return t;
}

// --- same-mode action -------------------------------------------------------------------------

namespace {

// The settings SameModeAction carries between records; the selected mode and bytes 8-13 are never
// copied.
constexpr uint32_t kEffectFields[] = {
    COrvaneUSBDevice::kLightBrightness, COrvaneUSBDevice::kLightSpeed,
    COrvaneUSBDevice::kLightDirection, COrvaneUSBDevice::kLightMultiColour,
    COrvaneUSBDevice::kLightColour};

// Copies one effect setting (a LightField) from one record into another.
void CopyField(uint32_t field, const LightInfo& from, LightInfo& to) {
    switch (field) {
        case COrvaneUSBDevice::kLightBrightness:
            to.light = from.light;
            break;
        case COrvaneUSBDevice::kLightSpeed:
            to.speed = from.speed;
            break;
        case COrvaneUSBDevice::kLightDirection:
            to.fx = from.fx;
            break;
        case COrvaneUSBDevice::kLightMultiColour:
            to.multiColor = from.multiColor;
            break;
        case COrvaneUSBDevice::kLightColour:
            to.red = from.red;
            to.green = from.green;
            to.blue = from.blue;
            break;
        default:
            break;
    }
}

}  // namespace

// Nothing changes when pressing is null or its selected mode has no common effect; both cases
// return false.
bool SameModeAction(SyncLightEngine& engine, COrvaneUSBDevice* pressing, const DeviceSets& sets,
                    const CommitLightFn& commit) {
    if (!pressing)
        return false;
    const LightInfo own = LightInfoOf(pressing);
    const int effect = SyncEffectOf(pressing->GetKind(), own.selectItem);
    if (effect < 0)
        return false;
    // A setting the pressing page never loaded or set (its editor starts from a zeroed record
    // until a profile supplies one) is never sent: every device keeps its own, and the common
    // effect takes it from the first attached device that has one.
    LightInfo from = own;
    // For each setting the pressing device lacks, the first other open device that knows it
    // supplies it, searched in the order mice, keyboards, pads, headsets. found stops later
    // devices from overwriting it. With no donor, the pressing device's own value stays.
    for (uint32_t field : kEffectFields) {
        if (pressing->LightKnown(field))
            continue;
        bool found = false;
        for (const auto* list : {&sets.mice, &sets.keyboards, &sets.pads, &sets.headsets})
            for (COrvaneUSBDevice* d : *list)
                if (!found && d != pressing && d->Link().IsOpen() && d->LightKnown(field)) {
                    CopyField(field, LightInfoOf(d), from);
                    found = true;
                }
    }
    SyncSettings s;
    s.effect = static_cast<uint8_t>(effect);
    // Clamped here as well, so the published brightness and speed are already in the table range.
    s.brightness = Clamp4(from.light);
    s.speed = Clamp4(from.speed);
    s.direction = from.fx;
    s.multiColor = from.multiColor;
    s.red = from.red;
    s.green = from.green;
    s.blue = from.blue;
    engine.SetSettings(s);
    // Devices are published before any flag is set and before Wake, so a woken thread sees the new
    // lists.
    engine.SetDevices(sets);
    // Closed devices and kinds with no mode for this effect are skipped and keep whatever sync
    // flag they had.
    for (const auto* list : {&sets.keyboards, &sets.mice, &sets.pads, &sets.headsets})
        for (COrvaneUSBDevice* d : *list) {
            if (!d->Link().IsOpen())
                continue;
            const int mode = SyncModeOf(d->GetKind(), effect);
            if (mode < 0)
                continue;
            d->SetSyncActive(true);
            // The pressing device's effect settings where it has them; the device keeps its
            // own bytes 8-13 (sub-mode, custom group, previous mode).
            LightInfo info = LightInfoOf(d);
            info.selectItem = static_cast<uint8_t>(mode);
            // Unlike `from`, which feeds the engine, each device takes only the fields the
            // pressing device knows; the rest stay its own.
            for (uint32_t field : kEffectFields)
                if (pressing->LightKnown(field))
                    CopyField(field, own, info);
            // The editor shows the record before commit stores, saves and writes it.
            if (CLightControlUI* editor = FindLightControl(d))
                editor->SetLightInfo(info);
            if (commit)
                commit(d, info);
        }
    engine.Wake();
    return true;
}

}  // namespace dravik::lighting
