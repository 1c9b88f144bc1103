/*
 * Runs the profile bar's buttons for the selected device page and keeps the device in step with
 * the chosen profile. Each handler starts from CurrentPage, which finds the selected device and
 * its bar, attaches the bar if it is not loaded, and reports any pending list repair. It then
 * changes the profile list through the bar, and when that write fails it tells the user where.
 * After a switch or reset the page reloads the profile, queues its settings block and then the
 * macros and key image, and the macros' result is shown as a message. Import and export go through
 * file dialogs, and an imported document is checked against the device's limits.
 */
#include "app/ProfileRoutes.h"

#include <system_error>

#include "app/Language.h"
#include "app/MainWnd.h"
#include "controls/MsgWnd.h"
#include "devices/MouseDpiCoding.h"
#include "devices/OrvaneDevices.h"
#include "devices/OrvaneKeyboardDevice.h"
#include "devices/OrvaneMouseDevice.h"
#include "devices/ProfileBarHookup.h"
#include "platform/FileDialog.h"
#include "platform/Trace.h"
#include "profiles/DeviceProfileUI.h"
#include "profiles/ProfileTransfer.h"
#include "ui/BasicControls.h"
#include "ui/ListControls.h"
#include "ui/PaintManager.h"
#include "ui/Screen.h"

