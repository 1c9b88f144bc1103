/*
 * Implements the settings and update window. Open allows one window at a time and runs it modally;
 * the window deletes itself in OnFinalMessage. On "windowinit" it fills the language combo from
 * the JSON config, sets the update date, shows status 0 and starts a worker. The worker turns the
 * version entries into RowRecords in prepared_ under preparedMutex_ and posts kMsgSetWndRowsReady,
 * and the UI thread builds list rows from them. Row statuses decide whether WM_CLOSE is allowed.
 * StopWorkers ends the worker threads once, whichever close path reaches it first.
 */
#include "update/SetWnd.h"

#include <strings.h>

#include <ctime>

#include "platform/JsonFile.h"
#include "platform/Trace.h"
#include "ui/ListControls.h"
#include "ui/ResourceManager.h"
#include "update/UpdateFiles.h"
#include "update/UpdateInfoListItem.h"

namespace dravik {
namespace {

constexpr int kWidth = 630;
constexpr int kHeight = 500;
// Upper bound on waiting for each worker to stop.
constexpr uint32_t kWorkerStopBoundMs = 500;

// Control names are compared without regard to case.
bool Is(const std::string& name, const char* expected) {
    return strcasecmp(name.c_str(), expected) == 0;
}

std::tm Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

Json::Value LanguageList(const std::filesystem::path& config) {
    // A missing or malformed document, or one without a "Language" array, gives an empty array, so
    // callers loop zero times.
    Json::Value doc = platform::ReadJsonFile(config, 256 * 1024);
    if (!doc.isObject() || !doc["Language"].isArray())
        return Json::Value(Json::arrayValue);
    return doc["Language"];
}

}  // namespace

// Only the listed DPIs are kept; any other, 100 say, is traced and becomes 96.
int CSetWnd::CheckedDpi(int dpi) {
    switch (dpi) {
        case 48:
        case 72:
        case 96:
        case 120:
        case 144:
        case 168:
        case 192:
            return dpi;
        default:
            platform::Trace("SET_WND DPI SET ERROR");
            return 96;
    }
}

int CSetWnd::LoadedLanguageIndex(const std::filesystem::path& languageConfig) {
    const std::string loaded = ui::CResourceManager::GetInstance().GetLanguage();
    const Json::Value list = LanguageList(languageConfig);
    // The index of the entry whose "Language_name" equals the loaded language; -1 when none
    // matches.
    for (Json::ArrayIndex i = 0; i < list.size(); ++i)
        if (list[i].isObject() && list[i]["Language_name"].isString() &&
            list[i]["Language_name"].asString() == loaded)
            return static_cast<int>(i);
    return -1;
}

void CSetWnd::Open(OpenArgs args, ui::HWND& heldHandle) {
    // heldHandle is the caller's record of the open window; it is set while the modal loop runs
    // and cleared after it.
    if (heldHandle && ui::IsWindow(heldHandle))
        return;  // one settings window at a time
    if (args.languageIndex < 0)
        args.languageIndex = LoadedLanguageIndex(args.languageConfig);
    const int dpi = CheckedDpi(args.dpi);
    // These are copied out first, because args is moved into the window below.
    const bool centred = args.centred;
    const ui::HWND owner = args.owner;
    auto* wnd = new CSetWnd;
    wnd->args_ = std::move(args);
    ui::HWND h = wnd->Create(
        owner, ui::CResourceManager::GetInstance().GetTextOr("window_title_settings", "Settings"),
        ui::WS_POPUP | ui::WS_VISIBLE, ui::WS_EX_TOOLWINDOW, 0, 0, kWidth, kHeight);
    // A window created without a root failed to build its layout. A created window is destroyed
    // and deletes itself in OnFinalMessage; an uncreated one is deleted here.
    if (!h || !wnd->GetPaintManager().GetRoot()) {
        if (h)
            wnd->DestroyWindow();  // deletes itself
        else
            delete wnd;
        return;
    }
    heldHandle = h;
    wnd->GetPaintManager().SetDPI(dpi);
    const ui::Rect own = wnd->GetWindowRect();
    ui::CWindowWnd* ownerWnd = ui::WindowFromHandle(owner);
    if (centred || !ownerWnd) {
        wnd->CenterWindow();
    } else {
        const ui::Rect main = ownerWnd->GetWindowRect();
        // Sits near the owner's top-right corner with DPI-scaled margins: at 144 DPI it is 45 px
        // inside the right edge and 90 px below the top.
        wnd->MoveWindow(main.right - own.Width() - 30 * dpi / 96, main.top + 60 * dpi / 96,
                        own.Width(), own.Height());
    }
    wnd->ShowModal();  // the window deletes itself when destroyed
    heldHandle = 0;
    // The program quit while the window was open (its loop ended without closing it): its
    // workers end now, and the window goes with them.
    if (ui::IsWindow(h))
        if (auto* still = dynamic_cast<CSetWnd*>(ui::WindowFromHandle(h))) {
            still->StopWorkers();
            still->DestroyWindow();
        }
}

void CSetWnd::InitWindow() {
    closeBtn_ = pm_.FindControl("closebtn");
    maxBtn_ = pm_.FindControl("maxbtn");
    restoreBtn_ = pm_.FindControl("restorebtn");
    minBtn_ = pm_.FindControl("minbtn");
    menuBtn_ = pm_.FindControl("menubtn");
    laterBtn_ = pm_.FindControl("laterbtn");
    list_ = dynamic_cast<ui::CContainerUI*>(pm_.FindControl("device_update_list_info"));
    combo_ = pm_.FindControl("Language_combox_info");
    // Sized unscaled here; the DPI-scaled size comes when "set_in_update_wnd_btn" is clicked.
    ResizeClient(kWidth, kHeight);
}

void CSetWnd::OnWindowInit() {
    FillLanguageCombo();
    const auto file = UpdateTimeFile();
    // Without an update-time file, today's date is shown and nothing is stored.
    lastDate_ = file.empty() ? FormatUpdateDate(Today()) : ReadOrWriteUpdateDate(file, Today());
    // State 0 shows the progress ring while the rows are prepared.
    SetStatusLine(0);
    StartListFiller();
}

void CSetWnd::FillLanguageCombo() {
    auto* combo = dynamic_cast<ui::CComboUI*>(combo_);
    if (!combo)
        return;
    const Json::Value list = LanguageList(args_.languageConfig);
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& entry = list[i];
        auto* item = new ui::CListLabelElementUI;
        item->SetResourceText(true);
        item->SetText(entry.isObject() && entry["Language_text"].isString()
                          ? entry["Language_text"].asString()
                          : std::string());
        item->SetFixedHeight(30);
        item->SetAttribute("textpadding", "10,0,10,0");
        item->SetAttribute("valign", "center");
        item->SetAttribute("textcolor", "#FF1E2127");
        combo->Add(item);
    }
    combo->ReindexItems();
    if (args_.languageIndex >= 0 && args_.languageIndex < combo->GetCount())
        combo->SelectItem(args_.languageIndex, true, false);
}

