#pragma once

#include <string>
#include <utility>

namespace dravik::ui {

// Splits a control name such as "light_12" into {"light_", 12}. A name without trailing digits,
// or with more than six of them, gives {name, -1}.
std::pair<std::string, int> SplitNumberedName(const std::string& name);

}  // namespace dravik::ui