namespace dravik {
namespace {

// Kind numbers used by the profile rules; IsKind also counts some other kinds as these.
constexpr int kProfileKindKeyboard = 1;
constexpr int kProfileKindMouse = 2;

std::string Text(CMainWnd& wnd, const std::string& key) {
    return LookupText(wnd.GetPaintManager(), key);
}

// A message keyed in the language files; confirm: ask, true on yes.
bool Show(CMainWnd& wnd, const std::string& key, bool confirm = false) {
    // With confirm, the box is opened with 1 as its last argument and only a return of 1 counts as
    // yes; without confirm, callers ignore the result.
    return CMsgWnd::ShowMessageBox(wnd.GetHWND(), "Dravik", key, wnd.Dpi(), true,
                                   confirm ? 1 : 0) == 1;
}

// Passes the finished text rather than a language key, so callers look up the text and fill its
// placeholder first.
void ShowPlain(CMainWnd& wnd, const std::string& text) {
    CMsgWnd::ShowMessageBox(wnd.GetHWND(), "Dravik", text, wnd.Dpi(), false, 0);
}

// A profile change that could not be saved: nothing changed, and the user is told where.
void ShowWriteFailed(CMainWnd& wnd, const CDeviceProfileUI& bar) {
    platform::Trace("profile list write failed: %s\n", bar.List().Folder().string().c_str());
    const auto& folder = bar.List().Folder();
    if (folder.empty())  // the data folder cannot be made: say that again, with what is in the way
        ShowPlain(wnd, Text(wnd, "profile_write_failed_no_folder"));
    else
        ShowPlain(wnd, FillPlaceholder(Text(wnd, "profile_write_failed"), folder.string()));
}

// Add, copy, import: 1 at the limit, kProfileWriteFailed when nothing could be saved.
void ReportAppend(CMainWnd& wnd, const CDeviceProfileUI& bar, int r) {
    // Other results, 0 among them, show nothing.
    if (r == 1)
        Show(wnd, "message_text_32");
    else if (r == kProfileWriteFailed)
        ShowWriteFailed(wnd, bar);
}

struct Page {
    COrvaneUSBDevice* device = nullptr;
    CDeviceProfileUI* bar = nullptr;
};

// The bar is attached before ReportProfileListRepair runs, so a list first loaded by this click is
// reported in the same click. p.bar stays null when no device is selected or the device has no
// bar, and every caller stops on that.
Page CurrentPage(CMainWnd& wnd) {
    Page p;
    p.device = wnd.SelectedDevice();
    if (p.device)
        p.bar = ProfileBarOf(*p.device);
    if (p.bar && !p.bar->IsLoaded())
        AttachProfileBar(*p.device);
    ReportProfileListRepair(wnd);
    return p;
}

// The keyboard kind matches kind 1 or 9, and the mouse kind matches kind 2 or 6; any other kind
// matches only itself.
bool IsKind(const COrvaneUSBDevice& d, int kind) {
    const int k = d.GetKind();
    return k == kind || (kind == kProfileKindKeyboard && k == 9) ||
           (kind == kProfileKindMouse && k == 6);
}

// Only a mouse reports a macro capacity here. Other devices give 0, so under MacroResultMessage's
// mouse rule any positive result takes the first message.
int CapacityUnits(COrvaneUSBDevice& d) {
    if (auto* mouse = dynamic_cast<COrvaneMouseDevice*>(&d))
        return mouse->Info().MacroCapacityUnits();
    return 0;
}

void HideInPage(CMainWnd& wnd, const char* name) {
    if (ui::CControlUI* c = wnd.GetPaintManager().FindControl(name))
        c->SetVisible(false);
}

// Nothing is shown when the result maps to an empty message, as 0 does.
void ReportMacroResult(CMainWnd& wnd, COrvaneUSBDevice& d, int32_t r, bool keyboardRule) {
    const std::string text = MacroResultMessage(wnd, r, CapacityUnits(d), keyboardRule);
    if (!text.empty())
        ShowPlain(wnd, text);
}

// The key-assignment editor after a reset: its combos back to their first item, the rapid-fire
// fields to their defaults, its save buttons disabled.
void ResetKeyEditor(CMainWnd& wnd, bool mouse) {
    // Controls that are missing or not combos are skipped, so the same reset works on pages that
    // lack some of them.
    ui::CPaintManagerUI& pm = wnd.GetPaintManager();
    for (const char* n : {"keyset_mousekey_combo", "keyset_mouseswing_combo",
                          "keyset_mousewheel_combo", "keyset_mousedpi_combo", "keyset_media_combo",
                          "keyset_system_combo", "keyset_gunkey_combo", "keyset_combokey_combo"})
        if (auto* combo = dynamic_cast<ui::CComboUI*>(pm.FindControl(n)))
            combo->SelectItem(0, false, false);
    if (mouse) {
        // Only the mouse editor's rapid-fire fields are reset, to 50 and 2.
        if (ui::CControlUI* c = pm.FindControl("keyset_mousefire_interval_edit"))
            c->SetText("50");
        if (ui::CControlUI* c = pm.FindControl("keyset_mousefire_num_edit"))
            c->SetText("2");
    }
}

void DisableKeySaveButtons(CMainWnd& wnd) {
    for (const char* n : {"key_butt_keysave", "key_butt_keycancel", "key_butt_prosave"})
        if (ui::CControlUI* c = wnd.GetPaintManager().FindControl(n))
            c->SetEnabled(false);
}

// The page's settings block, written on the device's worker after what is queued there.
void WritePage(COrvaneUSBDevice& d) {
    d.QueueWriteToDevice();
}

// The macros the keys play and the key image. The mouse writes them on its worker, after the
// block, and the macros' outcome is reported when it arrives.
void WriteMacrosAndKeys(CMainWnd& wnd, COrvaneUSBDevice& d, bool keyboardRule) {
    // A mouse queues the key writes on its worker, and the callback reports the macro result when
    // it arrives; it holds the window by pointer. Other devices write the macros and then the keys
    // at once, on the calling thread.
    if (auto* mouse = dynamic_cast<COrvaneMouseDevice*>(&d)) {
        CMainWnd* w = &wnd;
        mouse->QueueKeyWrites(true, [w, mouse, keyboardRule](int32_t macros) {
            ReportMacroResult(*w, *mouse, macros, keyboardRule);
        });
        return;
    }
    ReportMacroResult(wnd, d, d.WriteMacros(), keyboardRule);
    d.WriteKeys(0);
}

void OnReset(CMainWnd& wnd) {
    Page p = CurrentPage(wnd);
    // The reset is confirmed before anything changes; declining it, or a failed write, leaves the
    // page and the device as they were.
    if (!p.bar || !Show(wnd, "message_text_22", true))
        return;
    if (!p.bar->ResetProfile()) {
        ShowWriteFailed(wnd, *p.bar);
        return;
    }
    COrvaneUSBDevice& d = *p.device;
    // The profile is loaded before the page is redrawn and the block is queued, so the device
    // receives the reset values. In both branches CollectMacroList runs before WriteMacrosAndKeys,
    // so the writes use the fresh list.
    d.LoadCurrentProfile();
    d.RefreshPage();
    WritePage(d);
    const bool keyboard = IsKind(d, kProfileKindKeyboard), mouse = IsKind(d, kProfileKindMouse);
    if (keyboard) {
        HideInPage(wnd, "keyset_layout");
        ResetKeyEditor(wnd, false);
        d.CollectMacroList();
        WriteMacrosAndKeys(wnd, d, true);
    } else if (mouse) {
        d.CollectMacroList();
        ResetKeyEditor(wnd, true);
        WriteMacrosAndKeys(wnd, d, false);
        HideInPage(wnd, "keyset_layout");
    }
    if (keyboard || mouse)
        DisableKeySaveButtons(wnd);
}

void OnRename(CMainWnd& wnd) {
    Page p = CurrentPage(wnd);
    if (!p.bar)
        return;
    const std::string name = p.bar->GetNameEditText();
    // An empty name ends quietly; a name that is too long or forbidden is refused before the bar
    // is touched.
    switch (CheckTypedName(name)) {
        case TypedNameCheck::Empty:
            return;
        case TypedNameCheck::TooLong:
            Show(wnd, "message_text_34");
            return;
        case TypedNameCheck::Forbidden:
            Show(wnd, "message_text_35");
            return;
        case TypedNameCheck::Ok:
            break;
    }
    // RenameProfile results 0 and 2 each have their own message, and kProfileWriteFailed gets the
    // folder report; any other result shows nothing.
    const int r = p.bar->RenameProfile(name);
    if (r == 0)
        Show(wnd, "message_text_5");
    else if (r == 2)
        Show(wnd, "message_text_25");
    else if (r == kProfileWriteFailed)
        ShowWriteFailed(wnd, *p.bar);
}

}  // namespace

// Light modes are limited only for devices that expose them, and dpiStages is always the mouse
// stage count. A dpiCode clamp exists only for a mouse.
ImportLimits LimitsOf(COrvaneUSBDevice& device) {
    ImportLimits limits;
    if (auto* common = dynamic_cast<COrvaneDeviceCommon*>(&device))
        limits.lightModes = static_cast<int>(common->LightModes().Size());
    limits.dpiStages = kMouseStageCount;
    if (auto* mouse = dynamic_cast<COrvaneMouseDevice*>(&device)) {
        const DpiCoding coding = DpiCoding::From(mouse->Info());
        // The clamp range is the slider range when there is one. Failing that, a coding with a
        // step allows 0 up to the code of kDpiTextMax; otherwise the full 16-bit range applies.
        std::pair<int, int> range{0, 0xFFFF};
        if (auto r = SliderRangeOf(coding))
            range = *r;
        else if (coding.step)
            range = {0, std::clamp(DpiToCode(coding, kDpiTextMax, 0xFFFF), 0, 0xFFFF)};
        // The lambda keeps copies of coding and range, so it still works after this call returns.
        // It keeps only the low 16 bits of the stored value: 70000 becomes 4464 before it is
        // decoded, clamped and encoded again.
        limits.dpiCode = [coding, range](int64_t stored) -> int64_t {
            DpiStage stage;
            stage.dpiX = static_cast<uint16_t>(stored);
            const int code = std::clamp(StageCode(stage, coding.sensor), range.first, range.second);
            StoreStageCode(stage, coding.sensor, code);
            return stage.dpiX;
        };
    }
    return limits;
}

namespace {

// The dialog setup shared by import and export; only the title differs.
platform::FileDialogRequest ProfileFileRequest(CMainWnd& wnd, const char* titleKey) {
    platform::FileDialogRequest req;
    req.title = Text(wnd, titleKey);
    req.filterName = Text(wnd, "profile_file_filter");
    req.filterPattern = "*.json";
    req.defaultExtension = kProfileExportExtension;
    return req;
}

void OnImport(CMainWnd& wnd) {
    Page p = CurrentPage(wnd);
    if (!p.bar)
        return;
    const auto file = platform::AskFileToOpen(ProfileFileRequest(wnd, "profile_import_title"));
    if (!file)
        return;
    // A refused document stops the import before the bar changes. in.corrected counts values that
    // were brought within the limits instead of being refused.
    ImportedProfile in =
        ReadImportDocument(*file, p.device->DefaultDataFile(), LimitsOf(*p.device));
    if (in.refusal != ImportRefusal::None) {
        platform::Trace("profile import refused: %s\n", file->string().c_str());
        Show(wnd, "profile_import_refused");
        return;
    }
    const int corrected = in.corrected;
    const int r = p.bar->ImportProfile(std::move(in.document), in.baseName);
    ReportAppend(wnd, *p.bar, r);
    // The correction notice follows only a successful append (0), after ReportAppend has had its
    // say.
    if (r == 0 && corrected > 0)
        Show(wnd, "profile_import_corrected");
}

void OnExport(CMainWnd& wnd) {
    Page p = CurrentPage(wnd);
    if (!p.bar)
        return;
    const auto source = p.bar->GetProfilePathAt(p.bar->GetSelectedIndex());
    // An empty path means the selection has no file, so there is nothing to export.
    if (source.empty())
        return;
    platform::FileDialogRequest req = ProfileFileRequest(wnd, "profile_export_title");
    // The file's stem is the fallback name; with a valid selection, the profile's shown name
    // replaces it.
    req.suggestedName = source.stem().string() + kProfileExportExtension;
    if (p.bar->GetSelectedIndex() >= 0)
        req.suggestedName =
            ShownProfileName(p.bar->List().Entries()[p.bar->GetSelectedIndex()].name) +
            kProfileExportExtension;
    const auto chosen = platform::AskFileToSave(req);
    if (!chosen || chosen->empty())
        return;
    // The extension is applied before the same-file and overwrite checks, so both test the file
    // that will actually be written.
    const std::filesystem::path target = WithExportExtension(*chosen);
    if (IsSameFile(source, target)) {
        Show(wnd, "profile_export_same");
        return;
    }
    std::error_code ec;
    // The error_code form of exists does not throw; on an error it returns false, so no overwrite
    // question is asked.
    if (std::filesystem::exists(target, ec) && !Show(wnd, "profile_export_overwrite", true))
        return;
    if (ExportProfileDocument(source, target) != ExportResult::Written)
        Show(wnd, "profile_export_failed");
}

}  // namespace

void ReportProfileListRepair(CMainWnd& wnd) {
    COrvaneUSBDevice* d = wnd.SelectedDevice();
    CDeviceProfileUI* bar = d ? ProfileBarOf(*d) : nullptr;
    if (!bar)
        return;
    // A list that could not be written at load is told once; with no folder at all the user was
    // already told that the folder cannot be made.
    if (bar->LastLoad().writeFailed && !bar->IsWriteFailureTold() &&
        !bar->List().Folder().empty()) {
        // The told flag is set before the message, so a second pass shows nothing.
        // TakeRepairNotice also hands out its notice only once.
        bar->SetWriteFailureTold();
        ShowWriteFailed(wnd, *bar);
    }
    const auto notice = bar->TakeRepairNotice();
    if (!notice)
        return;
    ShowPlain(wnd, FillPlaceholder(Text(wnd, "profile_list_rebuilt"), notice->string()));
}

// Only the first mark found is replaced, and "%d" is tried before "%s": "Saved %s as %d" with
// value 7 gives "Saved %s as 7". Text with neither mark comes back unchanged.
std::string FillPlaceholder(const std::string& text, const std::string& value) {
    for (const char* mark : {"%d", "%s"}) {
        const auto at = text.find(mark);
        if (at != std::string::npos)
            return text.substr(0, at) + value + text.substr(at + 2);
    }
    return text;
}

// 0 gives no message and -1 has its own. The keyboard rule shows r itself. The mouse rule compares
// 4r with 128 times the capacity, in 64 bits so the products cannot overflow: with capacity 10 and
// r 1300, 5200 > 1280 gives n = (1300 − 1280)/4 + 1 = 6, and r 300 gives 1200 ≤ 1280, so n = 300 −
// 250 = 50.
std::string MacroResultMessage(CMainWnd& wnd, int32_t r, int capacityUnits, bool keyboardRule) {
    if (r == 0)
        return {};
    if (r == -1)
        return Text(wnd, "message_text_7");
    std::string key;
    int64_t n;
    if (keyboardRule) {
        key = "message_text_16";
        n = r;
    } else if (4 * static_cast<int64_t>(r) > 128 * static_cast<int64_t>(capacityUnits)) {
        key = "message_text_16";
        n = (static_cast<int64_t>(r) - 128 * capacityUnits) / 4 + 1;
    } else {
        key = "message_text_26";
        n = static_cast<int64_t>(r) - 250;
    }
    // The language text is only a template: its placeholder is replaced, never interpreted.
    return FillPlaceholder(Text(wnd, key), std::to_string(n));
}

void SelectProfileMenuTab(COrvaneUSBDevice& page, int n) {
    if (CDeviceProfileUI* bar = ProfileBarOf(page))
        bar->SelectMenuTab(n);
}

// The selection is saved first. Then, in order: the device gets the profile id, loads the profile,
// repairs its macro keys, redraws the page and queues the block; after that the macros are
// collected and written with keyboardRule false for every kind.
void SwitchProfile(CMainWnd& wnd) {
    Page p = CurrentPage(wnd);
    if (!p.bar)
        return;
    COrvaneUSBDevice& d = *p.device;
    if (!p.bar->SelectProfile(p.bar->GetSelectedIndex(), 0)) {
        ShowWriteFailed(wnd, *p.bar);
        return;  // the page keeps the profile the disk has selected
    }
    const std::string id = p.bar->GetCurrentProfileId();
    if (auto* mouse = dynamic_cast<COrvaneMouseDevice*>(&d))
        mouse->SetProfileId(id);
    else if (auto* keyboard = dynamic_cast<COrvaneKeyboardDevice*>(&d))
        keyboard->SetProfileId(id);
    platform::Trace("profile switch: %s\n", id.c_str());
    d.LoadCurrentProfile();
    d.RepairMacroKeys();
    d.RefreshPage();
    WritePage(d);
    // The keyboard's custom mode shows the profile's own colour group: it goes to its bank.
    if (auto* keyboard = dynamic_cast<COrvaneKeyboardDevice*>(&d))
        keyboard->ReloadCustomGroup();
    d.CollectMacroList();
    WriteMacrosAndKeys(wnd, d, false);
    if (IsKind(d, kProfileKindMouse))
        HideInPage(wnd, "keyset_layout");
}

void BindProfileRoutes(RouteTable& click, CMainWnd& wnd) {
    // Each handler holds the window by pointer and looks up the current page when it is clicked,
    // not when it is bound.
    CMainWnd* w = &wnd;
    click.SetHandler("device_add_btn", [w](ui::TNotifyUI&, int) {
        Page p = CurrentPage(*w);
        if (p.bar)
            ReportAppend(*w, *p.bar, p.bar->AddProfile());
    });
    click.SetHandler("device_copy_btn", [w](ui::TNotifyUI&, int) {
        Page p = CurrentPage(*w);
        if (p.bar)
            ReportAppend(*w, *p.bar, p.bar->CopyProfile());
    });
    click.SetHandler("device_sub_btn", [w](ui::TNotifyUI&, int) {
        Page p = CurrentPage(*w);
        // Deleting is refused without a message when fewer than two profiles remain, so the list
        // keeps at least one.
        if (!p.bar || p.bar->GetProfileCount() < 2 || !Show(*w, "message_text_30", true))
            return;
        if (!p.bar->DeleteProfile()) {
            ShowWriteFailed(*w, *p.bar);
            return;
        }
        SwitchProfile(*w);  // the page follows the new selection
    });
    click.SetHandler("device_import_btn", [w](ui::TNotifyUI&, int) { OnImport(*w); });
    click.SetHandler("device_export_btn", [w](ui::TNotifyUI&, int) { OnExport(*w); });
    click.SetHandler("device_reset_btn", [w](ui::TNotifyUI&, int) { OnReset(*w); });
    click.SetHandler("device_profile_edit_save_btn", [w](ui::TNotifyUI&, int) { OnRename(*w); });
    // Restoring defaults needs no profile bar. The keys are written, or for a mouse queued with
    // false and no callback, before the settings block is queued.
    click.SetHandler("default_btn", [w](ui::TNotifyUI&, int) {
        COrvaneUSBDevice* d = w->SelectedDevice();
        if (!d || !Show(*w, "message_text_22", true))
            return;
        d->RestoreDefaults();
        if (auto* mouse = dynamic_cast<COrvaneMouseDevice*>(d))
            mouse->QueueKeyWrites(false);
        else
            d->WriteKeys(0);
        WritePage(*d);
    });
    click.SetHandler("profile_fun_spread_btn", [w](ui::TNotifyUI&, int) {
        Page p = CurrentPage(*w);
        // Toggles the menu between shown and hidden.
        if (p.bar)
            p.bar->ShowMenu(!p.bar->IsMenuShown());
    });
}

}  // namespace dravik
