/*
 * Keeps the main window's device pages in step with the device list. It builds a page, a tab and a
 * power panel per device model, opens a device's command link or notification channel as its rows
 * arrive, and on removal closes them and hides the tab. Rows are first mapped to the row whose
 * identity a page holds (CanonicalRowOf, CommandRowOf), and DeviceOfRow finds pages by that
 * identity, not by position. Visibility always goes through ShowTab and HideTab, which end in
 * AfterVisibilityChange, so the power bar, the no-device overlay and the sync buttons follow the
 * number of visible tabs. A device present on both cable and receiver moves between them through
 * Switch without its page being rebuilt.
 */
#include "discovery/DeviceDiscovery.h"

#include "devices/OrvaneUSBDevice.h"
#include "discovery/DeviceOption.h"
#include "discovery/DiscoveryMessages.h"
#include "discovery/MpDevicePower.h"
#include "discovery/NoDevicePage.h"
#include "platform/Clock.h"
#include "platform/Trace.h"
#include "protocol/CommandSet.h"
#include "ui/BasicControls.h"
#include "ui/Window.h"

namespace dravik {
namespace {

// Control names looked up in the main window's layout through the host's paint manager.
constexpr const char* kTabStrip = "device_select_layout";
constexpr const char* kPageSwitch = "device_switch";
constexpr const char* kPowerSwitch = "device_power_switch";
constexpr const char* kOverlay = "No_device_Link";
// Together with the sleep below, the receiver is asked at most 26 times, 50 ms apart. That adds up
// to 1.3 s of sleeping on top of the queries themselves.
constexpr int kReceiverQueryTries = 26;
constexpr uint32_t kReceiverQuerySleepMs = 50;

}  // namespace

// Returns null while the host has no paint manager. The callers here test the result, directly or
// through dynamic_cast, before using it.
ui::CControlUI* DeviceDiscovery::Find(const std::string& name) const {
    return host_.manager ? host_.manager->FindControl(name) : nullptr;
}

void DeviceDiscovery::Init() {
    list_.Reset();
}

// Finds the command-role row with the same vendor, product and kind. The scan runs from the top,
// so the first match wins; -1 when there is none.
int DeviceDiscovery::CanonicalRowOf(const DeviceEntry& e) const {
    const auto rows = list_.Snapshot();
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].vendorId == e.vendorId && rows[r].productId == e.productId &&
            rows[r].kind == e.kind && rows[r].role == kRoleCommand)
            return static_cast<int>(r);
    return -1;
}

// Maps any row to the row whose identity a page holds. A non-command row first goes to its kind's
// command row. A receiver command row whose partner link is mutual then goes to that partner.
// Example: a receiver's notification row maps to the receiver's command row, then to the paired
// row.
int DeviceDiscovery::CommandRowOf(int row) const {
    const auto rows = list_.Snapshot();
    if (row < 0 || static_cast<size_t>(row) >= rows.size())
        return -1;
    int r = row;
    if (rows[r].role != kRoleCommand)
        r = CanonicalRowOf(rows[r]);
    if (r < 0)
        return -1;
    const DeviceEntry& e = rows[r];
    // The partner is taken only when both rows name each other and the index is in range.
    // Otherwise the receiver row itself is returned.
    if (IsReceiverKind(e.kind) && e.hasPartner && e.partnerRow < rows.size() &&
        rows[e.partnerRow].hasPartner && rows[e.partnerRow].partnerRow == r)
        return e.partnerRow;
    return r;
}

// Returns the first row whose identity matches, or -1 when none does.
int DeviceDiscovery::RowOfIdentity(const DeviceEntry& identity) const {
    const auto rows = list_.Snapshot();
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].SameIdentity(identity))
            return static_cast<int>(r);
    return -1;
}

// Lists are keyed by cable kind, so a receiver kind shares the list of its cable device. Kinds
// with no cable kind here get null.
std::vector<COrvaneUSBDevice*>* DeviceDiscovery::ListOfKind(int kind) {
    switch (CableKindOf(static_cast<uint16_t>(kind))) {
        case kKindKeyboard:
            return &keyboards_;
        case kKindMouse:
            return &mice_;
        case kKindMousePad:
            return &pads_;
        case kKindHeadset:
            return &headsets_;
        default:
            return nullptr;
    }
}

