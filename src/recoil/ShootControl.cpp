/*
 * Runs the recoil editor by rereading the current slot's pattern file through files_ for every
 * display and filling the option, edit and chart controls from one bullet of it, so the controls
 * keep no pattern state beyond slot_ and bullet_. OnNotify routes control notifications to slot or
 * bullet selection, to writing the edited bullet back, or to reset, import, export and send. Each
 * of these reports through host_ callbacks, which fall back to raw keys, platform dialogs, refused
 * confirmations and trace output. bullet_ stays -1 until Build runs, and SelectSlot and
 * WriteBullet check it to do nothing before the first build. Send is asynchronous: sending_ and
 * the disabled save button block a second send until the host's done callback reaches ReportSend.
 */
#include "recoil/ShootControl.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "controls/ChartView.h"
#include "platform/Trace.h"
#include "profiles/ProfileTransfer.h"
#include "ui/BasicControls.h"
#include "ui/NumberedName.h"
#include "ui/OptionGroups.h"

namespace dravik::recoil {
namespace {

constexpr const char* kSlotOption = "shoot_gun_op_";
constexpr const char* kBulletOption = "bullet_op_";
constexpr const char* kSlotPictures = "shoot_image_display_switch";
constexpr const char* kBulletIndex = "bullet_select_index";
constexpr const char* kXCheck = "bullet_x_check";
constexpr const char* kYCheck = "bullet_y_check";
constexpr const char* kXEdit = "bullet_x_eidt";
constexpr const char* kYEdit = "bullet_y_eidt";
constexpr const char* kDelayEdit = "bullet_delay_eidt";
constexpr const char* kChart = "shoot_pattern_chart";
constexpr const char* kStatus = "shootdate_status_text";
constexpr const char* kHint = "recoil_edit_hint";
constexpr const char* kFilterName = "Shoot Files(*.shoot)";
constexpr const char* kFilterPattern = "*.shoot";
constexpr const char* kExtension = ".shoot";

// Builds numbered control names such as "bullet_op_" with 3 giving "bullet_op_3"; the selection
// loops pass 0-based indexes, so the names count from 0.
std::string Numbered(const char* prefix, int n) {
    return prefix + std::to_string(n);
}

// The text key of a direction option in its state.
const char* DirectionText(const char* name, bool selected) {
    // Any name other than the x check is treated as the y check; a selected x check means a pull
    // to the left and a selected y check a pull up, the same signs PatternPath applies.
    if (std::string(name) == kXCheck)
        return selected ? "mouse_move_to_left_text" : "mouse_move_to_right_text";
    return selected ? "mouse_move_to_up_text" : "mouse_move_to_down_text";
}

}  // namespace

// FindShootControl looks for this interface name; any other name goes to the base layout.
void* CShootControlUI::GetInterface(const std::string& name) {
    if (name == "ShootControl")
        return this;
    return CVerticalLayoutUI::GetInterface(name);
}

ui::CControlUI* CShootControlUI::Item(const std::string& name) {
    // Matches names without regard to case and returns the first match FindFirst reaches.
    return FindFirst(
        [&](ui::CControlUI* c) { return strcasecmp(c->GetName().c_str(), name.c_str()) == 0; });
}

void CShootControlUI::SetFolders(const std::filesystem::path& user,
                                 const std::filesystem::path& defaults) {
    files_ = CShootFiles(user, defaults);
}

// Only set members replace the editor's, so SetHost can add or swap a callback but never clear
// one.
void CShootControlUI::SetHost(const ShootEditorHost& host) {
    if (host.text)
        host_.text = host.text;
    if (host.askFile)
        host_.askFile = host.askFile;
    if (host.confirm)
        host_.confirm = host.confirm;
    if (host.tell)
        host_.tell = host.tell;
    if (host.send)
        host_.send = host.send;
}

std::string CShootControlUI::Text(const std::string& key) const {
    // Without a text callback the key itself comes back, so dialog titles and suggested export
    // names show raw keys.
    return host_.text ? host_.text(key) : key;
}

bool CShootControlUI::Confirm(const std::string& key) const {
    // Without a confirm callback every question counts as "no": ResetSlot does nothing and Export
    // never overwrites an existing file.
    return host_.confirm && host_.confirm(key);
}

void CShootControlUI::Tell(const std::string& key) const {
    // Every notice is traced, whether or not a tell callback is set.
    platform::Trace("recoil editor: %s\n", key.c_str());
    if (host_.tell)
        host_.tell(key);
}

void CShootControlUI::Build() {
    ui::ScopeOptionGroups(*this);
    // A name whose control is missing or is not an edit is skipped.
    for (const char* name : {kXEdit, kYEdit, kDelayEdit})
        if (auto* edit = dynamic_cast<ui::CEditUI*>(Item(name))) {
            edit->SetNumberOnly(true);
            edit->SetMaxChar(std::string(name) == kDelayEdit ? 5 : 3);  // 65535 / 255
        }
    // Damaged or missing slots are repaired before the first ShowBullet reads them, so the first
    // display already shows the factory copies.
    for (int slot : files_.EnsureSlots())
        platform::Trace("recoil pattern %d restored from its factory copy\n", slot);
    // The first build starts at gun 1, bullet 1; a rebuild (a language switch) keeps the place.
    SelectSlot(bullet_ < 0 ? 0 : slot_);
    // On the first build SelectSlot runs while bullet_ is still -1 and skips ShowBullet;
    // SelectBullet then sets bullet_ and shows the bullet once.
    SelectBullet(bullet_ < 0 ? 0 : bullet_);
}

void CShootControlUI::SelectSlot(int slot) {
    // Out-of-range slots are clamped, e.g. -2 becomes 0.
    slot_ = std::clamp(slot, 0, kShootSlotCount - 1);
    // An option is changed only when its state differs, leaving exactly the chosen slot's option
    // selected.
    for (int i = 0; i < kShootSlotCount; ++i)
        if (auto* option = dynamic_cast<ui::COptionUI*>(Item(Numbered(kSlotOption, i))))
            if (option->IsSelected() != (i == slot_))
                option->Selected(i == slot_, false);
    // The picture tab index follows slot_, so the tab layout is expected to hold one page per slot
    // in slot order.
    if (auto* pictures = dynamic_cast<ui::CTabLayoutUI*>(Item(kSlotPictures)))
        pictures->SelectItem(slot_);
    if (bullet_ >= 0)
        ShowBullet();
}

void CShootControlUI::SelectBullet(int bullet) {
    // Clamping keeps "previous" at bullet 0 and "next" at the last bullet where they are.
    bullet_ = std::clamp(bullet, 0, kShootBulletCount - 1);
    for (int i = 0; i < kShootBulletCount; ++i)
        if (auto* option = dynamic_cast<ui::COptionUI*>(Item(Numbered(kBulletOption, i))))
            if (option->IsSelected() != (i == bullet_))
                option->Selected(i == bullet_, false);
    if (ui::CControlUI* index = Item(kBulletIndex)) {
        char text[16];
        // The index shows bullets 1-based: bullet_ 0 is shown as "1".
        std::snprintf(text, sizeof text, "%d", bullet_ + 1);
        index->SetText(text);
    }
    ShowBullet();
}

void CShootControlUI::ShowDirection(const char* name, bool selected) {
    if (auto* option = dynamic_cast<ui::COptionUI*>(Item(name))) {
        if (option->IsSelected() != selected)
            option->Selected(selected, false);
        option->SetResourceText(true);
        option->SetText(DirectionText(name, selected));
    }
}

// A missing control reads as not selected, which is right or down.
bool CShootControlUI::DirectionSelected(const char* name) {
    auto* option = dynamic_cast<ui::COptionUI*>(Item(name));
    return option && option->IsSelected();
}

// A missing edit gives empty text, which goes to BulletFromEdits unchanged.
std::string CShootControlUI::EditText(const char* name) {
    ui::CControlUI* edit = Item(name);
    return edit ? edit->GetText() : std::string();
}

void CShootControlUI::SetEditText(const char* name, int value) {
    if (ui::CControlUI* edit = Item(name))
        edit->SetText(std::to_string(value));
}

void CShootControlUI::ShowBullet() {
    // Every call rereads the slot's file, so the controls show what is stored rather than a cached
    // copy.
    const PatternRead pattern = files_.Read(slot_);
    // std::max keeps the index valid while bullet_ is still -1.
    const ShootBullet b = BulletOf(pattern.events, std::max(bullet_, 0));
    ShowDirection(kXCheck, b.left);
    SetEditText(kXEdit, b.x);
    ShowDirection(kYCheck, b.up);
    SetEditText(kYEdit, b.y);
    SetEditText(kDelayEdit, b.delay);
    ShowChart(pattern.events);
}

bool CShootControlUI::WriteBullet() {
    if (bullet_ < 0)
        return false;
    const ShootBullet b =
        BulletFromEdits(EditText(kXEdit), DirectionSelected(kXCheck), EditText(kYEdit),
                        DirectionSelected(kYCheck), EditText(kDelayEdit));
    // CShootFiles::WriteBullet rereads the file and replaces only this bullet, so the other
    // bullets keep their stored values.
    const bool written = files_.WriteBullet(slot_, bullet_, b);
    if (written)
        ShowStatus(kHint);  // a "saved to the mouse" shown before no longer holds
    else
        Tell("recoil_write_failed");
    ShowBullet();  // the edits show what is stored (clamped values included)
    return written;
}

void CShootControlUI::ShowChart(const std::vector<MacroEvent>& events) {
    auto* chart = dynamic_cast<CChartViewUI*>(Item(kChart));
    if (!chart)
        return;
    // Point 0 of the path is the origin, so bullet 0 ends at point 1: bullet_ 2 highlights point
    // 3. With no events there is no path and -1 highlights nothing.
    chart->SetPath(PatternPath(events), events.empty() ? -1 : bullet_ + 1);
}

void CShootControlUI::ShowStatus(const std::string& key) {
    if (ui::CControlUI* status = Item(kStatus)) {
        status->SetResourceText(true);
        status->SetText(key);
    }
}

void CShootControlUI::ResetSlot() {
    // A refused or missing confirmation leaves the slot and the display untouched.
    if (!Confirm("recoil_reset_confirm"))
        return;
    if (files_.Reset(slot_) != ShootFileResult::Done)
        Tell("recoil_reset_failed");
    else
        ShowStatus(kHint);
    // The display is refreshed after both success and failure so that it matches the file after
    // the attempt.
    ShowBullet();
}

// Import and export share this request and differ only in title and, for export, the suggested
// name.
platform::FileDialogRequest CShootControlUI::FileRequest(const char* titleKey) const {
    platform::FileDialogRequest request;
    request.title = Text(titleKey);
    request.filterName = kFilterName;
    request.filterPattern = kFilterPattern;
    request.defaultExtension = kExtension;
    return request;
}

void CShootControlUI::Import() {
    const platform::FileDialogRequest request = FileRequest("recoil_import_title");
    // A host dialog takes precedence over the platform dialog.
    const auto file = host_.askFile ? host_.askFile(platform::FileDialogMode::Open, request)
                                    : platform::AskFileToOpen(request);
    // A cancelled dialog or an empty path stops without a notice.
    if (!file || file->empty())
        return;
    if (files_.Import(slot_, *file) != ShootFileResult::Done) {
        platform::Trace("recoil import refused: %s\n", file->string().c_str());
        Tell("recoil_import_refused");
        return;
    }
    ShowStatus(kHint);
    // SelectBullet, not ShowBullet alone, also rewrites the bullet index and keeps the current
    // bullet on the imported pattern.
    SelectBullet(bullet_);
}

void CShootControlUI::Export() {
    platform::FileDialogRequest request = FileRequest("recoil_export_title");
    // Slot numbers in the name are 1-based: slot_ 0 suggests Text("gun_1_txt") followed by
    // ".shoot".
    request.suggestedName = Text(Numbered("gun_", slot_ + 1) + "_txt") + kExtension;
    const auto chosen = host_.askFile ? host_.askFile(platform::FileDialogMode::Save, request)
                                      : platform::AskFileToSave(request);
    if (!chosen || chosen->empty())
        return;
    std::filesystem::path target = *chosen;
    // "mine" becomes "mine.shoot", while a name that already has another extension keeps it.
    if (!target.has_extension())
        target += kExtension;
    // Checked before the overwrite question so the user is never asked to overwrite the pattern's
    // own file; files_.Export checks again and the SameFile case below handles it.
    if (IsSameFile(files_.UserFile(slot_), target)) {
        Tell("recoil_export_same");
        return;
    }
    std::error_code ec;
    // An error from exists, held in ec, counts as "not there", so no confirmation is asked.
    if (std::filesystem::exists(target, ec) && !Confirm("recoil_export_overwrite"))
        return;
    switch (files_.Export(slot_, target)) {
        // A successful export shows nothing.
        case ShootFileResult::Done:
            return;
        case ShootFileResult::SameFile:
            Tell("recoil_export_same");
            return;
        default:
            Tell("recoil_export_failed");
            return;
    }
}

void CShootControlUI::Send() {
    // A second send while one is pending is ignored, not queued.
    if (sending_)
        return;
    // SlotEvents gives nothing when a slot's file is broken; that and a failed block check both
    // produce an empty block, which is reported as BadBlock without calling the host.
    const auto slots = files_.SlotEvents();
    const std::vector<uint8_t> block =
        slots ? BuildCheckedShootBlock(*slots) : std::vector<uint8_t>{};
    if (block.empty())
        return ReportSend(ShootSend::BadBlock);
    // Without a send callback the result is Unreachable at once and sending_ is never set.
    if (!host_.send)
        return ReportSend(ShootSend::Unreachable);
    // sending_ is set before host_.send, so a host that calls done at once still ends with
    // sending_ false and the button enabled.
    sending_ = true;
    ShowStatus("recoil_status_sending");
    if (ui::CControlUI* button = Item("shootdate_save_btn"))
        button->SetEnabled(false);
    // The callback captures this, so the editor must still exist when done is called.
    host_.send(block, [this](ShootSend result) {
        sending_ = false;
        if (ui::CControlUI* button = Item("shootdate_save_btn"))
            button->SetEnabled(true);
        ReportSend(result);
    });
}

void CShootControlUI::ReportSend(ShootSend result) {
    // Outcomes reported before any send starts, BadBlock and Unreachable, are recorded here too.
    lastSend_ = result;
    // Sent only updates the status text; every other outcome also raises a notice.
    switch (result) {
        case ShootSend::Sent:
            ShowStatus("recoil_send_done");
            break;
        case ShootSend::Unreachable:
            ShowStatus("recoil_status_unreachable");
            Tell("recoil_send_unreachable");
            break;
        case ShootSend::Failed:
            ShowStatus("recoil_status_failed");
            Tell("recoil_send_failed");
            break;
        case ShootSend::BadBlock:
            ShowStatus("recoil_status_bad");
            Tell("recoil_send_bad");
            break;
    }
}

void CShootControlUI::OnNotify(ui::TNotifyUI& msg, const std::string& prefix, int number) {
    // An empty prefix falls back to the sender's full name, so exactly named controls match either
    // way; numbered controls arrive with their prefix and index, e.g. "bullet_op_4" selects bullet
    // index 4.
    const std::string name = prefix.empty() && msg.pSender ? msg.pSender->GetName() : prefix;
    if (name == kSlotOption) {
        SelectSlot(number);
    } else if (name == kBulletOption) {
        SelectBullet(number);
    } else if (name == "bullet_selected_prev") {
        SelectBullet(bullet_ - 1);
    } else if (name == "bullet_selected_next") {
        SelectBullet(bullet_ + 1);
    } else if (name == kXCheck || name == kYCheck) {
        // Only the label follows the new state; the bullet is written when an edit is left.
        auto* option = dynamic_cast<ui::COptionUI*>(Item(name));
        // Only the label changes here; DirectionSelected reads the state when an edit next writes
        // the bullet.
        if (option) {
            option->SetResourceText(true);
            option->SetText(
                DirectionText(name == kXCheck ? kXCheck : kYCheck, option->IsSelected()));
        }
    } else if (name == kXEdit || name == kYEdit || name == kDelayEdit) {
        // Every notification routed here from any of the three edits writes the whole bullet,
        // directions included.
        WriteBullet();
    } else if (name == "shootdate_reset_btn") {
        ResetSlot();
    } else if (name == "shootdate_import_btn") {
        Import();
    } else if (name == "shootdate_export_btn") {
        Export();
    } else if (name == "shootdate_save_btn") {
        Send();
    }
}

// A null page gives nullptr.
CShootControlUI* FindShootControl(ui::CControlUI* page) {
    if (!page)
        return nullptr;
    // The editor returns itself from GetInterface("ShootControl"), so the second call below yields
    // the same object that the cast needs.
    ui::CControlUI* found = page->FindFirst(
        [](ui::CControlUI* c) { return c->GetInterface("ShootControl") != nullptr; });
    return found ? static_cast<CShootControlUI*>(found->GetInterface("ShootControl")) : nullptr;
}

// The path holds one origin point plus one point per bullet. For example, a first bullet with
// left, x 3, up and y 2 gives (0,0) then (-3,-2). A pattern with no events gives an empty path.
std::vector<std::pair<double, double>> PatternPath(const std::vector<MacroEvent>& events) {
    std::vector<std::pair<double, double>> path;
    if (events.empty())
        return path;
    double x = 0, y = 0;
    path.emplace_back(x, y);
    for (int b = 0; b < kShootBulletCount; ++b) {
        const ShootBullet bullet = BulletOf(events, b);
        // Left and up subtract, so x grows to the right and y grows downward.
        x += bullet.left ? -bullet.x : bullet.x;
        y += bullet.up ? -bullet.y : bullet.y;
        path.emplace_back(x, y);
    }
    return path;
}

}  // namespace dravik::recoil
