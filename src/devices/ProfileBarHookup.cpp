/*
 * Connects a device page to its profile bar and to the files of its selected profile.
 * AttachProfileBar sets up and loads the bar the first time, then returns the selected profile's
 * identifier. PointProfileFiles, called after that, writes any pending save and then points the
 * profile data at the default document, the chosen profile and the light library in the kind's
 * user folder.
 */
#include "devices/ProfileBarHookup.h"

#include "devices/DeferredSave.h"
#include "devices/OrvaneUSBDevice.h"
#include "platform/Trace.h"
#include "profiles/BasicProfiledata.h"
#include "profiles/DeviceProfileUI.h"
#include "profiles/ProfileFiles.h"
#include "ui/PaintManager.h"

namespace dravik {

CDeviceProfileUI* ProfileBarOf(COrvaneUSBDevice& page) {
    // A page without a paint manager is not in a window yet, so no bar can be looked up and null
    // comes back.
    if (!page.GetManager())
        return nullptr;
    return dynamic_cast<CDeviceProfileUI*>(
        page.GetManager()->FindSubControlByName(&page, "DeviceProfileItem"));
}

std::string AttachProfileBar(COrvaneUSBDevice& page) {
    CDeviceProfileUI* bar = ProfileBarOf(page);
    if (!bar)
        return {};
    // Only the first attach sets up and loads the bar. Later calls skip the setup and just read
    // the current selection.
    if (!bar->IsLoaded()) {
        bar->SetKind(page.GetKind());
        bar->SetFolders(page.UserDataFolder(), page.DefaultDataFile());
        const ProfileList::LoadResult r = bar->LoadList();
        if (r.state == ProfileList::LoadState::Rebuilt)
            platform::Trace("profile list of %s rebuilt (%d entries refused)\n",
                            page.GetKindName().c_str(), r.dropped);
        // The page opens on its key editor where it has one, otherwise on its lighting; the
        // selected tab names the page that shows.
        const bool keyEditor = page.GetManager()->FindSubControlByName(&page, "KeySetControlItem");
        // Tab 2 is the key editor and tab 1 is the lighting. The bar and the page get the same
        // value, so the highlighted tab and the page that shows agree.
        const int first = keyEditor ? 2 : 1;
        bar->SelectMenuTab(first);
        page.SelectFunctionPage(first);
    }
    return bar->GetCurrentProfileId();
}

void PointProfileFiles(const COrvaneUSBDevice& page, CBasicProfiledata& profile,
                       DeferredSave& saves, std::string& profileId) {
    // Flushed before any path changes, so a pending save still lands in the file of the profile it
    // was made for.
    saves.Flush();
    const auto folder = page.UserDataFolder();
    // An identifier already held is kept. An empty one means first use, so the folder's selected
    // profile is taken and stored back through the reference for later calls.
    if (profileId.empty())
        profileId = SelectedProfileId(folder);
    profile.SetDefaultPath(page.DefaultDataFile());
    profile.SetProfilePath(ProfilePath(folder, profileId));
    profile.SetLightLibraryPath(folder / (page.GetLightLibraryName() + kLightLibraryExtension));
}

}  // namespace dravik
