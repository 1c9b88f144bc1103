#pragma once
// Custom background images: a file the user picks is checked (a regular file, at most 16 MiB, a
// PNG of at most 8192 x 8192 pixels) and decoded before anything changes; the program then
// draws its own re-encoded copy kept in the per-user skin folder, so the chosen path never
// reaches an image string and a later change of the file cannot reach the window.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace dravik {

inline constexpr std::size_t kMaxCustomImageBytes = 16 * 1024 * 1024;
inline constexpr int kMaxCustomImageSide = 8192;

struct CustomImage {
    bool ok = false;
    // Language key of the reason when not ok: "skin_custom_not_file", "skin_custom_too_big",
    // "skin_custom_bad_image".
    std::string errorKey;
    std::filesystem::path copy;  // the program's own copy when ok
};

// Checks and decodes file; on success writes the copy into folder (named after its content).
CustomImage PrepareCustomImage(const std::filesystem::path& file,
                               const std::filesystem::path& folder);

// An image string naming path as a file: the plain path when it holds no '=', else quoted with a
// quote character it does not hold; nullopt when neither works.
std::optional<std::string> ImageStringForPath(const std::string& path);

}  // namespace dravik
