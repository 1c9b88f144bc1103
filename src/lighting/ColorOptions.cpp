/*
 * Converts the palette window's swatches between ColorOptions and their JSON document, and moves
 * that document between the user's copy and the shipped default. FromJson lays a document over a
 * base, so anything missing or malformed keeps the base's value. ToJson writes every swatch back
 * in a form FromJson reads unchanged. LoadColorOptions falls back from the user's copy to the
 * default copy read over Defaults, then writes that result to the user's path.
 */
#include "lighting/ColorOptions.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Folders.h"
#include "platform/JsonFile.h"

namespace dravik::lighting {
namespace {

// Only a string of one to eight characters that strtoul reads to its end in base 16 is accepted,
// so the value fits in 32 bits. On any refusal out is left untouched and the caller keeps its
// earlier colour.
bool ParseHex(const Json::Value& v, uint32_t& out) {
    if (!v.isString())
        return false;
    const std::string s = v.asString();
    if (s.empty() || s.size() > 8)
        return false;
    char* end = nullptr;
    const unsigned long n = std::strtoul(s.c_str(), &end, 16);
    if (*end)
        return false;
    out = static_cast<uint32_t>(n);
    return true;
}

// Only an integral value in 0..kSwatchCount-1 replaces out; a string, a fraction or 20 leaves it
// as it was.
void ReadSelection(const Json::Value& v, int& out) {
    if (v.isIntegral() && v.asInt64() >= 0 && v.asInt64() < kSwatchCount)
        out = v.asInt();
}

}  // namespace

std::string ColorHex(uint32_t argb) {
    // Eight hex digits plus the terminator; 0x12AB becomes "000012AB".
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08X", argb);
    return buf;
}

ColorOptions ColorOptions::Defaults() {
    ColorOptions o;
    o.preset = {0xFFFF0000, 0xFFFF4000, 0xFFFF8000, 0xFFFFC000, 0xFFFFFF00, 0xFFC0FF00, 0xFF80FF00,
                0xFF00FF00, 0xFF00FF80, 0xFF00FFC0, 0xFF00FFFF, 0xFF00C0FF, 0xFF0080FF, 0xFF0000FF,
                0xFF4000FF, 0xFF8000FF, 0xFFC000FF, 0xFFFF00FF, 0xFFFF0080, 0xFFFFFFFF};
    return o;
}

ColorOptions ColorOptions::FromJson(const Json::Value& doc, const ColorOptions& base) {
    ColorOptions o = base;
    if (!doc.isObject() || !doc["coloroptioninfo"].isObject())
        return o;
    const Json::Value& info = doc["coloroptioninfo"];
    const Json::Value& preset = info["palletDialogcoloroption"];
    // Entries past the twentieth are ignored; a shorter array or a non-object entry leaves the
    // remaining presets at base's values.
    if (preset.isArray())
        for (Json::ArrayIndex i = 0; i < preset.size() && i < kSwatchCount; ++i)
            if (preset[i].isObject())
                ParseHex(preset[i]["color"], o.preset[i]);
    ReadSelection(info["palletDialogcoloroption_selectitem"], o.presetSelected);
    const Json::Value& collected = info["palletDialogcollectcoloroption"];
    if (collected.isArray())
        for (Json::ArrayIndex i = 0; i < collected.size() && i < kSwatchCount; ++i) {
            const Json::Value& e = collected[i];
            if (!e.isObject())
                continue;
            // A collected swatch counts as filled only when its UserData is the string "1" and its
            // colour parses; every unfilled swatch gets colour 0, whatever base held.
            uint32_t c = 0;
            const bool filled = e["UserData"].isString() && e["UserData"].asString() == "1";
            o.filled[i] = filled && ParseHex(e["color"], c);
            o.collected[i] = o.filled[i] ? c : 0;
        }
    ReadSelection(info["palletDialogcollectcoloroption_selectitem"], o.collectedSelected);
    return o;
}

Json::Value ColorOptions::ToJson() const {
    Json::Value info(Json::objectValue);
    Json::Value presetList(Json::arrayValue), collectedList(Json::arrayValue);
    for (int i = 0; i < kSwatchCount; ++i) {
        Json::Value p(Json::objectValue);
        p["color"] = ColorHex(preset[i]);
        presetList.append(p);
        Json::Value c(Json::objectValue);
        // Unfilled swatches are written as colour 0 with empty UserData, which FromJson reads back
        // as unfilled.
        c["color"] = ColorHex(filled[i] ? collected[i] : 0);
        c["UserData"] = filled[i] ? "1" : "";
        collectedList.append(c);
    }
    info["palletDialogcoloroption"] = presetList;
    info["palletDialogcoloroption_selectitem"] = presetSelected;
    info["palletDialogcollectcoloroption"] = collectedList;
    info["palletDialogcollectcoloroption_selectitem"] = collectedSelected;
    Json::Value doc(Json::objectValue);
    doc["coloroptioninfo"] = info;
    return doc;
}

std::filesystem::path UserColorOptionPath() {
    return platform::UserDataFolder() / kColorOptionFile;
}

std::filesystem::path DefaultColorOptionPath() {
    return platform::ProgramFolder() / "DefaultData" / kColorOptionFile;
}

ColorOptions LoadColorOptions() {
    const Json::Value user = platform::ReadJsonFile(UserColorOptionPath());
    // A user copy that is a JSON object is read over Defaults, not over the default file, so
    // members missing from it take the built-in colours.
    if (user.isObject())
        return ColorOptions::FromJson(user, ColorOptions::Defaults());
    // When the default file cannot be read either, FromJson returns Defaults unchanged, and that
    // is what gets written to the user's path.
    const ColorOptions o = ColorOptions::FromJson(platform::ReadJsonFile(DefaultColorOptionPath()),
                                                  ColorOptions::Defaults());
    SaveColorOptions(o);
    return o;
}

bool SaveColorOptions(const ColorOptions& options) {
    return platform::WriteJsonFile(UserColorOptionPath(), options.ToJson());
}

}  // namespace dravik::lighting
