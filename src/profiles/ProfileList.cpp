/*
 * Keeps the ordered list of a device kind's profiles in the list file and the per-profile
 * documents beside it. Every change changes entries_ and selected_ in memory, writes the list or
 * the document, and restores the old state when a write fails. Load checks the stored list; when
 * the list is missing, unusable or loses entries, Load rebuilds it from the profile files in the
 * folder. Identifiers are local-time stamps to the millisecond, and names are measured in GBK
 * bytes.
 */
#include "profiles/ProfileList.h"

#include <iconv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "platform/JsonFile.h"
#include "platform/Trace.h"
#include "profiles/JsonFields.h"
#include "profiles/ProfileFiles.h"

namespace dravik {
namespace {

using doc::Member;
using doc::TextOf;

std::string FormatId(std::chrono::system_clock::time_point t) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    // The year is printed unpadded, followed by month, day, hour, minute and second at two digits
    // each and milliseconds at three, all joined by underscores; IsProfileId accepts exactly this
    // shape.
    std::snprintf(text, sizeof text, "%d_%02d_%02d_%02d_%02d_%02d_%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(ms % 1000));
    return text;
}

bool FileExists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

// Length of the valid UTF-8 sequence at text[i], 0 when it is not one (overlong forms,
// surrogates and values above U+10FFFF are not valid).
size_t Utf8SequenceAt(const std::string& text, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char c = b(0);
    if (c < 0x80)
        return 1;
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            lo = 0xA0;
        if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            lo = 0x90;
        if (c == 0xF4)
            hi = 0x8F;
    } else
        return 0;
    if (i + n > text.size())
        return 0;
    if (b(1) < lo || b(1) > hi)
        return 0;
    for (size_t k = 2; k < n; ++k)
        if (b(k) < 0x80 || b(k) > 0xBF)
            return 0;
    return n;
}

}  // namespace

std::string NewProfileId(const std::filesystem::path& folder,
                         const std::vector<std::string>& taken) {
    auto t = std::chrono::system_clock::now();
    // The loop ends at the first stamp that is neither in taken nor on disk. Each retry moves one
    // millisecond on, so two profiles made in the same millisecond get consecutive stamps.
    for (;;) {
        std::string id = FormatId(t);
        if (std::find(taken.begin(), taken.end(), id) == taken.end() &&
            !FileExists(folder / (id + kProfileExtension)))
            return id;
        t += std::chrono::milliseconds(1);
    }
}

bool IsProfileId(const std::string& id) {
    // <year digits>_MM_DD_hh_mm_ss_mmm
    const size_t tail = 5 * 3 + 4;
    // tail covers five underscore-plus-two-digit fields (15) and the underscore plus three
    // millisecond digits (4), 19 in all, so the year part must have 1 to 9 digits. Underscores
    // must sit 0, 3, 6, 9, 12 and 15 places after the year; every other character must be a digit.
    if (id.size() <= tail || id.size() > tail + 9)
        return false;
    const size_t year = id.size() - tail;
    for (size_t i = 0; i < id.size(); ++i) {
        const bool underscore =
            i >= year && ((i - year) % 3 == 0) && i - year <= 15;  // before each field
        if (underscore ? id[i] != '_' : (id[i] < '0' || id[i] > '9'))
            return false;
    }
    return true;
}

size_t GbkByteCount(const std::string& utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    size_t count = 0;
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = Utf8SequenceAt(utf8, i);
        // ASCII counts as one byte. Each invalid byte also counts as one and is skipped singly.
        // Without a converter, every multi-byte sequence counts as one.
        if (n <= 1 || cd == reinterpret_cast<iconv_t>(-1)) {
            count += 1;
            i += n == 0 ? 1 : n;
            continue;
        }
        char in[4];
        std::copy_n(utf8.data() + i, n, in);
        char out[8];
        char* inp = in;
        char* outp = out;
        size_t inLeft = n, outLeft = sizeof out;
        // Resets the converter's state so that each character is converted on its own.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Example: a CJK character of three UTF-8 bytes that GBK holds converts to two bytes and
        // counts 2.
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1))
            count += 1;  // not in the code page: it would become '?'
        else
            count += sizeof out - outLeft;
        i += n;
    }
    if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);
    return count;
}

std::string ShownProfileName(const std::string& name) {
    std::string shown;
    shown.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        const size_t n = Utf8SequenceAt(name, i);
        // Each invalid byte becomes one three-byte replacement sequence. Valid sequences are
        // copied as they are, so valid UTF-8 comes back unchanged.
        if (n == 0) {
            shown += "\xEF\xBF\xBD";
            ++i;
        } else {
            shown.append(name, i, n);
            i += n;
        }
    }
    return shown;
}

