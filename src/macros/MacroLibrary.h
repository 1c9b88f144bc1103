#pragma once
// A device page's macro library: the ordered list of macros (name and identifier) kept in
// "macro.config" (or the name list "kelvo_macro.config"), and the operations that change it
// together with the macro files. The position of a macro in the list is its macro number.
// Free of any UI: the macro editor keeps the selection and binds the list to its control.
#include <json/value.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "macros/MacroFiles.h"

namespace dravik {

inline constexpr size_t kMaxMacrosPerLibrary = 50;
inline constexpr size_t kMaxSavedMacroEvents = 58;

class CMacroLibrary {
  public:
    struct Entry {
        std::string name;
        std::string guid;   // may be anything a file held; only identifiers name files
        Json::Value extra;  // other members of the entry, kept as they were
    };
    enum class RenameResult { Done, NoSelection, Empty, Duplicate, WriteFailed };
    enum class ImportResult { Done, Full, Unreadable, CopyFailed };

    explicit CMacroLibrary(std::filesystem::path folder, std::string fileName = kMacroLibraryFile);

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path LibraryPath() const { return folder_ / fileName_; }

    // Reads the library. An absent file is an empty library; an unreadable one also lists no
    // macros, but it stays on disk untouched until the first change moves it aside.
    DocumentState Load();
    DocumentState State() const { return state_; }
    // Where the first change after an unreadable read moved the old file (empty when none):
    // the editor tells the user about it.
    const std::filesystem::path& SetAsidePath() const { return setAside_; }

    const std::vector<Entry>& Entries() const { return entries_; }
    size_t Count() const { return entries_.size(); }
    std::vector<std::string> Names() const;
    // Index of a name compared without regard to (ASCII) case.
    std::optional<size_t> FindName(const std::string& name) const;

    // Appends "macro_<n>" with the smallest free n and a new identifier; no macro file yet.
    // The new index, or nothing when the library is full or could not be written.
    std::optional<size_t> Add();
    // Adds the file as a new macro named after its base name ("abc", "abc(2)", "abc(2)(3)" …)
    // and copies it byte for byte to the new macro's file. The file is checked first (size,
    // object, valid events); a file that is not a macro adds nothing.
    ImportResult Import(const std::filesystem::path& source, size_t* index = nullptr);
    // Copies the macro's file byte for byte to target; false when there is none to copy.
    bool Export(size_t index, const std::filesystem::path& target) const;
    RenameResult Rename(size_t index, const std::string& newName);
    // Deletes the macro file and the entry; macro numbers above index shift down by one.
    bool Delete(size_t index);

    // The macro's events; Absent when it was never saved or has no usable identifier.
    MacroFileRead LoadMacro(size_t index) const;
    // The macro's events as the device takes them (see ReadMacroFileForDevice).
    MacroDeviceRead LoadMacroForDevice(size_t index) const;
    // 0 saved; n > 0 when there are 58 + n events (nothing written); -1 no such macro or no
    // usable identifier; -2 the file could not be written.
    int SaveMacro(size_t index, const std::vector<MacroEvent>& events);

  private:
    bool Commit();
    bool IdentifierTaken(const std::string& id) const;
    std::optional<size_t> Append(const std::string& name);

    std::filesystem::path folder_;
    std::string fileName_;
    DocumentState state_ = DocumentState::Absent;
    std::vector<Entry> entries_;
    std::filesystem::path setAside_;
};

// "macro.config" names (in library order) as the key-assignment pages show them; empty when
// the library is absent or unreadable.
std::vector<std::string> ReadMacroNames(const std::filesystem::path& folder,
                                        const std::string& fileName = kMacroLibraryFile);

}  // namespace dravik
