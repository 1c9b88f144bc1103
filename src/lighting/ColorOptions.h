#pragma once
// The palette window's swatches as stored in "color_option_info.config": twenty preset colours
// with the selected preset, twenty collected colours (each filled or not) with the selected
// collected one. Colours are written as eight upper-case hex digits of ARGB, alpha first.
#include <array>
#include <cstdint>
#include <filesystem>

#include <json/value.h>

namespace dravik::lighting {

inline constexpr int kSwatchCount = 20;
inline constexpr const char* kColorOptionFile = "color_option_info.config";

struct ColorOptions {
    std::array<uint32_t, kSwatchCount> preset{};
    int presetSelected = 0;
    std::array<uint32_t, kSwatchCount> collected{};
    std::array<bool, kSwatchCount> filled{};
    int collectedSelected = 0;

    // The colours the program ships with, when even the default file is missing.
    static ColorOptions Defaults();
    // Reads a document over `base`: members of the wrong type keep base's values, a selected
    // index outside 0..19 is ignored.
    static ColorOptions FromJson(const Json::Value& doc, const ColorOptions& base);
    Json::Value ToJson() const;
};

// The user's copy (in the program's per-user folder) and the shipped default.
std::filesystem::path UserColorOptionPath();
std::filesystem::path DefaultColorOptionPath();
// Reads the user's copy; when it cannot be read, the default copy is read and written to the
// user's path.
ColorOptions LoadColorOptions();
// Writes the whole document to the user's path (atomically); false when it could not.
bool SaveColorOptions(const ColorOptions& options);

std::string ColorHex(uint32_t argb);

}  // namespace dravik::lighting