// Checks run in this order, so an over-long name with forbidden characters reports TooLong. The
// forbidden set includes the space.
TypedNameCheck CheckTypedName(const std::string& name) {
    if (name.empty())
        return TypedNameCheck::Empty;
    if (GbkByteCount(name) > kMaxProfileNameBytes)
        return TypedNameCheck::TooLong;
    if (name.find_first_of("<>:\" /\\|?#%&*=") != std::string::npos)
        return TypedNameCheck::Forbidden;
    return TypedNameCheck::Ok;
}

// --- the list ---------------------------------------------------------------------------------

void ProfileList::SetFolders(const std::filesystem::path& userFolder,
                             const std::filesystem::path& defaultDocument, int kind) {
    folder_ = userFolder;
    defaultDocument_ = defaultDocument;
    kind_ = kind;
}

std::string ProfileList::SelectedId() const {
    if (selected_ < 0 || selected_ >= Count())
        return {};
    return entries_[selected_].id;
}

std::filesystem::path ProfileList::DocumentPath(int index) const {
    if (index < 0 || index >= Count())
        return {};
    return ProfilePath(folder_, entries_[index].id);
}

std::vector<std::string> ProfileList::Ids() const {
    std::vector<std::string> ids;
    for (const auto& e : entries_)
        ids.push_back(e.id);
    return ids;
}

// ASCII letters compare without case, and other bytes must match exactly. except skips the entry
// being renamed, so keeping one's own name is no clash.
bool ProfileList::NameTaken(const std::string& name, int except) const {
    for (int i = 0; i < Count(); ++i)
        if (i != except && SameNameIgnoringCase(entries_[i].name, name))
            return true;
    return false;
}

// A missing, broken or non-object default file yields an empty object, so a new profile still gets
// a document.
Json::Value ProfileList::DefaultDocument() const {
    Json::Value d = ReadProfileDocument(defaultDocument_);
    return d.isObject() ? d : Json::Value(Json::objectValue);
}

// The name and identifier are set on every write, so a copied or imported document never keeps its
// source's values. A non-plain id gives an empty path to the writer.
bool ProfileList::WriteDocument(const std::string& id, Json::Value document,
                                const std::string& name) const {
    if (!document.isObject())
        document = Json::Value(Json::objectValue);
    document["profilename"] = name;
    document["profileUUID"] = id;
    return platform::WriteJsonFile(ProfilePath(folder_, id), document);
}

// The folder is created first so that the list can be written into a new folder; an error here
// shows up only as a failed write. A selection of -1 is stored as 0.
bool ProfileList::WriteList() const {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    Json::Value list(Json::objectValue);
    Json::Value& entries = list["profilelist"] = Json::Value(Json::arrayValue);
    for (const auto& e : entries_) {
        Json::Value entry(Json::objectValue);
        entry["profilename"] = e.name;
        entry["profileUUID"] = e.id;
        entry["profileislink"] = doc::IntValue(0);
        entry["profilelinkmame"] = "";
        entries.append(entry);
    }
    list["profileselect"] = doc::IntValue(std::max(selected_, 0));
    return platform::WriteJsonFile(folder_ / kProfileListFile, list);
}

std::vector<ProfileEntry> ProfileList::FindDocuments() const {
    std::vector<ProfileEntry> found;
    std::error_code ec;
    // A directory error ends the scan with what was found. A file is listed only when its stem has
    // the identifier form and its content is an object. A file without a name takes its identifier
    // as its name.
    for (const auto& item : std::filesystem::directory_iterator(folder_, ec)) {
        const auto& p = item.path();
        if (p.extension() != kProfileExtension || !IsProfileId(p.stem().string()))
            continue;
        const Json::Value d = ReadProfileDocument(p);
        if (!d.isObject())
            continue;  // not a profile we could show; left where it is
        std::string name = TextOf(Member(d, "profilename"));
        found.push_back({name.empty() ? p.stem().string() : name, p.stem().string()});
    }
    // Entries are sorted by identifier text, and past kMaxProfiles only the lowest identifiers are
    // kept.
    std::sort(found.begin(), found.end(),
              [](const ProfileEntry& a, const ProfileEntry& b) { return a.id < b.id; });
    if (found.size() > static_cast<size_t>(kMaxProfiles))
        found.resize(kMaxProfiles);
    return found;
}

