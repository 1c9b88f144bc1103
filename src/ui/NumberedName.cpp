/*
 * Splits trailing decimal digits off a name, keeping the prefix and the number.
 */
#include "ui/NumberedName.h"

#include <cctype>

namespace dravik::ui {

std::pair<std::string, int> SplitNumberedName(const std::string& name) {
    size_t start = name.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1])))
        --start;
    // Six digits at most keep stoi within int; "a007" gives {"a", 7}, an all-digit "12" gives {"",
    // 12}.
    if (start == name.size() || name.size() - start > 6)
        return {name, -1};
    return {name.substr(0, start), std::stoi(name.substr(start))};
}

}  // namespace dravik::ui
