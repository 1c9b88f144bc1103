/*
 * Walks every control under root and gives each option with a group the suffix "#" plus root's
 * address in decimal, so equal group names under two roots become distinct.
 */
#include "ui/OptionGroups.h"

#include <cstdint>
#include <string>

#include "ui/BasicControls.h"
#include "ui/Container.h"

namespace dravik::ui {

void ScopeOptionGroups(CContainerUI& root) {
    const std::string suffix = "#" + std::to_string(reinterpret_cast<uintptr_t>(&root));
    root.FindFirst([&](CControlUI* c) {
        auto* o = static_cast<COptionUI*>(c->GetInterface("Option"));
        const std::string& g = o ? o->GetGroup() : std::string();
        // A group that already has a '#' is left alone, so a second call changes nothing.
        if (!g.empty() && g.find('#') == std::string::npos)
            o->SetGroup(g + suffix);
        return false;
    });
}

}  // namespace dravik::ui