bool ProfileList::CreateFirst() {
    entries_ = {{"Profile1", NewProfileId(folder_)}};
    selected_ = 0;
    // The document is written before the list, and both writes run even when the first fails; the
    // result is true only when both succeed.
    const bool document = WriteDocument(entries_[0].id, DefaultDocument(), entries_[0].name);
    return WriteList() && document;
}

ProfileList::LoadResult ProfileList::Load() {
    LoadResult result;
    const auto listPath = folder_ / kProfileListFile;
    const bool present = FileExists(listPath);
    const Json::Value list = ReadProfileDocument(listPath);
    const Json::Value& stored = Member(list, "profilelist");
    entries_.clear();
    selected_ = -1;
    // The list is usable only when the file parsed as an object with an array under "profilelist".
    bool usable = list.isObject() && stored.isArray();
    if (usable) {
        for (Json::ArrayIndex i = 0; i < stored.size(); ++i) {
            ProfileEntry e{TextOf(Member(stored[i], "profilename")),
                           TextOf(Member(stored[i], "profileUUID"))};
            const bool duplicate = std::any_of(entries_.begin(), entries_.end(),
                                               [&](const ProfileEntry& x) { return x.id == e.id; });
            // An entry is dropped when its identifier lacks the stamp form, repeats an earlier
            // entry, or comes after kMaxProfiles entries are kept. Any drop sends Load down the
            // rebuild path.
            if (!IsProfileId(e.id) || duplicate || Count() >= kMaxProfiles) {
                ++result.dropped;
                continue;
            }
            entries_.push_back(e);
        }
    }
    // For a clean list the stored selection is clamped into range. Example: profileselect 7 with 3
    // entries becomes 2, and the corrected list is written back. A failed write is reported, but
    // the loaded list stays.
    if (usable && result.dropped == 0 && !entries_.empty()) {
        const int64_t stored = doc::IntegerOf(Member(list, "profileselect")).value_or(0);
        selected_ = static_cast<int>(std::clamp<int64_t>(stored, 0, Count() - 1));
        if (stored != selected_)
            result.writeFailed = !WriteList();
        return result;
    }
    // The list cannot be used as it is: keep it aside when it holds anything, then list the
    // profile documents found, or make the first profile when there are none.
    if (present && (!usable || result.dropped > 0)) {
        result.setAside = SetAsideUnreadable(listPath);
        platform::Trace("profile list unreadable or damaged: rebuilt from the profile files\n");
    }
    // Entries kept from the stored list come first in stored order, then documents found on disk
    // that are not already listed, up to kMaxProfiles.
    std::vector<ProfileEntry> kept = entries_;
    for (const auto& found : FindDocuments())
        if (std::none_of(kept.begin(), kept.end(),
                         [&](const ProfileEntry& k) { return k.id == found.id; }) &&
            static_cast<int>(kept.size()) < kMaxProfiles)
            kept.push_back(found);
    if (kept.empty()) {
        result.writeFailed = !CreateFirst();
        // The state is Created whenever nothing was set aside, and Rebuilt when an old list was
        // moved away.
        result.state = result.setAside.empty() ? LoadState::Created : LoadState::Rebuilt;
        return result;
    }
    entries_ = kept;
    // A list cut or cleaned up keeps the user's selection when that profile is still listed.
    selected_ = 0;
    if (usable) {
        // The selection is found again by identifier, because drops and added files shift
        // positions. A stored index 3 whose identifier now sits at position 1 selects 1; no match
        // leaves 0.
        const int64_t index = doc::IntegerOf(Member(list, "profileselect")).value_or(0);
        const std::string id =
            index >= 0 && index < static_cast<int64_t>(stored.size())
                ? TextOf(Member(stored[static_cast<Json::ArrayIndex>(index)], "profileUUID"))
                : std::string();
        for (size_t i = 0; i < entries_.size(); ++i)
            if (!id.empty() && entries_[i].id == id)
                selected_ = static_cast<int>(i);
    }
    result.writeFailed = !WriteList();
    result.state = LoadState::Rebuilt;
    return result;
}

// An out-of-range or unchanged index returns true without writing. A failed write puts the old
// selection back.
bool ProfileList::Select(int index) {
    if (index < 0 || index >= Count())
        return true;
    if (index == selected_)
        return true;
    const int before = selected_;
    selected_ = index;
    if (WriteList())
        return true;
    selected_ = before;
    return false;
}

