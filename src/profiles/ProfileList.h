#pragma once
// ProfileList: a device kind's list of profiles, kept in "ProfileList.ini" (a JSON document) of
// the kind's user folder beside one document per profile (<identifier>.Json). The list file and
// the profile documents change only through the operations here, and none of them can lose
// another profile: identifiers are unique among the files present, only identifiers of the
// generated pattern are used as file names, and an unreadable list is kept aside and rebuilt
// from the profile documents found.
#include <json/value.h>

#include <filesystem>
#include <string>
#include <vector>

namespace dravik {

inline constexpr const char* kProfileListFile = "ProfileList.ini";
inline constexpr int kMaxProfiles = 50;
inline constexpr size_t kMaxProfileNameBytes = 16;  // counted in the GBK code page
inline constexpr int kHeadsetKind = 7;

struct ProfileEntry {
    std::string name;  // as stored (UTF-8, not checked)
    std::string id;
};

// A new identifier from the local time ("%d_%02d_%02d_%02d_%02d_%02d_%03d": year … millisecond),
// moved on by a millisecond while a document of that name exists in folder or taken holds it.
std::string NewProfileId(const std::filesystem::path& folder,
                         const std::vector<std::string>& taken = {});
// True for identifiers of the generated pattern (digits and underscores only).
bool IsProfileId(const std::string& id);

// Bytes the name takes in the GBK code page; characters GBK lacks count as one byte (the '?'
// they become there), as does each byte of text that is not valid UTF-8.
size_t GbkByteCount(const std::string& utf8);
// The name with every invalid UTF-8 sequence replaced by U+FFFD, for showing it.
std::string ShownProfileName(const std::string& name);

// What a name typed for a rename is: empty (nothing happens), too long, holding one of
// < > : " space / \ | ? # % & * =, or acceptable.
// What the list's operations return when a write failed.
inline constexpr int kProfileWriteFailed = -1;

enum class TypedNameCheck { Empty, TooLong, Forbidden, Ok };
TypedNameCheck CheckTypedName(const std::string& name);

class ProfileList {
  public:
    // How Load found the list file.
    enum class LoadState {
        Read,     // read as stored (a selection out of range is clamped)
        Created,  // no usable list and no profile documents: one profile made from the default
        Rebuilt,  // rebuilt from the profile documents found (the list was absent, empty,
                  // unreadable or held entries that cannot be used)
    };
    struct LoadResult {
        LoadState state = LoadState::Read;
        std::filesystem::path setAside;  // where an unreadable list was kept, else empty
        int dropped = 0;                 // entries refused (bad identifier or duplicate)
        bool writeFailed = false;        // the list or the first profile could not be written
    };

    // kind: the device kind (7 keeps the headset's custom equaliser on reset).
    void SetFolders(const std::filesystem::path& userFolder,
                    const std::filesystem::path& defaultDocument, int kind = 0);
    LoadResult Load();

    const std::vector<ProfileEntry>& Entries() const { return entries_; }
    int Count() const { return static_cast<int>(entries_.size()); }
    int Selected() const { return selected_; }
    std::string SelectedId() const;
    std::filesystem::path DocumentPath(int index) const;
    const std::filesystem::path& Folder() const { return folder_; }

    // Every change is written at once; when a write fails the change is undone in memory (and no
    // new file is left), so the list stays as the disk has it, and the caller tells the user.
    // Sets the selection and writes the list file; false (selection unchanged) when it cannot.
    bool Select(int index);
    // Each returns 1 when the list already holds the limit, kProfileWriteFailed when a write
    // failed (nothing changed), else 0. Add and Import leave the selection where it is; the new
    // profile is the last entry.
    int Add();
    int Copy();
    // A document already checked by ReadImportDocument; baseName names the new profile.
    int Import(Json::Value document, const std::string& baseName);
    // Removes the selected profile and its document; not the last one. False when the list could
    // not be written (nothing removed).
    bool Delete();
    // The selected profile's document rewritten from the default one; false when it could not be.
    bool Reset();
    // 2 empty or white space only, 0 another profile has the name (any case), 1 renamed,
    // kProfileWriteFailed when it could not be written (the old name stays).
    int Rename(const std::string& name);

  private:
    bool NameTaken(const std::string& name, int except = -1) const;
    std::vector<std::string> Ids() const;
    int Append(const std::string& name, Json::Value document);
    bool WriteList() const;
    bool WriteDocument(const std::string& id, Json::Value document, const std::string& name) const;
    Json::Value DefaultDocument() const;
    std::vector<ProfileEntry> FindDocuments() const;
    bool CreateFirst();

    std::filesystem::path folder_;
    std::filesystem::path defaultDocument_;
    int kind_ = 0;
    std::vector<ProfileEntry> entries_;
    int selected_ = -1;
};

}  // namespace dravik
