#pragma once
// What the desktop knows the program by: one id for the desktop entry, the window class (X11
// WM_CLASS), the Wayland app id and the entry's StartupWMClass, so that a desktop matches our
// windows to the launcher; and the application icon the windows carry.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace dravik::ui {

inline constexpr const char* kAppId = "dev.dravik.Dravik";

// The application icon: the one laid beside the program (run in place), else the installed one
// in the icon theme (share/icons beside share/dravik). Empty when neither exists.
std::filesystem::path AppIconFile();

// The icon drawn at size x size pixels, row by row, each pixel ARGB, not premultiplied (what
// _NET_WM_ICON and SDL's window icon take). Empty when there is no icon file or it cannot be
// drawn.
std::vector<uint32_t> AppIconPixels(int size);

}  // namespace dravik::ui