// Order is mice, keyboards, pads, then headsets. DeviceOfRow returns the first page that matches
// in this order.
std::vector<COrvaneUSBDevice*> DeviceDiscovery::AllDevices() const {
    std::vector<COrvaneUSBDevice*> all;
    for (const auto* v : {&mice_, &keyboards_, &pads_, &headsets_})
        all.insert(all.end(), v->begin(), v->end());
    return all;
}

void DeviceDiscovery::FinishDeviceWork(uint32_t boundMs) {
    // The workers run side by side: they share one deadline instead of one bound each.
    const uint64_t deadline = platform::NowMs() + boundMs;
    for (COrvaneUSBDevice* d : AllDevices()) {
        const uint64_t now = platform::NowMs();
        if (d->Worker().WaitIdle(deadline > now ? static_cast<uint32_t>(deadline - now) : 0))
            continue;
        platform::Trace("%s: device work cut at exit\n", d->GetKindName().c_str());
        // A worker that misses the deadline loses its queued jobs, and its link is detached so
        // that the job in progress ends.
        d->Worker().DropQueued();
        d->Link().Detach();  // the running job ends at its next exchange
    }
}

// Same as AllDevices but without headsets, in the order mice, pads, keyboards.
std::vector<COrvaneUSBDevice*> DeviceDiscovery::LightDevices() const {
    std::vector<COrvaneUSBDevice*> all;
    for (const auto* v : {&mice_, &pads_, &keyboards_})
        all.insert(all.end(), v->begin(), v->end());
    return all;
}

COrvaneUSBDevice* DeviceDiscovery::DeviceOfRow(int commandRow) const {
    // A row of -1, as CommandRowOf returns for an unknown row, means no page.
    if (commandRow < 0)
        return nullptr;
    const DeviceEntry identity = list_.Entry(static_cast<size_t>(commandRow));
    // The page is matched by the identity stored in it, not by its position in the list.
    for (COrvaneUSBDevice* d : AllDevices())
        if (d->GetDeviceEntry().SameIdentity(identity))
            return d;
    return nullptr;
}

// --- tabs ---------------------------------------------------------------------------------

int DeviceDiscovery::TabCount() const {
    auto* strip = dynamic_cast<ui::CContainerUI*>(Find(kTabStrip));
    // The tabs are the items of the tab strip. With no strip there are none, and every loop below
    // does nothing.
    return strip ? strip->GetCount() : 0;
}

CDeviceOptionUI* DeviceDiscovery::TabAt(int index) const {
    auto* strip = dynamic_cast<ui::CContainerUI*>(Find(kTabStrip));
    return strip ? dynamic_cast<CDeviceOptionUI*>(strip->GetItemAt(index)) : nullptr;
}

int DeviceDiscovery::TabIndexOf(const CDeviceOptionUI* tab) const {
    for (int i = 0; i < TabCount(); ++i)
        if (TabAt(i) == tab)
            return i;
    return -1;
}

int DeviceDiscovery::TabIndexOfOptionRow(int optionRow) const {
    for (int i = 0; i < TabCount(); ++i) {
        CDeviceOptionUI* tab = TabAt(i);
        if (tab && tab->GetDevice() && tab->GetDevice()->GetOptionRow() == optionRow)
            return i;
    }
    return -1;
}

int DeviceDiscovery::CountVisibleTabs() const {
    int n = 0;
    for (int i = 0; i < TabCount(); ++i)
        if (CDeviceOptionUI* tab = TabAt(i); tab && tab->IsVisible())
            ++n;
    return n;
}

// Returns the first tab that is both visible and selected. Null means no device is shown, which
// UpdateOverlay answers with the no-device page.
COrvaneUSBDevice* DeviceDiscovery::SelectedDevice() const {
    for (int i = 0; i < TabCount(); ++i) {
        CDeviceOptionUI* tab = TabAt(i);
        if (tab && tab->IsVisible() && tab->IsOptionSelected())
            return tab->GetDevice();
    }
    return nullptr;
}