void CSetWnd::StartListFiller() {
    workers_[0] = std::make_unique<platform::WorkerThread>("setwnd-list");
    const ui::HWND self = GetHWND();
    // The worker uses its own copy of the entries and never reads args_.
    std::vector<VersionEntry> entries = args_.entries;  // the worker's own copy
    workers_[0]->Start([this, self, entries](platform::WorkerThread& worker) {
        const auto folder = UpdateDataFolder();
        for (const VersionEntry& e : entries) {
            if (worker.StopRequested())
                return;
            RowRecord r;
            r.name = RowDisplayName(e);
            r.versionText = RowVersionText(e);
            // New rows start at status 7, one of the statuses that still allow the window to
            // close.
            r.status = 7;
            if (!folder.empty())
                r.downloadPath = folder / (r.name + ".bin");
            {
                std::lock_guard lock(preparedMutex_);
                prepared_.push_back(std::move(r));
            }
            // The rows are controls: the UI thread builds them.
            ui::PostMessage(self, kMsgSetWndRowsReady, 0, 0);
        }
    });
}

void CSetWnd::BuildPreparedRows() {
    std::vector<RowRecord> ready;
    {
        std::lock_guard lock(preparedMutex_);
        // Swapping keeps the lock short; the controls are built after it is released.
        ready.swap(prepared_);
    }
    for (RowRecord& r : ready) {
        // Without a list_, every row is traced and skipped, and its record is dropped.
        CUpdateInfoListItemUI* row = list_ ? CUpdateInfoListItemUI::CreateFromLayout() : nullptr;
        if (!row) {
            platform::Trace("update list row could not be built");
            continue;  // the row is skipped
        }
        // The name uses the count before Add, so the third row is "update_row_2".
        row->SetName("update_row_" + std::to_string(list_->GetCount()));
        row->SetRowName(r.name);
        row->SetNewVersion("");
        row->SetOldVersion(r.versionText);
        row->SetStatus(r.status);
        row->SetUserData(r.userData);
        row->SetItemEnabled(false);
        list_->Add(row);
        if (auto* l = dynamic_cast<ui::CListUI*>(list_))
            l->ReindexItems();
        records_.push_back(std::move(r));
        rowCount_ = list_->GetCount();
    }
    pm_.NeedUpdate();
}

