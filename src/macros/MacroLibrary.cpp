/*
 * Keeps the ordered list of library macros (name, identifier and any other members of each entry),
 * mirrored from the library document in the user folder, and manages each macro's event file. Load
 * fills the list from disk. Each change (Append, Rename, Delete, Import) edits the list in memory,
 * then Commit rewrites the document starting from its current disk copy. A change whose write
 * fails is rolled back. An entry's position is its library macro number, and its identifier names
 * its file through MacroFilePath.
 */
#include "macros/MacroLibrary.h"

#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/Folders.h"
#include "platform/JsonFile.h"
#include "platform/Trace.h"
#include "profiles/ProfileFiles.h"

namespace dravik {

namespace {

// Compares byte by byte with std::tolower, so case is ignored only for single-byte letters.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Strips leading and trailing whitespace; text that is all blanks gives an empty string.
std::string Trimmed(const std::string& s) {
    const char* blanks = " \t\r\n\v\f";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// The whole file, or nothing when it is missing, unreadable or larger than maxBytes.
// A user's file, refused without blocking when it is a FIFO or a device.
std::optional<std::string> ReadBytes(const std::filesystem::path& path, size_t maxBytes) {
    return platform::ReadUserFile(path, maxBytes);
}

// The library document, or null when the file is missing, too large, broken or not shaped
// like a library (an object whose "MacroInfo", when present, is an array of objects).
Json::Value ReadLibraryDocument(const std::filesystem::path& path) {
    Json::Value doc = platform::ReadJsonFile(path, kMaxMacroLibraryBytes);
    // Rejecting non-string names and identifiers here lets Load call asString on them; a null
    // member reads as empty text.
    if (!doc.isObject())
        return Json::Value();
    const Json::Value& info = doc["MacroInfo"];
    if (info.isNull())
        return doc;
    if (!info.isArray())
        return Json::Value();
    for (const Json::Value& e : info)
        if (!e.isObject() || (!e["MacroName"].isNull() && !e["MacroName"].isString()) ||
            (!e["Guid"].isNull() && !e["Guid"].isString()))
            return Json::Value();
    return doc;
}

}  // namespace

CMacroLibrary::CMacroLibrary(std::filesystem::path folder, std::string fileName)
    : folder_(std::move(folder)), fileName_(std::move(fileName)) {}

DocumentState CMacroLibrary::Load() {
    // Cleared first, so an absent or unreadable library leaves an empty list.
    entries_.clear();
    std::error_code ec;
    // symlink_status counts a dangling link as present, so that case is reported Unreadable rather
    // than Absent.
    if (!std::filesystem::exists(std::filesystem::symlink_status(LibraryPath(), ec))) {
        state_ = DocumentState::Absent;
        return state_;
    }
    const Json::Value doc = ReadLibraryDocument(LibraryPath());
    if (doc.isNull()) {
        state_ = DocumentState::Unreadable;
        platform::Trace("macro library unreadable: %s\n", LibraryPath().string().c_str());
        return state_;
    }
    for (const Json::Value& e : doc["MacroInfo"]) {
        // extra keeps the whole entry minus its name and identifier, so members unknown here go
        // back out on Commit.
        Entry entry{e["MacroName"].asString(), e["Guid"].asString(), e};
        entry.extra.removeMember("MacroName");
        entry.extra.removeMember("Guid");
        entries_.push_back(std::move(entry));
    }
    state_ = DocumentState::Read;
    return state_;
}

std::vector<std::string> CMacroLibrary::Names() const {
    std::vector<std::string> out;
    for (const Entry& e : entries_)
        out.push_back(e.name);
    return out;
}

// Returns the first match with case ignored; names are compared as stored, without trimming.
std::optional<size_t> CMacroLibrary::FindName(const std::string& name) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (SameNameIgnoringCase(entries_[i].name, name))
            return i;
    return std::nullopt;
}

bool CMacroLibrary::IdentifierTaken(const std::string& id) const {
    for (const Entry& e : entries_)
        if (e.guid == id)
            return true;
    std::error_code ec;
    // An identifier also counts as taken when a file already uses it, even if the library does not
    // list that file.
    return std::filesystem::exists(MacroFilePath(folder_, id), ec);
}

bool CMacroLibrary::Commit() {
    // Every change starts from the document on disk, so members written by others survive;
    // a document that cannot be read is moved aside first, never written over.
    Json::Value doc(Json::objectValue);
    std::error_code ec;
    // A missing document starts from an empty object. An existing one is reread so that its other
    // top-level members survive.
    if (std::filesystem::exists(std::filesystem::symlink_status(LibraryPath(), ec))) {
        const Json::Value onDisk = ReadLibraryDocument(LibraryPath());
        if (onDisk.isNull()) {
            // If the unreadable copy cannot be moved aside, the commit fails and nothing is
            // written.
            const std::filesystem::path aside = SetAsideUnreadable(LibraryPath());
            if (aside.empty())
                return false;
            setAside_ = aside;
        } else {
            doc = onDisk;
        }
    }
    Json::Value info(Json::arrayValue);
    for (const Entry& e : entries_) {
        // Each entry's extra members are copied first; name and identifier then overwrite whatever
        // those keys held.
        Json::Value v = e.extra.isObject() ? e.extra : Json::Value(Json::objectValue);
        v["MacroName"] = e.name;
        v["Guid"] = e.guid;
        info.append(v);
    }
    doc["MacroInfo"] = info;
    // state_ becomes Read only after the write succeeds.
    if (!platform::EnsureFolder(folder_) || !platform::WriteJsonFile(LibraryPath(), doc))
        return false;
    state_ = DocumentState::Read;
    return true;
}

std::optional<size_t> CMacroLibrary::Append(const std::string& name) {
    // The limit is checked before an identifier is made, so a full library changes nothing.
    if (entries_.size() >= kMaxMacrosPerLibrary)
        return std::nullopt;
    const std::string guid =
        NewMacroIdentifier([this](const std::string& id) { return IdentifierTaken(id); });
    entries_.push_back(Entry{name, guid, Json::Value(Json::objectValue)});
    if (!Commit()) {
        // Rolled back so the list stays equal to what is on disk.
        entries_.pop_back();
        return std::nullopt;
    }
    return entries_.size() - 1;
}

std::optional<size_t> CMacroLibrary::Add() {
    if (entries_.size() >= kMaxMacrosPerLibrary)
        return std::nullopt;
    // There are fewer entries than Count()+1, so some name from macro_1 to macro_(Count()+1) is
    // free and the loop ends.
    for (int n = 1;; ++n) {
        const std::string name = "macro_" + std::to_string(n);
        if (!FindName(name))
            return Append(name);
    }
}

CMacroLibrary::ImportResult CMacroLibrary::Import(const std::filesystem::path& source,
                                                  size_t* index) {
    if (entries_.size() >= kMaxMacrosPerLibrary)
        return ImportResult::Full;
    // Capped at the macro-file size, so a larger file is refused without being parsed.
    const std::optional<std::string> bytes = ReadBytes(source, kMaxMacroFileBytes);
    if (!bytes)
        return ImportResult::Unreadable;
    // A macro file has events: a document without them (a profile, say) is no macro. What is
    // stored is written anew from the events read, every character escaped, never the raw bytes.
    const Json::Value document = platform::ParseJsonText(*bytes);
    const std::optional<std::vector<MacroEvent>> events = MacroEventsFromDocument(document);
    // An empty event list, or an Events member that is not an array (an absent one reads as
    // empty), is no macro.
    if (!events || events->empty() || !document["Events"].isArray())
        return ImportResult::Unreadable;
    std::string name = source.stem().string();
    // Starting from the file's stem, a "(k)" suffix is added, with k counting up from 2, until no
    // entry has the name (case ignored).
    for (int k = 1; FindName(name);) {
        ++k;
        name += "(" + std::to_string(k) + ")";
    }
    const std::optional<size_t> added = Append(name);
    if (!added)
        return ImportResult::CopyFailed;
    const Entry& entry = entries_[*added];
    // Append has already committed the entry, so if the event file cannot be written the entry is
    // removed and the library committed again.
    if (!WriteMacroFile(MacroFilePath(folder_, entry.guid), entry.name, entry.guid, *events)) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*added));
        Commit();
        return ImportResult::CopyFailed;
    }
    if (index)
        *index = *added;
    return ImportResult::Done;
}