void DeviceDiscovery::ShowTab(int index, bool visible, bool select) {
    CDeviceOptionUI* tab = TabAt(index);
    if (!tab)
        return;
    tab->SetVisible(visible);
    // Only when selecting does the page area switch to the tab's page. The power switch shows the
    // tab's power page, or is hidden when the tab has none (a negative index).
    if (select) {
        if (auto* pages = dynamic_cast<ui::CTabLayoutUI*>(Find(kPageSwitch)))
            pages->SelectItem(tab->GetPageIndex());
        if (ui::CControlUI* power = Find(kPowerSwitch)) {
            if (tab->GetPowerPageIndex() < 0) {
                power->SetVisible(false);
            } else {
                power->SetVisible(true);
                if (auto* powerPages = dynamic_cast<ui::CTabLayoutUI*>(power))
                    powerPages->SelectItem(tab->GetPowerPageIndex());
            }
        }
    }
    COrvaneUSBDevice* device = tab->GetDevice();
    // Armed whenever the device has a power panel and an open link, so the first power poll runs
    // 50 ms later.
    if (device && device->HasPowerPanel() && device->Link().IsOpen())
        tab->SetTimer(kTimerPower, 50);
    // The option button follows select, so a call with select false also clears the tab's
    // selection.
    if (ui::COptionUI* option = tab->OptionButton())
        option->Selected(select);
    AfterVisibilityChange();
}

void DeviceDiscovery::AfterVisibilityChange() {
    const int visible = CountVisibleTabs();
    if (visible == 0) {
        // The battery of a device that is gone would still show its last reading: with no device
        // there is no power bar at all. Showing a tab again brings it back.
        if (auto* power = dynamic_cast<ui::CTabLayoutUI*>(Find(kPowerSwitch))) {
            power->SelectItem(0);
            power->SetVisible(false);
        }
        if (auto* pages = dynamic_cast<ui::CTabLayoutUI*>(Find(kPageSwitch)))
            pages->SelectItem(0);
    }
    UpdateOverlay();
    // Syncing needs two or more visible tabs. With fewer, sync is switched off on every page.
    const bool several = visible > 1;
    if (host_.severalDevices)
        host_.severalDevices(several);
    if (!several)
        for (COrvaneUSBDevice* d : AllDevices())
            d->SetSyncActive(false);
    int marked = 0;
    for (int i = 0; i < TabCount(); ++i) {
        CDeviceOptionUI* tab = TabAt(i);
        if (tab && tab->IsVisible() && tab->SynchroButton() && tab->SynchroButton()->IsSelected())
            ++marked;
    }
    // Fewer than two visible tabs marked for sync cannot sync anything, so every sync button is
    // cleared, hidden tabs included.
    if (marked < 2)
        for (int i = 0; i < TabCount(); ++i)
            if (CDeviceOptionUI* tab = TabAt(i); tab && tab->SynchroButton())
                tab->SynchroButton()->Selected(false, false);
}

void DeviceDiscovery::HideTab(int index) {
    CDeviceOptionUI* tab = TabAt(index);
    if (!tab)
        return;
    int picked = -1;
    // Only hiding the selected tab needs care. Its child windows and key capture are closed first,
    // and the first other visible tab is picked to take its place.
    if (tab->IsVisible() && tab->IsOptionSelected()) {
        if (host_.closeChildWindows)
            host_.closeChildWindows();
        if (host_.endKeyCapture)
            host_.endKeyCapture();
        for (int i = 0; i < TabCount(); ++i)
            if (i != index && TabAt(i) && TabAt(i)->IsVisible()) {
                picked = i;
                break;
            }
    }
    // Hidden before the new tab is selected, so the count seen by ShowTab's visibility handling
    // already leaves this tab out.
    ShowTab(index, false, false);
    if (picked >= 0)
        ShowTab(picked, true, true);
}

