#pragma once
// Keeping key functions in step when a macro leaves the library: keys that play the deleted
// macro fall back to their default function, and keys playing a later macro follow it down by
// one. The other profiles of the device are rewritten all or nothing.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <json/value.h>

#include "keys/KeyFunction.h"
#include "profiles/ProfileList.h"

namespace dravik {

bool KeysUseMacro(const std::vector<KeyRecord>& keys, int macro);
// Applies the deletion of macro number `deleted`; true when any key changed.
bool RenumberKeysForDeletedMacro(std::vector<KeyRecord>& keys, int deleted);

struct ProfileRewrite {
    bool ok = true;
    std::string failedName;  // the profile whose file could not be written
    int rewritten = 0;       // profiles whose keys changed (all written when ok)
};
using DocumentWriter = std::function<bool(const std::filesystem::path&, const Json::Value&)>;

// Rewrites the key lists of every profile except currentId. Every document is read and changed
// in memory first; they are then written one by one, and when one write fails the ones already
// written get their old content back. A profile whose file cannot be read is left alone.
ProfileRewrite RewriteOtherProfiles(const std::vector<ProfileEntry>& profiles,
                                    const std::filesystem::path& folder,
                                    const std::string& currentId, int deleted,
                                    const DocumentWriter& write = {});

}  // namespace dravik