void CSetWnd::StopWorkers() {
    if (workersStopped_)
        return;
    workersStopped_ = true;
    // All stop events are set first so the workers wind down together; each is then waited for in
    // turn.
    for (auto& w : workers_)
        if (w)
            w->StopEvent().Set();
    for (auto& w : workers_) {
        if (!w)
            continue;
        w->Stop(kWorkerStopBoundMs, "所有对象处于激发状态\n", "所有对象处于非激发状态，超时\n");
        w.reset();
    }
}

void CSetWnd::OnFinalMessage(ui::HWND) {
    StopWorkers();
    // Deletion comes last; nothing may touch this object after it.
    delete this;
}

std::vector<CUpdateInfoListItemUI*> CSetWnd::Rows() {
    std::vector<CUpdateInfoListItemUI*> rows;
    for (int i = 0; list_ && i < list_->GetCount(); ++i)
        if (auto* r = dynamic_cast<CUpdateInfoListItemUI*>(list_->GetItemAt(i)))
            rows.push_back(r);
    return rows;
}

void CSetWnd::SetStatusLine(int state) {
    status_ = state;
    // The state is stored even when it is outside 0..4, but the display is then left as it was.
    if (state < 0 || state > 4)
        return;
    ui::CControlUI* ring = pm_.FindControl("update_status_ring");
    ui::CControlUI* image = pm_.FindControl("update_status_image");
    ui::CControlUI* text = pm_.FindControl("Update_Status_text");
    if (ring)
        ring->SetVisible(state == 0);
    if (image)
        image->SetVisible(state != 0);
    if (!text)
        return;
    static const char* const keys[] = {"GetUpdateInfoText", "HaveUpdateInfoText",
                                       "NoUpdateInfoText", "ISUpdateINGText"};
    // States 0 to 3 map to keys by index: 2 shows "NoUpdateInfoText".
    if (state < 4) {
        text->SetResourceText(true);
        text->SetText(keys[state]);
        return;
    }
    text->SetResourceText(true);
    text->SetText("UpdateIsLastText");
    // The resource text is resolved, and then the date is appended as plain text. That is why a
    // language change has to redo state 4.
    const std::string resolved = text->GetText();
    text->SetResourceText(false);
    text->SetText(resolved + lastDate_);
    if (args_.owner)
        ui::SendMessage(args_.owner, kMsgUpdateNoticeDone, 0, 0);
}

void CSetWnd::OnRowCheckChanged() {
    bool any = false;
    for (auto* r : Rows())
        any = any || r->IsChecked();
    if (ui::CControlUI* b = pm_.FindControl("update_fw_and_ap")) {
        b->SetEnabled(any);
        b->SetVisible(any);
    }
}

void CSetWnd::OnUpdateConfirmed() {
    for (auto* r : Rows()) {
        // Only rows at status 1 or 2 change. A checked row moves to 3, which makes WM_CLOSE keep
        // the window.
        if (r->GetStatus() != 1 && r->GetStatus() != 2)
            continue;
        if (r->IsChecked())
            r->SetStatus(3);
        else
            r->SetItemEnabled(false);
    }
    if (ui::CControlUI* b = pm_.FindControl("update_fw_and_ap"))
        b->SetEnabled(false);
    if (auto* tab = dynamic_cast<ui::CTabLayoutUI*>(pm_.FindControl("get_update_tab_layout")))
        tab->SelectItem(0);
}

void CSetWnd::SwapZoomButtons(bool zoomed) {
    if (maxBtn_)
        maxBtn_->SetVisible(!zoomed);
    if (restoreBtn_)
        restoreBtn_->SetVisible(zoomed);
}

