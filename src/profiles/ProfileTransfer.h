#pragma once
// Importing a profile document from a file the user chose, and exporting one. An import is read
// whole into memory and checked before anything is written, so a refused file changes nothing;
// an export copies the stored document through a temporary file and never onto its own source.
#include <json/value.h>

#include <cstdint>
#include <filesystem>
#include <functional>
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
    int corrected = 0;     // values brought into range (the user is told)
};

// The ranges an imported profile's values must keep, from the device it is imported for.
struct ImportLimits {
    int lightModes = 0;     // light mode indexes below this (the device's mode list); 0: unknown
    int maxBrightness = 4;  // the editor's brightness and speed sliders
    int maxSpeed = 4;
    int dpiStages = 7;  // DPI stages of a mouse
    // The stored DPI code (StageDPIX/StageDPIY) the sensor takes nearest to a stored value
    // (already within 0..65535); none: any 16-bit value.
    std::function<int64_t(int64_t)> dpiCode;
};

// Reads and checks an import file. The key list is fitted to the default document's key count:
// missing or malformed entries are taken from the default, surplus ones are cut. Every value the
// program sends (light mode, brightness, speed, colours, flags, DPI stages) is brought into its
// range (a value that is no number becomes the range's low end) and counted in `corrected`.
ImportedProfile ReadImportDocument(const std::filesystem::path& file,
                                   const std::filesystem::path& defaultDocument,
                                   const ImportLimits& limits = {});
// The range check alone, on a whole profile document; returns how many values it corrected.
int CorrectProfileRanges(Json::Value& document, const ImportLimits& limits);

enum class ExportResult { Written, SameFile, SourceMissing, Failed };

// Copies the stored document at source to target (temporary file, then rename).
ExportResult ExportProfileDocument(const std::filesystem::path& source,
                                   const std::filesystem::path& target);
// The path with ".json" added when its file name has no extension.
std::filesystem::path WithExportExtension(const std::filesystem::path& target);
// True when both paths name the same file (or would, once created).
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace dravik
