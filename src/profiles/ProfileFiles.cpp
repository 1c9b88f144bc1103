/*
 * Builds the paths of user profiles, default documents, the light library and light files, reads
 * those documents with a size limit, and renames unreadable files aside. Identifiers and Guids
 * pass IsPlainFileName before they are joined to a folder, so they can only name a file directly
 * inside that folder.
 */
#include "profiles/ProfileFiles.h"

#include <ctime>

#include "platform/Folders.h"
#include "platform/JsonFile.h"
#include "platform/Trace.h"
#include "profiles/JsonFields.h"

namespace dravik {

namespace {
// Rejects either separator style, NUL and the two dot names. The set string is built with an
// explicit length of 3 so that the NUL is part of it.
bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}
}  // namespace

std::string KindFolderOf(int deviceKind) {
    switch (deviceKind) {
        case 1:
        case 9:
            return kKeyboardKindFolder;
        case 2:
        case 6:
            return kMouseKindFolder;
        case 3:
            return kMousePadKindFolder;
        case 7:
            return kHeadsetKindFolder;
        default:
            return {};
    }
}

std::filesystem::path DefaultProfilePath(const std::string& kindFolder) {
    return platform::ProgramFolder() / "DefaultData" / (kindFolder + kProfileExtension);
}

std::filesystem::path ProfilePath(const std::filesystem::path& userFolder,
                                  const std::string& identifier) {
    if (!IsPlainFileName(identifier))
        return {};
    return userFolder / (identifier + kProfileExtension);
}

std::string SelectedProfileId(const std::filesystem::path& folder) {
    const Json::Value list = ReadProfileDocument(folder / "ProfileList.ini");
    const Json::Value& entries = doc::Member(list, "profilelist");
    // The identifier is kept only when it is non-empty and a plain file name; anything else,
    // including a missing list, gives kDefaultProfileId.
    const int64_t selected = doc::Int32Of(doc::Member(list, "profileselect"));
    const std::string id = doc::TextOf(doc::Member(doc::Element(entries, selected), "profileUUID"));
    if (!id.empty() && !ProfilePath(folder, id).empty())
        return id;
    return kDefaultProfileId;
}

std::filesystem::path LightLibraryPath(const std::filesystem::path& userFolder) {
    return userFolder / (std::string(kLightLibraryName) + kLightLibraryExtension);
}

std::filesystem::path LightEffectPath(const std::filesystem::path& lightLibraryPath,
                                      const std::string& guid) {
    if (!IsPlainFileName(guid))
        return {};
    return lightLibraryPath.parent_path() / (guid + kLightEffectExtension);
}

std::filesystem::path SetAsideUnreadable(const std::filesystem::path& path) {
    std::error_code ec;
    // symlink_status makes a dangling link count as present and moves the link itself instead of
    // following it.
    if (path.empty() || !std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
        return {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path.filename().string() + ".unreadable-" + stamp;
    // Up to 1000 names are tried: the stamp alone, then stamp-1, stamp-2 and so on. A rename error
    // ends the search at once.
    for (int n = 0; n < 1000; ++n) {
        const std::filesystem::path aside =
            path.parent_path() / (n == 0 ? base : base + "-" + std::to_string(n));
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec)))
            continue;
        std::filesystem::rename(path, aside, ec);
        if (ec)
            break;
        platform::Trace("unreadable document kept as %s\n", aside.string().c_str());
        return aside;
    }
    platform::Trace("unreadable document could not be moved aside: %s\n", path.string().c_str());
    return {};
}

Json::Value ReadProfileDocument(const std::filesystem::path& path) {
    // An empty path, which ProfilePath returns for a bad identifier, reads as a null document
    // without touching the disk.
    if (path.empty())
        return Json::Value();
    return platform::ReadJsonFile(path, kMaxProfileDocumentBytes);
}

}  // namespace dravik