void DeviceDiscovery::SelectAdjacentTab(int direction) {
    int current = -1;
    for (int i = 0; i < TabCount(); ++i)
        if (TabAt(i) && TabAt(i)->IsVisible() && TabAt(i)->IsOptionSelected()) {
            current = i;
            break;
        }
    if (current < 0)
        return;
    // Walks from the selected tab in the given direction to the next visible tab, with no wrap at
    // either end. Example: with tab 2 selected, direction -1, tab 1 hidden and tab 0 visible, tab
    // 0 is selected.
    for (int i = current + direction; i >= 0 && i < TabCount(); i += direction)
        if (TabAt(i) && TabAt(i)->IsVisible()) {
            ShowTab(i, true, true);
            return;
        }
}

void DeviceDiscovery::RetranslateTabs() {
    for (int i = 0; i < TabCount(); ++i)
        if (CDeviceOptionUI* tab = TabAt(i))
            tab->RetranslateTooltip();
}

// Records the index, display kind and variant of the first selected tab, whether it is visible or
// not. It then points the power switch at that tab's power page, or hides the switch.
void DeviceDiscovery::OnTabSelected() {
    for (int i = 0; i < TabCount(); ++i) {
        CDeviceOptionUI* tab = TabAt(i);
        if (!tab || !tab->IsOptionSelected())
            continue;
        selectedIndex_ = i;
        selectedKind_ = tab->GetDisplayKind();
        selectedVariant_ = tab->GetVariant();
        if (ui::CControlUI* power = Find(kPowerSwitch)) {
            if (tab->GetPowerPageIndex() < 0) {
                power->SetVisible(false);
            } else {
                power->SetVisible(true);
                if (auto* pages = dynamic_cast<ui::CTabLayoutUI*>(power))
                    pages->SelectItem(tab->GetPowerPageIndex());
            }
        }
        return;
    }
}

void DeviceDiscovery::OnDeviceTab(uint64_t optionRow, int64_t state) {
    const int index = TabIndexOfOptionRow(static_cast<int>(optionRow));
    if (index < 0)
        return;
    // State 0 hides the tab. State 1 shows it only if it is hidden, and selects it only when no
    // other tab is visible. Any other state does nothing.
    if (state == 0) {
        HideTab(index);
    } else if (state == 1 && !TabAt(index)->IsVisible()) {
        ShowTab(index, true, CountVisibleTabs() == 0);
    }
}

void DeviceDiscovery::OnLinkConfirmed(uint64_t confirmed) {
    // Any nonzero value counts as confirmed.
    linkConfirmed_ = confirmed != 0;
    UpdateOverlay();
}

void DeviceDiscovery::UpdateOverlay() {
    // The no-device page stands in for a device page only when there is none to show, or when
    // the shown device holds its link for a firmware update and can do nothing else. A second
    // device arriving, a restore or a second launch never covers a working page.
    COrvaneUSBDevice* shown = SelectedDevice();
    const bool none = CountVisibleTabs() == 0 || !shown;
    // A link suspended for a firmware update covers the shown page even though its tab is visible.
    const bool held = shown && shown->Link().IsSuspended();
    if (ui::CControlUI* overlay = Find(kOverlay))
        overlay->SetVisible(none || held);
    // The no-device page is refreshed only when it stands in for missing devices, not when it
    // covers a held link.
    if (none && host_.manager)
        RefreshNoDevicePage(*host_.manager);
}

// --- pages --------------------------------------------------------------------------------

void DeviceDiscovery::CreateStartupPages() {
    // CreatePage returns null when a row is out of range, so a shorter list just builds fewer
    // start pages.
    CreatePage(4, 0);
    CreatePage(0, 0);
    if (host_.manager)
        RefreshNoDevicePage(*host_.manager);  // the page shows from the start
    // No tab shows yet: the window starts as it is once the last device has gone (no power
    // bar with a reading of nothing).
    AfterVisibilityChange();
}

