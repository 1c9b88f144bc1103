#pragma once
// The device classes, created by their page layouts' tags (the mouse has files of its own). Each
// registers itself for its page's notifications and maps its page buttons; their own configuration
// reads, writes and editors come with each kind's page.
#include "devices/OrvaneUSBDevice.h"
#include "devices/ProfileBarHookup.h"
#include "lighting/LightModeList.h"

namespace dravik {

// What the four classes share beyond the base: registration for page notifications, the page
// builder and a copy of the light settings.
class COrvaneDeviceCommon : public COrvaneUSBDevice {
  public:
    ~COrvaneDeviceCommon() override { CloseAllNotifications(); }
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

class COrvaneKeyboardDevice : public COrvaneReceiverDevice {
  public:
    std::string GetClass() const override { return "OrvaneKeyboardDevice"; }
    void* GetInterface(const std::string& name) override;
};

class COrvaneMousePadDevice : public COrvaneDeviceCommon {
  public:
    std::string GetClass() const override { return "OrvaneMousePadDevice"; }
    void* GetInterface(const std::string& name) override;
};

class COrvaneHS6533Device : public COrvaneDeviceCommon {
  public:
    std::string GetClass() const override { return "OrvaneHS6533Device"; }
    void* GetInterface(const std::string& name) override;
};

}  // namespace dravik
