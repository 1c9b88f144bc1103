/*
 * A list row control built from a layout file whose child controls are looked up by name on first
 * use and then cached. SetStatus drives the row's look from a nine-entry table: it sets the status
 * text key, the progress group, the done mark, whether the name option can be ticked, and the
 * name's colours. SetProgress and ShowProgress share the clamped progress_ value, so the
 * percentage shown is always the last one set. Hover state is kept in hot_ by DoEvent and read by
 * DoPaint to draw a border.
 */
#include "update/UpdateInfoListItem.h"

#include <cstdio>

#include "ui/DialogBuilder.h"
#include "ui/PaintManager.h"
#include "ui/Painter.h"

namespace dravik {
namespace {

// One entry per row status; SetStatus reads it by index and applies every field to the row's
// parts.
struct StatusLook {
    const char* text;  // language key of "update_status_text"
    bool progress;     // progress group shown
    bool done;         // done mark shown
    bool checkable;    // "check_name_select" enabled
    bool highlight;    // the row's colours: accent (pending work) or plain
};

// Rows 0-8 of the status table.
constexpr StatusLook kStatusLooks[9] = {
    {"LessUpdateText", false, false, false, false}, {"NeedUpdateText", false, false, true, true},
    {"NeedUpdateText", false, false, true, true},   {"DownloadWaitText", false, false, false, true},
    {"DownloadIngText", true, false, false, true},  {"DownloadOkText", false, true, false, true},
    {"UpdateIngText", true, false, false, true},    {"UpdateOkText", false, false, false, false},
    {"UpdateFailText", false, false, true, true},
};

}  // namespace

// The cast fails when the layout's root is some other control class; that root is deleted here so
// nothing leaks, and the caller gets nullptr.
CUpdateInfoListItemUI* CUpdateInfoListItemUI::CreateFromLayout() {
    ui::CDialogBuilder builder;
    ui::CControlUI* root = builder.Create(kLayout);
    auto* row = dynamic_cast<CUpdateInfoListItemUI*>(root);
    if (!row) {
        delete root;
        return nullptr;
    }
    row->SetFixedHeight(kRowHeight);
    return row;
}

void* CUpdateInfoListItemUI::GetInterface(const std::string& name) {
    // Answers only to its own interface name and passes every other name to the base list element.
    return name == "UpdateInfoListItem" ? this : ui::CListContainerElementUI::GetInterface(name);
}

// A failed search leaves the cache null, so the next call searches the tree again; once found, the
// pointer is reused without a search.
ui::CControlUI* CUpdateInfoListItemUI::Part(const char* name, ui::CControlUI*& cache) {
    if (!cache)
        cache = FindFirst([name](ui::CControlUI* c) { return c->GetName() == name; });
    return cache;
}

void CUpdateInfoListItemUI::SetRowName(const std::string& name) {
    if (auto* c = Part("check_name_select", name_))
        c->SetText(name);
}

void CUpdateInfoListItemUI::SetOldVersion(const std::string& text) {
    if (auto* c = Part("OldRev", oldRev_))
        c->SetText(text);
}

void CUpdateInfoListItemUI::SetNewVersion(const std::string& text) {
    if (auto* c = Part("updateRev", newRev_)) {
        c->SetText(text);
        // The new-version label only takes space while it has text.
        c->SetVisible(!text.empty());
    }
}

void CUpdateInfoListItemUI::ShowProgress(bool on) {
    if (auto* g = Part("update_status_ing", progressGroup_))
        g->SetVisible(on);
    if (auto* v = Part("update_progress_value", progressValue_)) {
        v->SetVisible(on);
        char text[24];
        // "%" is passed as an argument so the format string itself holds no stray percent; with
        // progress_ 42 the text is "42%".
        std::snprintf(text, sizeof text, "%d%s", progress_, "%");
        v->SetText(text);
    }
}

void CUpdateInfoListItemUI::SetProgress(int percent) {
    // Out-of-range input is clamped, not rejected: 150 becomes 100 and -5 becomes 0.
    progress_ = percent < 0 ? 0 : percent > 100 ? 100 : percent;
    if (auto* v = Part("update_progress_value", progressValue_)) {
        char text[24];
        std::snprintf(text, sizeof text, "%d%s", progress_, "%");
        v->SetText(text);
    }
}

void CUpdateInfoListItemUI::SetStatus(int status) {
    // Setting the current status is a no-op, so a fresh row (status_ 0) keeps the layout's own
    // look on SetStatus(0). Values outside 0-8 would index past kStatusLooks and are dropped.
    if (status == status_ || status < 0 || status > 8)
        return;
    status_ = status;
    const StatusLook& look = kStatusLooks[status];
    if (auto* t = Part("update_status_text", statusText_)) {
        // The table holds language keys, so the label is switched to resource text before the key
        // is set.
        t->SetResourceText(true);
        t->SetText(look.text);
    }
    ShowProgress(look.progress);
    if (auto* d = Part("update_status_ok", doneMark_))
        d->SetVisible(look.done);
    if (auto* c = Part("check_name_select", name_)) {
        // Only statuses whose entry is checkable (1, 2 and 8) let the user tick the row.
        c->SetEnabled(look.checkable);
        // Pending work in the accent colour; a plain row stays legible while disabled.
        c->SetAttribute("textcolor", look.highlight ? "#FF5A90E0" : "#FFE8EAED");
        c->SetAttribute("disabledtextcolor", look.highlight ? "#FF3D7BD9" : "#FFE8EAED");
        c->Invalidate();
    }
}

bool CUpdateInfoListItemUI::IsChecked() {
    // When the name part is missing or not an option button, the row reads as unchecked.
    auto* o = dynamic_cast<ui::COptionUI*>(Part("check_name_select", name_));
    return o && o->IsSelected();
}

void CUpdateInfoListItemUI::SetChecked(bool on) {
    if (auto* o = dynamic_cast<ui::COptionUI*>(Part("check_name_select", name_)))
        o->Selected(on, false);
}

void CUpdateInfoListItemUI::SetItemEnabled(bool on) {
    if (auto* c = Part("check_name_select", name_))
        c->SetEnabled(on);
}

void CUpdateInfoListItemUI::DoEvent(ui::TEventUI& event) {
    if (event.type == ui::UIEvent::MouseEnter) {
        // A disabled row never becomes hot, but leaving always clears the flag, so hot_ cannot
        // stay set after the pointer has gone.
        if (IsEffectivelyEnabled()) {
            hot_ = true;
            Invalidate();
        }
        return;
    }
    if (event.type == ui::UIEvent::MouseLeave) {
        hot_ = false;
        Invalidate();
        return;
    }
    ui::CListContainerElementUI::DoEvent(event);
}

void CUpdateInfoListItemUI::DoPaint(ui::Painter& painter, const ui::Rect& clip) {
    ui::CListContainerElementUI::DoPaint(painter, clip);
    // The border is drawn only over the base paint, only for a hot row that is not ticked, and
    // only when the row lies inside the clip.
    if (hot_ && !IsChecked() && !pos_.Intersect(clip).Empty())
        painter.DrawBorder(pos_, 0xFF3A3F49, 1, 0, 0);
}

}  // namespace dravik
