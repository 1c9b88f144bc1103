/*
 * Reads and writes one device's slot files, whose paths join the user or factory folder with
 * ShootFileName(slot). Every read goes through ReadSmallFile with kMaxShootFileBytes. EnsureSlots,
 * Reset and Import all go through CopyPattern, which parses the whole source as a pattern before
 * writing anything. Export copies the stored bytes without parsing them, and WriteBullet edits a
 * bullet in the parsed document.
 */
#include "recoil/ShootFiles.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/JsonFile.h"
#include "platform/Trace.h"
#include "profiles/ProfileTransfer.h"

namespace dravik::recoil {

// On failure bytes is left untouched and false is returned.
bool ReadSmallFile(const std::filesystem::path& path, std::size_t limit, std::string& bytes) {
    // A FIFO or a device is refused without blocking.
    std::optional<std::string> read = platform::ReadUserFile(path, limit);
    if (!read)
        return false;
    bytes = std::move(*read);
    return true;
}

std::filesystem::path CShootFiles::UserFile(int slot) const {
    return user_ / ShootFileName(slot);
}

std::filesystem::path CShootFiles::FactoryFile(int slot) const {
    return defaults_ / ShootFileName(slot);
}

PatternRead CShootFiles::Read(int slot) const {
    std::string bytes;
    // A missing, oversized or unreadable file gives a default PatternRead.
    if (!ReadSmallFile(UserFile(slot), kMaxShootFileBytes, bytes))
        return {};
    return ReadPatternText(bytes);
}

std::vector<int> CShootFiles::EnsureSlots() const {
    std::vector<int> restored;
    for (int slot = 0; slot < kShootSlotCount; ++slot) {
        // Slots that already read as patterns are skipped, so repeated builds with good files
        // change nothing.
        if (Read(slot).Ok())
            continue;
        std::error_code ec;
        const std::filesystem::path file = UserFile(slot);
        if (std::filesystem::exists(file, ec)) {
            std::filesystem::path aside = file;
            aside += ".broken";
            // A rename error stays in ec and the factory copy is still tried.
            std::filesystem::rename(file, aside, ec);
            platform::Trace("recoil pattern %d is not a pattern, kept as %s\n", slot,
                            aside.string().c_str());
        }
        // Only slots copied successfully are reported; a missing or broken factory file leaves the
        // slot as it was.
        if (CopyPattern(FactoryFile(slot), slot) == ShootFileResult::Done)
            restored.push_back(slot);
    }
    return restored;
}

bool CShootFiles::WriteBullet(int slot, int bullet, const ShootBullet& value) const {
    if (slot < 0 || slot >= kShootSlotCount || bullet < 0 || bullet >= kShootBulletCount)
        return false;
    PatternRead pattern = Read(slot);
    // A missing or broken file is replaced by the neutral pattern with just this bullet set, so
    // the other bullets of a broken file are not kept.
    Json::Value document = pattern.Ok() ? std::move(pattern.document) : NeutralPatternDocument();
    SetBullet(document, bullet, value);
    return platform::WriteJsonFile(UserFile(slot), document);
}

ShootFileResult CShootFiles::CopyPattern(const std::filesystem::path& from, int slot) const {
    std::string bytes;
    // The source is read whole and parsed before anything is written.
    if (!ReadSmallFile(from, kMaxShootFileBytes, bytes) || !ReadPatternText(bytes).Ok())
        return ShootFileResult::Refused;
    // Copying a pattern onto its own file counts as done without writing.
    if (IsSameFile(from, UserFile(slot)))
        return ShootFileResult::Done;
    return platform::WriteFileAtomically(UserFile(slot), bytes) ? ShootFileResult::Done
                                                                : ShootFileResult::WriteFailed;
}

ShootFileResult CShootFiles::Reset(int slot) const {
    if (slot < 0 || slot >= kShootSlotCount)
        return ShootFileResult::Refused;
    return CopyPattern(FactoryFile(slot), slot);
}

ShootFileResult CShootFiles::Import(int slot, const std::filesystem::path& file) const {
    if (slot < 0 || slot >= kShootSlotCount)
        return ShootFileResult::Refused;
    return CopyPattern(file, slot);
}

ShootFileResult CShootFiles::Export(int slot, const std::filesystem::path& target) const {
    const std::filesystem::path source = UserFile(slot);
    // SameFile is decided before the source is read, so it is reported even when the source is
    // missing.
    if (IsSameFile(source, target))
        return ShootFileResult::SameFile;
    std::string bytes;
    if (!ReadSmallFile(source, kMaxShootFileBytes, bytes))
        return ShootFileResult::NoSource;
    return platform::WriteFileAtomically(target, bytes) ? ShootFileResult::Done
                                                        : ShootFileResult::WriteFailed;
}

std::optional<std::vector<std::vector<MacroEvent>>> CShootFiles::SlotEvents() const {
    std::vector<std::vector<MacroEvent>> slots;
    for (int slot = 0; slot < kShootSlotCount; ++slot) {
        PatternRead pattern = Read(slot);
        std::error_code ec;
        // A missing file gives an empty slot, and an exists error counts as missing; a file that
        // exists but does not parse stops the whole send.
        if (!pattern.Ok() && std::filesystem::exists(UserFile(slot), ec)) {
            platform::Trace("recoil pattern %d is not a pattern and is not sent\n", slot);
            return std::nullopt;
        }
        slots.push_back(std::move(pattern.events));
    }
    return slots;
}

}  // namespace dravik::recoil
