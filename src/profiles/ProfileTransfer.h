#pragma once
// Importing a profile document from a file the user chose, and exporting one. An import is read
// whole into memory and checked before anything is written, so a refused file changes nothing;
// an export copies the stored document through a temporary file and never onto its own source.
#include <json/value.h>

#include <filesystem>
#include <string>

#include "profiles/ProfileFiles.h"

namespace dravik {

inline constexpr std::size_t kMaxImportBytes = kMaxProfileDocumentBytes;
inline constexpr const char* kProfileExportExtension = ".json";

enum class ImportRefusal {
    None,
    Unreadable,      // missing, too large or not JSON
    NotObject,       // the root is not an object
    NoProfileNames,  // "profilename" or "profileUUID" missing or not text
};

struct ImportedProfile {
    ImportRefusal refusal = ImportRefusal::None;
    Json::Value document;  // ready to store (key list fitted) when refusal is None
    std::string baseName;  // the file name without folder and extension
};

// Reads and checks an import file. The key list is fitted to the default document's key count:
// missing or malformed entries are taken from the default, surplus ones are cut.
ImportedProfile ReadImportDocument(const std::filesystem::path& file,
                                   const std::filesystem::path& defaultDocument);

enum class ExportResult { Written, SameFile, SourceMissing, Failed };

// Copies the stored document at source to target (temporary file, then rename).
ExportResult ExportProfileDocument(const std::filesystem::path& source,
                                   const std::filesystem::path& target);
// The path with ".json" added when its file name has no extension.
std::filesystem::path WithExportExtension(const std::filesystem::path& target);
// True when both paths name the same file (or would, once created).
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace dravik
