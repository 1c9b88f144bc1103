#pragma once
// Option groups are window-wide; a control that every device page embeds makes the groups of its
// own options its own, so that the same layout on two pages does not share selections.
namespace dravik::ui {

class CContainerUI;

// Appends "#<owner address>" to every option group under root that has no such suffix yet.
void ScopeOptionGroups(CContainerUI& root);

}  // namespace dravik::ui
