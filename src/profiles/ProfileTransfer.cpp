#include "profiles/ProfileTransfer.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/JsonFile.h"
#include "profiles/JsonFields.h"

namespace dravik {
namespace {

using doc::Member;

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
    for (Json::ArrayIndex i = 0; i < reference.size(); ++i) {
        const Json::Value& entry =
            imported.isArray() && i < imported.size() ? imported[i] : Json::Value::nullSingleton();
        if (!IsKeyEntry(entry)) {
            fitted.append(reference[i]);
            continue;
        }
        Json::Value kept = entry;
        if (!doc::IntegerOf(Member(entry, "DefaultAssignment")))
            kept["DefaultAssignment"] = Member(reference[i], "DefaultAssignment");
        fitted.append(kept);
    }
    document["KeyList"] = fitted;
}

}  // namespace

ImportedProfile ReadImportDocument(const std::filesystem::path& file,
                                   const std::filesystem::path& defaultDocument) {
    ImportedProfile result;
    result.baseName = file.stem().string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        result.refusal = ImportRefusal::Unreadable;
        return result;
    }
    Json::Value d = platform::ReadJsonFile(file, kMaxImportBytes);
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
    result.document = std::move(d);
    return result;
}

bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec))
        return true;
    const auto na = std::filesystem::weakly_canonical(a, ec);
    const auto nb = std::filesystem::weakly_canonical(b, ec);
    return !na.empty() && na == nb;
}

std::filesystem::path WithExportExtension(const std::filesystem::path& target) {
    if (target.empty() || target.has_extension())
        return target;
    std::filesystem::path p = target;
    p += kProfileExportExtension;
    return p;
}

ExportResult ExportProfileDocument(const std::filesystem::path& source,
                                   const std::filesystem::path& target) {
    if (IsSameFile(source, target))
        return ExportResult::SameFile;
    std::error_code ec;
    if (!std::filesystem::exists(source, ec))
        return ExportResult::SourceMissing;
    const std::optional<std::string> bytes = platform::ReadUserFile(source, kMaxImportBytes);
    if (!bytes)
        return ExportResult::Failed;
    return platform::WriteFileAtomically(target, *bytes) ? ExportResult::Written
                                                         : ExportResult::Failed;
}

}  // namespace dravik