int ProfileList::Append(const std::string& name, Json::Value document) {
    const std::string id = NewProfileId(folder_, Ids());
    // The document first, so that no list entry ever names a missing file.
    if (!WriteDocument(id, std::move(document), name))
        return kProfileWriteFailed;
    entries_.push_back({name, id});
    // When the list write fails, the new entry is taken out again and its document removed, so
    // disk and memory stay as before.
    if (WriteList())
        return 0;
    entries_.pop_back();
    std::error_code ec;
    std::filesystem::remove(ProfilePath(folder_, id), ec);
    return kProfileWriteFailed;
}

// Returns 1 at kMaxProfiles. Names try "Profile1", then "profile2", "profile3" and so on. The
// comparison ignores ASCII case, so an existing "profile1" also blocks the first try.
int ProfileList::Add() {
    if (Count() >= kMaxProfiles)
        return 1;
    int n = 1;
    std::string name = "Profile1";
    while (NameTaken(name))
        name = "profile" + std::to_string(++n);
    return Append(name, DefaultDocument());
}

int ProfileList::Copy() {
    if (Count() >= kMaxProfiles)
        return 1;
    // With no selection, nothing is copied and 0 is returned.
    if (selected_ < 0)
        return 0;
    // " copy" is appended until the name is free, giving "A copy", then "A copy copy". An
    // unreadable source document is replaced by the default document.
    std::string name = entries_[selected_].name + " copy";
    while (NameTaken(name))
        name += " copy";
    Json::Value source = ReadProfileDocument(DocumentPath(selected_));
    return Append(name, source.isObject() ? source : DefaultDocument());
}

int ProfileList::Import(Json::Value document, const std::string& baseName) {
    if (Count() >= kMaxProfiles)
        return 1;
    std::string name = baseName;
    // Suffixes accumulate: "X", then "X(1)", then "X(1)(2)".
    for (int k = 1; NameTaken(name); ++k)
        name += "(" + std::to_string(k) + ")";
    return Append(name, std::move(document));
}

bool ProfileList::Delete() {
    // The last remaining profile is never deleted, and that case returns true. The selection moves
    // to the previous entry, or stays 0 when the first entry goes. The file is removed only after
    // the written list no longer names it, and a failed removal is ignored.
    if (selected_ < 0 || Count() < 2)
        return true;
    const int s = selected_;
    const auto removed = DocumentPath(s);
    const std::vector<ProfileEntry> before = entries_;
    entries_.erase(entries_.begin() + s);
    selected_ = s == 0 ? 0 : s - 1;
    // The list first: a list entry never names a missing file.
    if (!WriteList()) {
        entries_ = before;
        selected_ = s;
        return false;
    }
    std::error_code ec;
    std::filesystem::remove(removed, ec);
    return true;
}

bool ProfileList::Reset() {
    if (selected_ < 0)
        return true;
    Json::Value d = DefaultDocument();
    // For the headset kind, a reset keeps the custom equaliser names and curves from the current
    // document's first "Device" element. It copies them into the default document's first element.
    if (kind_ == kHeadsetKind) {
        const Json::Value current = ReadProfileDocument(DocumentPath(selected_));
        const Json::Value& device = doc::Element(Member(current, "Device"), 0);
        Json::Value& target = doc::ArrayElement(doc::ObjectMember(d, "Device"), 0);
        for (const char* key : {"CustomEQNameInfo", "CustomEQHzValueInfo"})
            if (device.isObject() && device.isMember(key))
                doc::ObjectMember(target, key) = device[key];
    }
    return WriteDocument(entries_[selected_].id, d, entries_[selected_].name);
}

int ProfileList::Rename(const std::string& name) {
    // The checks run in order: a name of only whitespace gives 2, a name held by another entry
    // gives 0, and no selection gives 1. The name is stored as typed, without trimming.
    const auto first = name.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos)
        return 2;
    if (NameTaken(name, selected_))
        return 0;
    if (selected_ < 0)
        return 1;
    const std::string before = entries_[selected_].name;
    entries_[selected_].name = name;
    if (!WriteList()) {
        entries_[selected_].name = before;
        return kProfileWriteFailed;
    }
    // An unreadable document is replaced by the default one, so the new name still lands in a
    // document.
    Json::Value d = ReadProfileDocument(DocumentPath(selected_));
    if (!d.isObject())
        d = DefaultDocument();
    if (!WriteDocument(entries_[selected_].id, d, name)) {
        // The document keeps its old name: so does the list.
        entries_[selected_].name = before;
        WriteList();
        return kProfileWriteFailed;
    }
    return 1;
}

}  // namespace dravik