void CSetWnd::Notify(ui::TNotifyUI& msg) {
    const std::string name = msg.pSender ? msg.pSender->GetName() : std::string();
    if (msg.sType == "windowinit") {
        OnWindowInit();
        return;
    }
    if (msg.sType == "click") {
        if (Is(name, "closebtn") || Is(name, "laterbtn")) {
            StopWorkers();
            Close(0);
        } else if (Is(name, "minbtn")) {
            ui::SendMessage(GetHWND(), ui::WM_SYSCOMMAND, ui::SC_MINIMIZE, 0);
        } else if (Is(name, "maxbtn")) {
            ui::SendMessage(GetHWND(), ui::WM_SYSCOMMAND, ui::SC_MAXIMIZE, 0);
        } else if (Is(name, "restorebtn")) {
            ui::SendMessage(GetHWND(), ui::WM_SYSCOMMAND, ui::SC_RESTORE, 0);
        } else if (Is(name, "set_in_update_wnd_btn")) {
            if (ui::CControlUI* tip = pm_.FindControl("update_tishi_layout"))
                tip->SetVisible(false);
            // Scaled by the DPI: at 144 the client area becomes 945 by 750.
            ResizeClient(kWidth * pm_.GetDPI() / 96, kHeight * pm_.GetDPI() / 96);
        } else if (Is(name, "update_fw_and_ap")) {
            if (auto* tab =
                    dynamic_cast<ui::CTabLayoutUI*>(pm_.FindControl("get_update_tab_layout")))
                tab->SelectItem(1);
        } else if (Is(name, "update_OK_btn")) {
            OnUpdateConfirmed();
        }
        return;  // "menubtn", "homepage_btn" and the rest do nothing
    }
    if (msg.sType == "selectchanged" && Is(name, "check_name_select")) {
        OnRowCheckChanged();
        return;
    }
    if (msg.sType == "itemselect" && Is(name, "Language_combox_info")) {
        auto* combo = dynamic_cast<ui::CComboUI*>(combo_);
        // A change is passed on only with an owner to tell and an item selected.
        if (!combo || !args_.owner || combo->GetCurSel() < 0)
            return;
        args_.languageIndex = combo->GetCurSel();
        ui::SendMessage(args_.owner, kMsgSetWndLanguage, static_cast<uint64_t>(args_.languageIndex),
                        0);
        // This window shows the new language at once, as the main window's other children do.
        bool handled = false;
        // Calls the handler directly to redraw this window in the new language.
        HandleCustomMessage(kMsgSetWndLanguage, 0, 0, handled);
        return;
    }
    NotifyPump(msg);
}

int64_t CSetWnd::HandleCustomMessage(uint32_t msg, uint64_t wParam, int64_t lParam, bool& handled) {
    handled = false;
    switch (msg) {
        case ui::WM_CLOSE:
            for (auto* r : Rows()) {
                const int s = r->GetStatus();
                // Any row at another status, such as 3 after a confirmation, keeps the window
                // open; handled stops the default close.
                if (s != 1 && s != 2 && s != 7 && s != 8) {
                    handled = true;  // an update is under way: the window stays
                    return 0;
                }
            }
            StopWorkers();
            return 0;
        case ui::WM_DPICHANGED:
            handled = true;
            // The new DPI is taken from the low 16 bits of wParam.
            pm_.SetDPI(static_cast<int>(wParam & 0xFFFF));
            if (const auto* suggested = reinterpret_cast<const ui::Rect*>(lParam))
                MoveWindow(suggested->left, suggested->top, suggested->Width(),
                           suggested->Height());
            pm_.NeedUpdate();
            return 0;
        case kMsgSetWndLanguage:
            handled = true;
            // The state-4 text was resolved at an earlier time, so it is rebuilt in the current
            // language.
            if (status_ == 4)
                SetStatusLine(4);
            pm_.Invalidate();
            pm_.NeedUpdate();
            return 0;
        case kMsgSetWndRowsReady:
            handled = true;
            BuildPreparedRows();
            return 0;
        case ui::WM_SYSCOMMAND: {
            handled = true;
            // The low four bits of a system command are masked off before comparing.
            const uint64_t cmd = wParam & 0xFFF0;
            if (cmd == ui::SC_CLOSE) {
                // A system close closes this window only; the program goes on.
                StopWorkers();
                Close(0);
                return 0;
            }
            // The zoom buttons are swapped only when zoomed_ actually changes.
            const bool was = zoomed_;
            if (cmd == ui::SC_MAXIMIZE)
                zoomed_ = true;
            else if (cmd == ui::SC_RESTORE)
                zoomed_ = false;
            else if (cmd == ui::SC_MINIMIZE)
                SetMinimized(true);
            if (zoomed_ != was)
                SwapZoomButtons(zoomed_);
            return 0;
        }
        default:
            // handled stays false, so HandleMessage goes on with the paint manager and the
            // library's handling.
            return 0;
    }
}

}  // namespace dravik
