#pragma once
// Hands a device page's profile bar ("DeviceProfileItem") the page's kind, user folder and
// default document, loads the list and selects the keys tab; the page then works on the
// profile the bar has selected.
#include <string>

namespace dravik {

class COrvaneUSBDevice;
class CDeviceProfileUI;

// The page's profile bar, null when its layout has none.
CDeviceProfileUI* ProfileBarOf(COrvaneUSBDevice& page);
// Loads the bar once; the selected profile's identifier, empty when the page has no bar.
std::string AttachProfileBar(COrvaneUSBDevice& page);

}  // namespace dravik