// Expects a command row. A receiver row with a partner is swapped for its partner's entry, so the
// page's identity is the partner row's. The option is then matched on vendor, product, cable kind
// and variant.
COrvaneUSBDevice* DeviceDiscovery::CreatePage(int canonicalRow, int variant) {
    if (canonicalRow < 0 || static_cast<size_t>(canonicalRow) >= list_.Size())
        return nullptr;
    DeviceEntry identity = list_.Entry(static_cast<size_t>(canonicalRow));
    if (IsReceiverKind(identity.kind) && identity.hasPartner)
        identity = list_.Entry(identity.partnerRow);
    const uint16_t kind = CableKindOf(identity.kind);
    int k = -1;
    const auto& options = DeviceOptions();
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i].vendorId == identity.vendorId &&
            options[i].productId == identity.productId && options[i].kind == kind &&
            options[i].variant == variant) {
            k = static_cast<int>(i);
            break;
        }
    auto* tabs = dynamic_cast<ui::CContainerUI*>(Find(kTabStrip));
    auto* pages = dynamic_cast<ui::CContainerUI*>(Find(kPageSwitch));
    auto* powers = dynamic_cast<ui::CContainerUI*>(Find(kPowerSwitch));
    if (k < 0 || !tabs || !pages || !powers)
        return nullptr;
    const DeviceOptionRow& option = options[k];
    // DevicePages is indexed with the same k as DeviceOptions, so the two tables must stay row for
    // row aligned.
    const DevicePageRow& pageRow = DevicePages()[k];

    ui::CDialogBuilder powerBuilder, tabBuilder, pageBuilder;
    ui::CControlUI* powerRoot =
        powerBuilder.Create(kPowerPanelLayout, "", host_.callback, host_.manager);
    ui::CControlUI* tabRoot =
        tabBuilder.Create(option.tabLayout, "", host_.callback, host_.manager);
    ui::CControlUI* pageRoot =
        pageBuilder.Create(pageRow.pageLayout, "", host_.callback, host_.manager);
    auto* power = dynamic_cast<CMpDevicePowerUI*>(powerRoot);
    auto* tab = dynamic_cast<CDeviceOptionUI*>(tabRoot);
    auto* device = dynamic_cast<COrvaneUSBDevice*>(pageRoot);
    // If any of the three layouts fails to build as its expected type, all three roots are deleted
    // before anything is added. No half-built page stays in the window.
    if (!power || !tab || !device) {
        platform::Trace("device page %s could not be built", option.kindName);
        delete powerRoot;
        delete tabRoot;
        delete pageRoot;
        return nullptr;
    }

    powers->Add(power);
    power->SetKind(option.kind, option.variant);
    powerPanels_.push_back(power);

    device->SetManager(host_.manager, nullptr, false);
    // The setters follow the order the page header asks for. InitPage runs only after all of them,
    // so it sees the layout, counts, entry and model set here.
    device->SetPageLayout(pageRow.pageLayout);
    device->SetMainWindow(host_.window);
    device->SetKeyCount(pageRow.keyCount);
    device->SetLightCount(pageRow.lightCount);
    device->SetOptionRow(k);
    device->SetHasPowerPanel(pageRow.hasPowerPanel);
    // Only mouse pages take the page table's extra value.
    if (kind == kKindMouse)
        device->SetExtra(pageRow.extra);
    device->SetProfileName("");
    device->SetKindName(option.kindName);
    device->SetPowerPanel(power);
    device->SetDeviceEntry(identity);
    device->SelectDevice(option.modelIndex);
    device->SetLightLibraryName(pageRow.lightLibrary);
    device->InitPage();
    pages->Add(device);
    if (auto* list = ListOfKind(kind))
        list->push_back(device);

    tabs->Add(tab);
    tab->SetName(std::string("device_option_") + option.kindName);
    if (ui::COptionUI* button = tab->OptionButton())
        button->SetGroup(option.tabGroup);
    // The tab stores the page's index in the page switch and the power panel's index in the power
    // switch. ShowTab and OnTabSelected select by these indices.
    tab->BindPage(kPageSwitch, pages->GetItemIndex(device));
    tab->BindPowerPage(option.powerSwitchLayout, powers->GetItemIndex(power));
    tab->SetKind(option.kind, option.variant);
    // Every tab starts hidden. It shows once its device's link opens, or when OnDeviceTab is asked
    // to show it.
    tab->SetVisible(false);
    if (ui::CControlUI* label = host_.manager->FindSubControlByName(tab, "device_name"))
        label->SetText(tab->NameKey());  // the layout's label translates it
    device->BindTab(tab);
    tab->SetSelectPanel(device->GetSelectPanel());
    return device;
}

