#pragma once
// A review of how a window looks: paints its tree as a screenshot does and reports every text
// that has characters no font can show or that does not fit the rectangle it is drawn in, every
// image that could not be loaded, and every control a user works with (buttons, options, edits,
// sliders, combos, lists) that has no room or that the window cuts where no scrolling reaches.
// The review script runs it beside each screenshot.
#include <string>
#include <vector>

namespace dravik::ui {

class CPaintManagerUI;

// One line per finding, naming the text or the image; empty when the window looks whole.
std::vector<std::string> ReviewLook(CPaintManagerUI& manager);

}  // namespace dravik::ui
