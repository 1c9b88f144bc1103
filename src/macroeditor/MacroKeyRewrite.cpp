/*
 * Keeps the key assignments of profiles consistent when a macro is deleted. KeysUseMacro and
 * RenumberKeysForDeletedMacro work on an in-memory key list: a key playing the deleted macro is
 * reset, and a key playing a higher-numbered macro moves down by one. RewriteOtherProfiles applies
 * the same change to every other profile file. It prepares all the new documents before writing
 * any of them, so a failed write can put the earlier files back.
 */
#include "macroeditor/MacroKeyRewrite.h"

#include "platform/JsonFile.h"
#include "platform/Trace.h"
#include "profiles/BasicProfiledata.h"
#include "profiles/ProfileFiles.h"

namespace dravik {
namespace {

// Key-half types whose param1 is a macro number; only these are checked or renumbered.
constexpr uint8_t kMacroKeyType = 0x70;
constexpr uint8_t kMacroLoopKeyType = 0x71;

bool PlaysMacro(const KeyHalf& h) {
    return h.type == kMacroKeyType || h.type == kMacroLoopKeyType;
}

// One profile waiting to be written; before is the unchanged document, kept so it can be written
// back if a later write fails.
struct Pending {
    std::filesystem::path path;
    std::string name;
    Json::Value before;
    Json::Value after;
};

}  // namespace

// Only the current half of each key is checked.
bool KeysUseMacro(const std::vector<KeyRecord>& keys, int macro) {
    for (const KeyRecord& k : keys)
        if (PlaysMacro(k.current) && k.current.param1 == macro)
            return true;
    return false;
}

// For example, deleting macro 2 restores the default on keys playing 2, turns 5 into 4 and leaves
// 1 alone.
bool RenumberKeysForDeletedMacro(std::vector<KeyRecord>& keys, int deleted) {
    bool changed = false;
    for (KeyRecord& k : keys) {
        if (!PlaysMacro(k.current))
            continue;
        if (k.current.param1 == deleted) {
            k.RestoreDefault();
            changed = true;
        } else if (k.current.param1 > deleted) {
            --k.current.param1;
            changed = true;
        }
    }
    return changed;
}

ProfileRewrite RewriteOtherProfiles(const std::vector<ProfileEntry>& profiles,
                                    const std::filesystem::path& folder,
                                    const std::string& currentId, int deleted,
                                    const DocumentWriter& writer) {
    // With no writer given, documents go straight to their JSON files; tests can pass their own
    // writer.
    const DocumentWriter write =
        writer ? writer : DocumentWriter([](const std::filesystem::path& p, const Json::Value& v) {
            return platform::WriteJsonFile(p, v);
        });
    std::vector<Pending> pending;
    for (const ProfileEntry& entry : profiles) {
        if (entry.id == currentId)
            continue;
        const std::filesystem::path path = ProfilePath(folder, entry.id);
        // A profile with no path is skipped.
        if (path.empty())
            continue;
        const Json::Value root = ReadProfileDocument(path);
        const Json::Value& device = root.isObject() ? root["Device"] : Json::Value::nullSingleton();
        // Documents without an object as the first Device entry are skipped, so they are neither
        // read nor rewritten.
        if (!device.isArray() || device.empty() || !device[0].isObject())
            continue;
        CBasicProfiledata data;
        data.LoadScratch(path);
        std::vector<KeyRecord> keys = data.ReadScratchKeyList();
        // Profiles whose keys did not change are never written.
        if (!RenumberKeysForDeletedMacro(keys, deleted))
            continue;
        data.WriteScratchKeyList(keys);
        Json::Value after = root;
        // Only the first device entry is replaced; every other part of the document keeps its old
        // content.
        after["Device"][0] = data.ScratchDocument();
        pending.push_back({path, entry.name, root, std::move(after)});
    }
    ProfileRewrite result;
    for (size_t i = 0; i < pending.size(); ++i) {
        if (write(pending[i].path, pending[i].after)) {
            ++result.rewritten;
            continue;
        }
        platform::Trace("macro delete: profile not written: %s\n",
                        pending[i].path.string().c_str());
        // Rollback writes the earlier documents back in order; their results are not checked, and
        // rewritten is reported as 0.
        for (size_t j = 0; j < i; ++j)
            write(pending[j].path, pending[j].before);
        result.ok = false;
        result.failedName = pending[i].name;
        result.rewritten = 0;
        return result;
    }
    return result;
}

}  // namespace dravik
