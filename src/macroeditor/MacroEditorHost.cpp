#include "macroeditor/MacroEditorHost.h"

#include "devices/OrvaneUSBDevice.h"

namespace dravik {

int DefaultMacroEditorHost::SaveToDevice() {
    device_.SaveProfile();
    device_.CollectMacroList();
    const int32_t macros = device_.WriteMacros();
    if (macros > 0)
        return macros;  // the key table would name macros the device does not hold
    device_.WriteKeys(0);
    return macros;
}

}  // namespace dravik
