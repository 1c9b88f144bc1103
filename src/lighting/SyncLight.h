#pragma once
// Synchronised lighting: one common effect computed by SyncLightThread and written into the
// colour buffer of every device that takes part (its syncActive flag), so that all devices
// animate in step. The same-mode action (UI thread) starts it from one device's light record.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "effects/LightTables.h"
#include "platform/WorkerThread.h"
#include "profiles/ProfileRecords.h"

namespace dravik {
class COrvaneUSBDevice;
class DeviceDiscovery;
}  // namespace dravik

namespace dravik::lighting {

// The main window's thread slot for SyncLightThread.
inline constexpr size_t kSyncLightThreadSlot = 8;

enum SyncEffect : uint8_t { kSyncBreathing, kSyncSteady, kSyncFlash, kSyncCycle, kSyncOff };
inline constexpr int kSyncEffects = 5;

// The mode index of a kind for an effect (-1 when the kind has none), and the effect of a
// kind's mode index (-1 when the mode has no common effect).
int SyncModeOf(int kind, int effect);
int SyncEffectOf(int kind, int mode);

// The present devices by kind, in list order.
struct DeviceSets {
    std::vector<COrvaneUSBDevice*> keyboards, mice, pads, headsets;
};
DeviceSets DeviceSetsOf(const DeviceDiscovery& discovery);

// The common settings, written on the UI thread and read by the thread (each a single atomic).
struct SyncSettings {
    uint8_t effect = kSyncSteady, brightness = 0, speed = 0, direction = 0, multiColor = 0;
    uint8_t red = 0, green = 0, blue = 0;
};

class SyncLightEngine {
  public:
    // Publishes the device lists the thread reads (a copy taken under the lock).
    void SetDevices(const DeviceSets& sets);
    DeviceSets Devices() const;
    void SetSettings(const SyncSettings& s);
    SyncSettings Settings() const;

    // One effect step from the current settings: the colour and level it produces.
    struct Output {
        Rgb color;
        uint8_t level = 0;
    };
    Output StepEffect(uint32_t nowTicks);
    // Writes packed (R | G<<8 | B<<16 | L<<24) into every LED of every synchronised device, in
    // the order mice, mouse pads, headsets, keyboards; returns how many devices were written.
    int FanOut(const Output& out) const;
    // The thread body: waits on the coarse tick clock, counts ticks while a connected device
    // is synchronised, steps and fans out; ends when the stop event is set.
    void Run(platform::WorkerThread& self);
    // A device was just synchronised: a thread that found none wakes now.
    void Wake() { wake_.Set(); }

  private:
    bool AnyConnectedSynced() const;

    mutable std::mutex devicesLock_;
    DeviceSets devices_;
    std::atomic<uint8_t> effect_{kSyncSteady}, brightness_{0}, speed_{0}, direction_{0},
        multiColor_{0}, red_{0}, green_{0}, blue_{0};
    // Effect positions, touched only by the thread that steps.
    uint8_t breathPhase_ = 0, breathIndex_ = 0, flashIndex_ = 0, cycleIndex_ = 0;
    bool flashOn_ = false;
    uint32_t flashLast_ = 0;
    platform::Event wake_{platform::Event::Reset::Auto};
};

// Starts the thread on an engine.
std::unique_ptr<platform::WorkerThread> StartSyncLightThread(SyncLightEngine& engine);

// The same-mode action for the device whose editor was pressed. commit stores, saves and writes
// one device's record. Returns false when the pressing device's mode has no common effect.
using CommitLightFn = std::function<void(COrvaneUSBDevice*, const LightInfo&)>;
bool SameModeAction(SyncLightEngine& engine, COrvaneUSBDevice* pressing, const DeviceSets& sets,
                    const CommitLightFn& commit);

// A device's current light record (through its kind's GetLightInfo where it has one).
LightInfo LightInfoOf(COrvaneUSBDevice* device);

}  // namespace dravik::lighting
