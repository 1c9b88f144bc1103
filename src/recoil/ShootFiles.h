#pragma once
// The four pattern files of a device's user folder ("ShootData_<g>.Shoot") and their factory
// copies in DefaultData. Every file that comes in — a factory copy, an import — is read whole and
// checked before anything is written, and written through a temporary file, so a refused or
// failed operation leaves the user's pattern as it was.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "recoil/ShootPattern.h"

namespace dravik::recoil {

enum class ShootFileResult {
    Done,
    Refused,     // the chosen or factory file is not a pattern; nothing changed
    SameFile,    // export onto the pattern's own file
    NoSource,    // the pattern file to export does not exist
    WriteFailed  // the target could not be written (it is unchanged)
};

class CShootFiles {
  public:
    CShootFiles() = default;
    CShootFiles(std::filesystem::path userFolder, std::filesystem::path defaultFolder)
        : user_(std::move(userFolder)), defaults_(std::move(defaultFolder)) {}

    std::filesystem::path UserFile(int slot) const;
    std::filesystem::path FactoryFile(int slot) const;

    // Gives every slot whose user file is missing or not a pattern its factory copy. A file that
    // exists but is not a pattern is kept beside as "<name>.broken". Returns the slots restored.
    std::vector<int> EnsureSlots() const;
    // The slot's pattern; not Ok when the file is missing or not a pattern.
    PatternRead Read(int slot) const;
    // Stores one bullet. A slot without a pattern starts from the neutral pattern.
    bool WriteBullet(int slot, int bullet, const ShootBullet& value) const;
    // Copies the factory pattern over the slot's file.
    ShootFileResult Reset(int slot) const;
    // Copies a chosen file over the slot's file when it is a pattern.
    ShootFileResult Import(int slot, const std::filesystem::path& file) const;
    // Copies the slot's file to target (never onto itself).
    ShootFileResult Export(int slot, const std::filesystem::path& target) const;
    // The events of the four slots in slot order; a slot without a file has none. Nothing when
    // a slot's file is there but is not a pattern (sending it as empty would wipe the gun).
    std::optional<std::vector<std::vector<MacroEvent>>> SlotEvents() const;

  private:
    ShootFileResult CopyPattern(const std::filesystem::path& from, int slot) const;

    std::filesystem::path user_;
    std::filesystem::path defaults_;
};

// Reads a whole file when it is no larger than limit; false otherwise.
bool ReadSmallFile(const std::filesystem::path& path, std::size_t limit, std::string& bytes);

}  // namespace dravik::recoil