// --- arrival and removal ------------------------------------------------------------------

void DeviceDiscovery::OnArrival(uint64_t row) {
    if (row >= list_.Size())
        return;
    const DeviceEntry e = list_.Entry(row);
    // d is the row a new page is built from, and commandRow is the row used to find an existing
    // page.
    const int d = CanonicalRowOf(e);
    const int commandRow = CommandRowOf(static_cast<int>(row));
    switch (e.kind) {
        case kKindKeyboard:
        case kKindKeyboardReceiver:
            platform::Trace("添加一个键盘设备");
            break;
        case kKindMouse:
        case kKindMouseReceiver:
            platform::Trace("添加一个鼠标设备");
            break;
        case kKindMousePad:
        case kKindHeadset:
            platform::Trace("添加一个鼠标垫设备");
            break;
        default:
            // Rows of any other kind are ignored: no page, no link, no restore.
            return;
    }
    // A page is built once per identity. A device's second row, such as its receiver or
    // notification interface, reuses that page.
    if (!DeviceOfRow(commandRow))
        CreatePage(d, 0);
    // Pads and headsets only open their own cable. Keyboards and mice go through ArriveLinked,
    // which handles receivers and partner rows.
    if (e.kind == kKindMousePad || e.kind == kKindHeadset)
        ArriveWired(static_cast<int>(row), e);
    else
        ArriveLinked(static_cast<int>(row), e);
    if (host_.restoreAndActivate)
        host_.restoreAndActivate();
}

bool DeviceDiscovery::PartnerBound(int row, const DeviceEntry& e) const {
    if (!e.hasPartner)
        return false;
    const DeviceEntry partner = list_.Entry(e.partnerRow);
    return partner.hasPartner && partner.partnerRow == row && partner.active &&
           !partner.path.empty();
}

void DeviceDiscovery::ArriveLinked(int row, const DeviceEntry& e) {
    const int commandRow = CommandRowOf(row);
    COrvaneUSBDevice* device = DeviceOfRow(commandRow);
    if (!device)
        return;
    if (e.role == kRoleNotification) {
        device->OpenNotification(e.path, e.kind);
        return;
    }
    // If the partner connection is already present, a cable arriving moves the device onto the
    // cable. A receiver arriving second leaves everything as it is.
    if (PartnerBound(row, e)) {
        if (!IsReceiverKind(e.kind))
            Switch(device, true);
        return;  // the cable stays in use when the receiver comes second
    }
    DeviceLink& link = device->Link();
    // Attach is tried only on a closed link. On success the page's identity is refreshed from the
    // command row.
    if (!link.IsOpen() && link.Attach(e.path, IsReceiverKind(e.kind)))
        device->SetDeviceEntry(list_.Entry(static_cast<size_t>(commandRow)));
    if (!link.IsOpen())
        return;  // the tab stays hidden until the interface can be opened
    CDeviceOptionUI* tab = device->GetTab();
    const int index = TabIndexOf(tab);
    if (!tab || index < 0)
        return;
    // This tab itself is left out of the count, so if the only shown tab arrives again it is still
    // selected. Example: one visible tab, this one, gives 1 - 1 = 0, so it is selected.
    const bool otherVisible = CountVisibleTabs() - (tab->IsVisible() ? 1 : 0) > 0;
    // A receiver opening does not show the tab, but the connect timer is still armed.
    if (!IsReceiverKind(e.kind))
        ShowTab(index, true, !otherVisible);
    tab->SetTimer(kTimerConnect, 500);
}

void DeviceDiscovery::ArriveWired(int row, const DeviceEntry& e) {
    COrvaneUSBDevice* device = DeviceOfRow(CommandRowOf(row));
    if (!device)
        return;
    if (e.role == kRoleNotification) {
        device->OpenNotification(e.path, e.kind);
        return;
    }
    DeviceLink& link = device->Link();
    if (!link.IsOpen()) {
        // No mode is selected: these links keep their initial chunk size.
        std::lock_guard lock(link.ExchangeLock());
        // Opened under the exchange lock, so no exchange on this link can run while its handle is
        // being opened.
        if (link.Wired().Open(e.path, true, true, true, false))
            link.SetOpen(true);
    }
    if (!link.IsOpen())
        return;
    CDeviceOptionUI* tab = device->GetTab();
    const int index = TabIndexOf(tab);
    if (!tab || index < 0)
        return;
    const bool otherVisible = CountVisibleTabs() - (tab->IsVisible() ? 1 : 0) > 0;
    ShowTab(index, true, !otherVisible);
    tab->SetTimer(kTimerConnect, 500);
}

