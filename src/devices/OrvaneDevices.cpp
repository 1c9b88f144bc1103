/*
 * Gives the device classes their shared lighting setup and the interface lookups of the two
 * software-lit kinds. The model's mode list is loaded first, and the page's lighting editor is
 * then set up from it and from the current light record. Later refreshes only push the record into
 * that editor again.
 */
#include "devices/OrvaneDevices.h"

#include "lighting/LightControl.h"
#include "protocol/CommandSet.h"

namespace dravik {

int32_t COrvaneDeviceCommon::LoadLightResources() {
    lightModes_ = lighting::LoadModeList(UserDataFolder(), GetDeviceIndex());
    // The list is kept even when it is empty, but the method returns 1 only when it holds at least
    // one mode.
    return lightModes_.Size() ? 1 : 0;
}

void COrvaneDeviceCommon::RefreshLightEditor() {
    // Without a lighting editor on the page, nothing is shown and nothing fails.
    if (lighting::CLightControlUI* editor = lighting::FindLightControl(this))
        editor->SetLightInfo(GetLightInfo());
}

void COrvaneDeviceCommon::InitLightEditor() {
    // The three audio light values are widened to unsigned before they go to the editor with the
    // model's cable kind, mode names and visibility.
    const std::array<int, 3> audio = ReadAudioLightInfo();
    lighting::InitLightEditor(this, CableKindOf(static_cast<uint16_t>(kind_)), lightModes_.names,
                              lightModes_.visible, GetLightInfo(),
                              {static_cast<uint32_t>(audio[0]), static_cast<uint32_t>(audio[1]),
                               static_cast<uint32_t>(audio[2])});
}

bool COrvaneReceiverDevice::IsReceiverLinkAlive() {
    return link_.IsOpen() && link_.ReceiverMode() && QueryReceiverLink(link_);
}

void* COrvaneMousePadDevice::GetInterface(const std::string& name) {
    // The class's own name returns this object. Any other name goes to the base lookup, so base
    // interfaces stay reachable.
    if (name == "OrvaneMousePadDevice")
        return this;
    return COrvaneUSBDevice::GetInterface(name);
}

void* COrvaneHS6533Device::GetInterface(const std::string& name) {
    if (name == "OrvaneHS6533Device")
        return this;
    return COrvaneUSBDevice::GetInterface(name);
}

}  // namespace dravik