bool CMacroLibrary::Export(size_t index, const std::filesystem::path& target) const {
    if (index >= entries_.size())
        return false;
    const std::filesystem::path file = MacroFilePath(folder_, entries_[index].guid);
    if (file.empty())
        return false;
    const std::optional<std::string> bytes = ReadBytes(file, kMaxMacroFileBytes);
    // Copies the stored file's bytes unchanged, capped at the macro-file size, and writes them
    // atomically to the target.
    return bytes && platform::WriteFileAtomically(target, *bytes);
}

CMacroLibrary::RenameResult CMacroLibrary::Rename(size_t index, const std::string& newName) {
    if (index >= entries_.size())
        return RenameResult::NoSelection;
    // The trimmed name is stored, so a name made only of blanks counts as empty.
    const std::string name = Trimmed(newName);
    if (name.empty())
        return RenameResult::Empty;
    if (FindName(name))
        return RenameResult::Duplicate;
    const std::string old = entries_[index].name;
    entries_[index].name = name;
    if (!Commit()) {
        entries_[index].name = old;
        return RenameResult::WriteFailed;
    }
    return RenameResult::Done;
}

bool CMacroLibrary::Delete(size_t index) {
    if (index >= entries_.size())
        return false;
    const Entry removed = entries_[index];
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    if (!Commit()) {
        // Put back at the same position so that macro numbers held elsewhere stay valid.
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), removed);
        return false;
    }
    // The file goes only once the library no longer names it.
    const std::filesystem::path file = MacroFilePath(folder_, removed.guid);
    std::error_code ec;
    if (!file.empty())
        std::filesystem::remove(file, ec);
    return true;
}

MacroFileRead CMacroLibrary::LoadMacro(size_t index) const {
    if (index >= entries_.size())
        return {};
    return ReadMacroFile(MacroFilePath(folder_, entries_[index].guid));
}

MacroDeviceRead CMacroLibrary::LoadMacroForDevice(size_t index) const {
    if (index >= entries_.size())
        return {};
    return ReadMacroFileForDevice(MacroFilePath(folder_, entries_[index].guid));
}

int CMacroLibrary::SaveMacro(size_t index, const std::vector<MacroEvent>& events) {
    // An over-long macro returns how many events to drop, before the index is checked. -1 means no
    // such entry or no valid identifier, -2 a failed write, and 0 success.
    if (events.size() > kMaxSavedMacroEvents)
        return static_cast<int>(events.size() - kMaxSavedMacroEvents);
    if (index >= entries_.size())
        return -1;
    const std::filesystem::path file = MacroFilePath(folder_, entries_[index].guid);
    if (file.empty())
        return -1;
    return WriteMacroFile(file, entries_[index].name, entries_[index].guid, events) ? 0 : -2;
}

std::vector<std::string> ReadMacroNames(const std::filesystem::path& folder,
                                        const std::string& fileName) {
    // A throwaway library whose Load result is ignored; an absent or unreadable document yields no
    // names.
    CMacroLibrary library(folder, fileName);
    library.Load();
    return library.Names();
}

}  // namespace dravik