void DeviceDiscovery::OnRemoval(uint64_t row) {
    if (row >= list_.Size())
        return;
    const DeviceEntry e = list_.Entry(row);
    COrvaneUSBDevice* device = DeviceOfRow(CommandRowOf(static_cast<int>(row)));
    if (!device)
        return;
    // A notification row only closes its own channel. The command link and the tab stay.
    if (e.role == kRoleNotification) {
        device->CloseNotification(e.kind);
        return;
    }
    // If the partner connection is still present, losing the cable moves the device to the
    // receiver and the page stays. Losing the receiver changes nothing.
    if (PartnerBound(row, e)) {
        if (!IsReceiverKind(e.kind))
            Switch(device, false);
        return;
    }
    // Jobs not started for the gone device are dropped; a running one fails at its next
    // exchange once the link is closed (a pending read is aborted).
    device->Worker().DropQueued();
    device->FlushPendingSaves();
    // Cleared so that the device, when it arrives again, does not bring back a held link, which
    // UpdateOverlay would cover with the no-device page.
    device->Link().SetSuspended(false);
    device->Link().Detach();
    device->StopLightThread();
    HideTab(TabIndexOf(device->GetTab()));
    if (e.kind == kKindMouse || e.kind == kKindMouseReceiver)
        platform::Trace("鼠标设备丢失");
    else if (e.kind == kKindKeyboard || e.kind == kKindKeyboardReceiver)
        platform::Trace("键盘设备丢失");
}

bool DeviceDiscovery::Switch(COrvaneUSBDevice* device, bool toCable) {
    // The page holds the cable row's identity, because CreatePage swaps a receiver for its
    // partner. So this row is the cable and its partner the receiver.
    const int cableRow = RowOfIdentity(device->GetDeviceEntry());
    if (cableRow < 0)
        return false;
    const DeviceEntry cable = list_.Entry(static_cast<size_t>(cableRow));
    if (!cable.hasPartner)
        return false;
    const std::string path = toCable ? cable.path : list_.Entry(cable.partnerRow).path;
    DeviceLink& link = device->Link();
    // The same mouse or keyboard on its other connection: what was read over the first one
    // (the key image above all) stays valid, so every write keeps working after the switch.
    if (!link.HandOver(path, !toCable))
        return false;  // the connection in use was not touched: the device stays on it
    CDeviceOptionUI* tab = device->GetTab();
    if (!toCable) {
        if (device->HasPowerPanel()) {
            // The receiver may take a while to find the mouse: asked on the device's worker,
            // and the first power poll is queued after the asking.
            device->Worker().Submit("", [&link] {
                // Stops early once the link closes, for example when the device is removed while
                // the receiver is still being asked.
                for (int i = 0; i < kReceiverQueryTries && link.IsOpen(); ++i) {
                    if (QueryReceiverLink(link))
                        break;
                    platform::Trace("获取2.4G模式失败");
                    platform::SleepMs(kReceiverQuerySleepMs);
                }
            });
            device->PollPowerStatus();
        }
        // The receiver link is checked again 2 s later, on the tab's timer.
        if (tab)
            tab->SetTimer(kTimerReceiverCheck, 2000);
    } else {
        if (tab)
            tab->SetTimer(kTimerConnect, 500);
        // Posts the option row and state 1, the pair OnDeviceTab takes to show a hidden tab, so
        // the tab shows again once the cable is in use.
        ui::SendMessage(host_.window, kMsgDeviceTab, static_cast<uint64_t>(device->GetOptionRow()),
                        1);
        if (device->HasPowerPanel())
            device->PollPowerStatus();
    }
    return true;
}

}  // namespace dravik
