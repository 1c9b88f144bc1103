#pragma once
// The tooltip: a small window under the pointer that shows the text of the control the pointer
// rests on. One at a time for the whole program; it never takes the focus, and any click, wheel
// turn, key or move to another control takes it away.
#include <string>

#include "ui/Geometry.h"

namespace dravik::ui {

class CPaintManagerUI;

class CTooltipWnd {
  public:
    // Shows text for owner's window near screenPoint (the pointer), replacing any tooltip shown.
    static void Show(CPaintManagerUI& owner, const std::string& text, Point screenPoint);
    // Takes the tooltip away; with an owner, only a tooltip that owner showed.
    static void Hide(const CPaintManagerUI* owner = nullptr);
    // The text shown now; empty when no tooltip shows.
    static std::string Current();
};

}  // namespace dravik::ui
