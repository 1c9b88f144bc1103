/*
 * Reads a profile file the user picked, repairs it against the default document and the device's
 * limits, and copies stored documents out. ReadImportDocument refuses a file in stages (not a
 * regular file, unparsable, root not an object, names not text), and only a file past every
 * refusal is changed. FitKeyList first shapes its key list after the default document's, then
 * CorrectProfileRanges clamps device values through Clamp and counts each change. Export checks
 * IsSameFile before touching the source and copies the stored bytes unparsed.
 */
#include "profiles/ProfileTransfer.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/JsonFile.h"
#include "platform/Trace.h"
#include "profiles/JsonFields.h"

namespace dravik {
namespace {

using doc::Member;

// A key entry is usable only as an object whose "Assignment" reads as an integer; anything else is
// replaced by the default's entry at that index.
bool IsKeyEntry(const Json::Value& v) {
    return v.isObject() && doc::IntegerOf(Member(v, "Assignment")).has_value();
}

// The import's key list made as long as the default's, entry by entry.
void FitKeyList(Json::Value& document, const Json::Value& defaults) {
    const Json::Value& reference = Member(defaults, "KeyList");
    if (!reference.isArray())
        return;  // no key count known for this kind
    const Json::Value& imported = Member(document, "KeyList");
    Json::Value fitted(Json::arrayValue);
    // The result always has the default's length. With 3 default entries, an import of 5 keeps its
    // first 3 usable ones and drops the rest, and an import of 2 takes its third entry from the
    // default.
    for (Json::ArrayIndex i = 0; i < reference.size(); ++i) {
        const Json::Value& entry =
            imported.isArray() && i < imported.size() ? imported[i] : Json::Value::nullSingleton();
        if (!IsKeyEntry(entry)) {
            fitted.append(reference[i]);
            continue;
        }
        Json::Value kept = entry;
        // A kept entry without an integer "DefaultAssignment" borrows the default's one at the
        // same index, while its own "Assignment" stays.
        if (!doc::IntegerOf(Member(entry, "DefaultAssignment")))
            kept["DefaultAssignment"] = Member(reference[i], "DefaultAssignment");
        fitted.append(kept);
    }
    document["KeyList"] = fitted;
}

// Brings section[key] into lo..hi when present; true when it was changed.
bool Clamp(Json::Value& section, const char* key, int64_t lo, int64_t hi) {
    // An absent key stays absent, so a correction never adds values to a document.
    if (!section.isObject() || !section.isMember(key))
        return false;
    Json::Value& v = section[key];
    const std::optional<int64_t> n = doc::IntegerOf(v);
    // A value that is no number becomes lo. For lo 0 and hi 4, 9 becomes 4 and "x" becomes 0.
    const int64_t fixed = !n ? lo : std::clamp(*n, lo, hi);
    // An in-range number is left untouched unless it is stored as a bool; a bool is rewritten as
    // an integer and counted.
    if (n && *n == fixed && !v.isBool())
        return false;
    v = doc::IntValue(static_cast<int>(fixed));
    return true;
}

}  // namespace

int CorrectProfileRanges(Json::Value& document, const ImportLimits& limits) {
    int corrected = 0;
    // Every changed value adds one to the count, as does every DPI stage removed below.
    auto clamp = [&](Json::Value& section, const char* key, int64_t lo, int64_t hi) {
        if (Clamp(section, key, lo, hi))
            ++corrected;
    };
    // A document without a "Device" array gets no correction and reports 0.
    if (!document.isObject() || !document.isMember("Device") || !document["Device"].isArray())
        return corrected;
    Json::Value& devices = document["Device"];
    // With 12 light modes the mode indexes run 0..11; with the mode count unknown (0), any value
    // 0..255 is accepted.
    const int64_t lastMode = limits.lightModes > 0 ? limits.lightModes - 1 : 255;
    for (Json::Value& device : devices) {
        if (!device.isObject())
            continue;
        auto section = [](Json::Value& parent, const char* key) -> Json::Value* {
            // Sections that are missing or not objects are skipped, so a device holding only some
            // of them is corrected in those alone.
            return parent.isMember(key) && parent[key].isObject() ? &parent[key] : nullptr;
        };
        if (Json::Value* l = section(device, "LightInfo")) {
            Json::Value& light = *l;
            clamp(light, "SelectItem", 0, lastMode);
            clamp(light, "OldLedmode", 0, lastMode);
            clamp(light, "Light", 0, limits.maxBrightness);
            clamp(light, "Speed", 0, limits.maxSpeed);
            clamp(light, "MultiColor", 0, 1);
            for (const char* k : {"Fx", "Red", "Green", "Blue", "ZZCCLedMode", "CustomGroup"})
                clamp(light, k, 0, 255);
        }
        if (Json::Value* a = section(device, "AudioLightInfo")) {
            Json::Value& audio = *a;
            for (const char* k : {"AudioMode", "BkColorR", "BkColorG", "BkColorB", "FgColorR",
                                  "FgColorG", "FgColorB"})
                clamp(audio, k, 0, 255);
            clamp(audio, "7ColorFlags", 0, 1);
        }
        if (Json::Value* d = section(device, "DPIStages")) {
            Json::Value& dpi = *d;
            clamp(dpi, "StageActive", 0, limits.dpiStages - 1);
            if (dpi.isMember("StageDPIs") && dpi["StageDPIs"].isArray()) {
                Json::Value& stages = dpi["StageDPIs"];
                // Stages beyond the device's count are cut from the end. With 7 allowed, an array
                // of 9 loses its last two and adds 2 to the count.
                while (stages.size() > static_cast<Json::ArrayIndex>(limits.dpiStages)) {
                    Json::Value removed;
                    stages.removeIndex(stages.size() - 1, &removed);
                    ++corrected;
                }
                for (Json::Value& stage : stages) {
                    if (!stage.isObject())
                        continue;
                    clamp(stage, "StageActive", 0, 1);
                    clamp(stage, "StageXY", 0, 1);
                    for (const char* k : {"StageDPIX", "StageDPIY"}) {
                        if (!stage.isMember(k))
                            continue;
                        const std::optional<int64_t> n = doc::IntegerOf(stage[k]);
                        // DPI values are first kept to 16 bits (70000 becomes 65535, a non-number
                        // becomes 0). When dpiCode is set, they are then mapped to the sensor's
                        // code and clamped again in case the mapping leaves the range.
                        int64_t fixed = std::clamp<int64_t>(n.value_or(0), 0, 0xFFFF);
                        if (limits.dpiCode)
                            fixed = std::clamp<int64_t>(limits.dpiCode(fixed), 0, 0xFFFF);
                        // The value is rewritten and counted only when the final code differs from
                        // what was stored, or when the stored value was a bool.
                        if (!n || *n != fixed || stage[k].isBool()) {
                            stage[k] = doc::IntValue(fixed);
                            ++corrected;
                        }
                    }
                    for (const char* k : {"StageColorR", "StageColorG", "StageColorB"})
                        clamp(stage, k, 0, 255);
                }
            }
        }
    }
    return corrected;
}

ImportedProfile ReadImportDocument(const std::filesystem::path& file,
                                   const std::filesystem::path& defaultDocument,
                                   const ImportLimits& limits) {
    ImportedProfile result;
    // The base name is filled before any check, so a refused result still carries it for the
    // message.
    result.baseName = file.stem().string();
    std::error_code ec;
    // A file-system error reads as not a regular file and refuses the import as unreadable.
    if (!std::filesystem::is_regular_file(file, ec)) {
        result.refusal = ImportRefusal::Unreadable;
        return result;
    }
    Json::Value d = platform::ReadJsonFile(file, kMaxImportBytes);
    // A null value covers a failed read, a file over kMaxImportBytes and unparsable text; a file
    // whose whole content is JSON null lands here too.
    if (d.isNull()) {
        result.refusal = ImportRefusal::Unreadable;
        return result;
    }
    if (!d.isObject()) {
        result.refusal = ImportRefusal::NotObject;
        return result;
    }
    if (!Member(d, "profilename").isString() || !Member(d, "profileUUID").isString()) {
        result.refusal = ImportRefusal::NoProfileNames;
        return result;
    }
    FitKeyList(d, ReadProfileDocument(defaultDocument));
    result.corrected = CorrectProfileRanges(d, limits);
    if (result.corrected > 0)
        platform::Trace("profile import: %d values out of range corrected: %s\n", result.corrected,
                        file.string().c_str());
    // The document is moved in only on success, so every refused result holds a null document.
    result.document = std::move(d);
    return result;
}

bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    // Any error that equivalent reports counts as not the same file.
    if (std::filesystem::equivalent(a, b, ec))
        return true;
    // Normalised paths still match when the target does not exist yet. A failed normalisation
    // yields an empty path, and the emptiness test stops two failures from matching each other.
    const auto na = std::filesystem::weakly_canonical(a, ec);
    const auto nb = std::filesystem::weakly_canonical(b, ec);
    return !na.empty() && na == nb;
}

std::filesystem::path WithExportExtension(const std::filesystem::path& target) {
    // An empty path, or a name that already has an extension, comes back unchanged: "report"
    // becomes "report.json", and "report.txt" stays.
    if (target.empty() || target.has_extension())
        return target;
    std::filesystem::path p = target;
    p += kProfileExportExtension;
    return p;
}

ExportResult ExportProfileDocument(const std::filesystem::path& source,
                                   const std::filesystem::path& target) {
    // The same-file test comes first, so writing onto the source is refused before the source is
    // even opened.
    if (IsSameFile(source, target))
        return ExportResult::SameFile;
    std::error_code ec;
    if (!std::filesystem::exists(source, ec))
        return ExportResult::SourceMissing;
    // The bytes are copied as stored, never parsed; a source that is unreadable or larger than
    // kMaxImportBytes fails the export.
    const std::optional<std::string> bytes = platform::ReadUserFile(source, kMaxImportBytes);
    if (!bytes)
        return ExportResult::Failed;
    return platform::WriteFileAtomically(target, *bytes) ? ExportResult::Written
                                                         : ExportResult::Failed;
}

}  // namespace dravik
