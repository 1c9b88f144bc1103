#pragma once
// Hands a device page's profile bar ("DeviceProfileItem") the page's kind, user folder and
// default document, loads the list and selects the keys tab; the page then works on the
// profile the bar has selected, in the files PointProfileFiles names.
#include <string>

namespace dravik {

class COrvaneUSBDevice;
class CDeviceProfileUI;
class CBasicProfiledata;
class DeferredSave;

// The page's profile bar, null when its layout has none.
CDeviceProfileUI* ProfileBarOf(COrvaneUSBDevice& page);
// Loads the bar once; the selected profile's identifier, empty when the page has no bar.
std::string AttachProfileBar(COrvaneUSBDevice& page);

// Points a page's profile data at its files: the kind's default document, the profile the
// kind's list selects (kept in profileId once chosen) and its light library. A save still
// pending belongs to the profile used so far and is written first.
void PointProfileFiles(const COrvaneUSBDevice& page, CBasicProfiledata& profile,
                       DeferredSave& saves, std::string& profileId);

}  // namespace dravik
