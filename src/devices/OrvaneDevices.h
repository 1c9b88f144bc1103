#pragma once
// The device classes, created by their page layouts' tags (the mouse has files of its own). Each
// registers itself for its page's notifications and maps its page buttons; their own configuration
// reads, writes and editors come with each kind's page.
#include "devices/OrvaneUSBDevice.h"
#include "devices/ProfileBarHookup.h"
#include "effects/LightThread.h"
#include "lighting/LightModeList.h"

namespace dravik {

// What the four classes share beyond the base: registration for page notifications, the page
// builder and a copy of the light settings.
class COrvaneDeviceCommon : public COrvaneUSBDevice {
  public:
    ~COrvaneDeviceCommon() override {
        worker_.Finish(kDeviceWorkerStopBoundMs);  // its jobs use this object
        CloseAllNotifications();
    }
    void InitPage() override {
        RegisterAsNotifier();
        BuildPage();
    }
    virtual void BuildPage() {
        MapPageButtons();
        AttachProfileBar(*this);
        LoadLightResources();
        InitLightEditor();
    }
    virtual LightInfo GetLightInfo() const { return CurrentLightInfo(); }
    // The mode list of the device's model from "default_light.json".
    int32_t LoadLightResources() override;
    // Shows the device's light record in its page's editor (silently).
    int32_t RefreshPage() override {
        RefreshLightEditor();
        return 1;
    }
    void RefreshLightEditor();
    const lighting::LightModeList& LightModes() const { return lightModes_; }

  protected:
    // Kind, mode list and current record into the page's lighting editor.
    void InitLightEditor();
    lighting::LightModeList lightModes_;
};

// Mouse and keyboard reach their device by cable or through a receiver: the device behind the
// receiver counts as present only while it answers the receiver's link query.
class COrvaneReceiverDevice : public COrvaneDeviceCommon {
  public:
    bool IsReceiverLinkAlive() override;
};

// The mouse pad and the headset do not animate their LEDs themselves: a light thread computes
// every frame from the mode in the device's light settings (0 wave, 1 colour cycle, 2 breathing,
// 3 steady, 4 flash, 5 and above 8 the user light sequence, 6 ripple, 7 pair groups, 8 off),
// then lays the per-LED list over it.
class COrvaneSoftwareLightDevice : public COrvaneDeviceCommon {
  public:
    ~COrvaneSoftwareLightDevice() override { StopLightThread(); }
    // Starts the light thread (once per connection).
    int32_t ReadFromDevice() override;
    void StopLightThread() override { light_.Stop(kLightThreadStopBoundMs); }
    void WakeLightThread() override { light_.Wake(); }
    bool LightThreadRunning() const { return light_.Running(); }
    uint32_t LightThreadStarts() const { return light_.Starts(); }
    // One pass of the light thread (tests call it directly); returns the ticks until the next.
    uint32_t LightPass(uint32_t elapsedTicks, uint32_t now);
    // The mode step of a mode code.
    void RunModeStep(uint8_t mode, uint32_t now);

    static constexpr uint32_t kLightThreadStopBoundMs = 1000;

  private:
    struct Client : effects::LightThread::Client {
        explicit Client(COrvaneSoftwareLightDevice& d) : device(d) {}
        bool LightLinkOpen() const override { return device.link_.IsOpen(); }
        bool LightSyncActive() const override { return device.SyncActive(); }
        uint32_t LightPass(uint32_t elapsed, uint32_t now) override {
            return device.LightPass(elapsed, now);
        }
        COrvaneSoftwareLightDevice& device;
    };
    Client client_{*this};
    effects::LightThread light_{"light-thread", "MS灯光线程设定退出"};
    uint32_t passes_ = 0;  // light thread only
};

class COrvaneMousePadDevice : public COrvaneSoftwareLightDevice {
  public:
    std::string GetClass() const override { return "OrvaneMousePadDevice"; }
    void* GetInterface(const std::string& name) override;
};

class COrvaneHS6533Device : public COrvaneSoftwareLightDevice {
  public:
    std::string GetClass() const override { return "OrvaneHS6533Device"; }
    void* GetInterface(const std::string& name) override;
};

}  // namespace dravik
