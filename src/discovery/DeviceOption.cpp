#include "discovery/DeviceOption.h"

#include <algorithm>

#include "devices/OrvaneUSBDevice.h"
#include "discovery/DiscoveryMessages.h"
#include "ui/PaintManager.h"
#include "ui/ResourceManager.h"
#include "ui/Window.h"

namespace dravik {
namespace {

constexpr uint32_t kConnectRetryMs = 5000;
constexpr uint32_t kPowerPeriodMs = 10000;
constexpr uint32_t kReceiverCheckMs = 3000;
constexpr uint32_t kReceiverFirstCheckMs = 2000;
// The frame timer was written as 5 ms on a platform whose timers fire on its 64 Hz tick: it
// really ran every 15.625 ms. Asking for the tick itself keeps that rate and lets the loop sleep.
constexpr uint32_t kCableFrameMs = 16;
constexpr int kFailureWrap = 20;

std::string TooltipOf(const std::string& set) {
    return set + "_name_text";
}

}  // namespace

CDeviceOptionUI::CDeviceOptionUI() {
    ApplyImages("unknow_device");
}

CDeviceOptionUI::~CDeviceOptionUI() {
    *alive_ = false;
    if (device_)
        device_->BindTab(nullptr);
}

void* CDeviceOptionUI::GetInterface(const std::string& name) {
    if (name == "DeviceOption")
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

std::string CDeviceOptionUI::ImageSetOf(int displayKind, int variant) {
    switch (displayKind) {
        case 1:
            return "kb_device";
        case 2:
            return "ms_device";
        case 3:
            return variant == 0 ? "hard_mp_device" : variant == 1 ? "soft_mp_device" : "";
        case 4:
        case 7:
            return "hd_device";
        case 5:
            return "hub_device";
        default:
            return "unknow_device";
    }
}

void CDeviceOptionUI::ApplyImages(const std::string& set) {
    const std::string base = "common/device_ico/" + set;
    normal_ = base + "_normal.svg";
    selected_ = base + "_selected.svg";
    synchroNormal_ = base + "_synchro_normal.svg";
    synchroSelected_ = base + "_synchro_selected.svg";
    if (ui::COptionUI* option = OptionButton()) {
        option->SetAttribute("normalimage", "file='" + normal_ + "'");
        option->SetAttribute("disabledimage", "file='" + normal_ + "'");
        option->SetAttribute("selectedimage", "file='" + selected_ + "'");
    }
    tooltipKey_ = TooltipOf(set);
    RetranslateTooltip();
}

void CDeviceOptionUI::RetranslateTooltip() {
    if (ui::COptionUI* option = OptionButton())
        option->SetToolTip(
            ui::CResourceManager::GetInstance().GetText(tooltipKey_).value_or(tooltipKey_));
}

void CDeviceOptionUI::SetKind(int displayKind, int variant) {
    const std::string set = ImageSetOf(displayKind, variant);
    if (set.empty())
        return;  // a mouse pad of another variant keeps what it has
    displayKind_ = displayKind;
    variant_ = variant;
    ApplyImages(set);
}

void CDeviceOptionUI::BindPage(const std::string& tabLayoutName, int pageIndex) {
    pageSwitch_ = tabLayoutName;
    pageIndex_ = pageIndex;
    // A click on the tab's option shows its page, whoever else handles the selection.
    if (ui::COptionUI* option = OptionButton())
        option->BindTabPage(tabLayoutName, pageIndex);
}

void CDeviceOptionUI::BindPowerPage(const std::string& name, int index) {
    powerPage_ = name;
    powerIndex_ = index;
}

void CDeviceOptionUI::SetDevice(COrvaneUSBDevice* device) {
    if (device_ == device)
        return;
    COrvaneUSBDevice* old = device_;
    device_ = device;
    if (old && old->GetTab() == this)
        old->BindTab(nullptr);
    if (device && device->GetTab() != this)
        device->BindTab(this);
}

ui::COptionUI* CDeviceOptionUI::OptionButton() {
    if (!option_ && GetManager())
        option_ =
            dynamic_cast<ui::COptionUI*>(GetManager()->FindSubControlByName(this, "device_select"));
    if (!option_) {
        // Before the tab joins a window: its own subtree.
        option_ = dynamic_cast<ui::COptionUI*>(
            FindFirst([](ui::CControlUI* c) { return c->GetName() == "device_select"; }));
    }
    return option_;
}

ui::COptionUI* CDeviceOptionUI::SynchroButton() {
    if (!synchro_) {
        synchro_ = dynamic_cast<ui::COptionUI*>(
            FindFirst([](ui::CControlUI* c) { return c->GetName() == "synchro_device_select"; }));
    }
    return synchro_;
}

bool CDeviceOptionUI::IsOptionSelected() {
    ui::COptionUI* o = OptionButton();
    return o && o->IsSelected();
}

void CDeviceOptionUI::SendTabMessage(int lParam) {
    if (device_ && device_->GetMainWindow())
        ui::SendMessage(device_->GetMainWindow(), kMsgDeviceTab,
                        static_cast<uint64_t>(device_->GetOptionRow()), lParam);
}

void CDeviceOptionUI::DoEvent(ui::TEventUI& event) {
    if (event.type == ui::UIEvent::Timer && event.pSender == this) {
        OnTimer(static_cast<uint32_t>(event.wParam));
        return;
    }
    // The tab's name and the space around it select the tab as its icon does: a press there
    // (the icon and the synchronisation check take their own presses) released on the tab.
    if (event.type == ui::UIEvent::ButtonDown || event.type == ui::UIEvent::DblClick) {
        pressedOnTab_ = true;
        return;
    }
    if (event.type == ui::UIEvent::ButtonUp && pressedOnTab_) {
        pressedOnTab_ = false;
        ui::COptionUI* option = OptionButton();
        if (option && pos_.Contains(event.ptMouse) && option->IsEffectivelyEnabled())
            option->Activate();
        return;
    }
    CHorizontalLayoutUI::DoEvent(event);
}

void CDeviceOptionUI::QueueConnect(bool recheck) {
    COrvaneUSBDevice* device = device_;
    if (!device)
        return;
    // A receiver whose device does not answer takes two 5 s time-outs to say so: the page stays
    // responsive while the worker waits. A recheck reads the device only when it answers again
    // after a silence (its tab hidden).
    const bool readIfAnswering = !recheck || !IsVisible();
    device->Worker().Submit("", [this, device, recheck, readIfAnswering, alive = alive_] {
        DeviceLink& link = device->Link();
        const bool receiver = link.ReceiverMode() && link.IsOpen();
        const bool answers = !receiver || device->IsReceiverLinkAlive();
        std::unique_ptr<DeviceReadout> readout;
        if (answers && readIfAnswering)
            readout = device->ReadConnection();
        // The task owns the readout; the tab may be gone when it runs.
        auto shared = std::make_shared<std::unique_ptr<DeviceReadout>>(std::move(readout));
        ui::PostTask([this, recheck, receiver, answers, shared, alive] {
            if (*alive)
                FinishConnect(recheck, receiver, answers, std::move(*shared));
        });
    });
}

void CDeviceOptionUI::FinishConnect(bool recheck, bool receiver, bool answers,
                                    std::unique_ptr<DeviceReadout> readout) {
    COrvaneUSBDevice* device = device_;
    if (!device)
        return;
    DeviceLink& link = device->Link();
    if (recheck) {
        if (answers) {
            // The device answers again after a silence: show it and take what was read.
            if (!IsVisible()) {
                SendTabMessage(1);
                device->ApplyConnection(std::move(readout));
                if (device->HasPowerPanel())
                    device->PollPowerStatus();
            }
        } else if (IsVisible()) {
            SendTabMessage(0);
        }
        if (link.ReceiverMode() && link.IsOpen())
            SetTimer(kTimerReceiverCheck, kReceiverCheckMs);
        return;
    }
    if (receiver) {
        if (!answers) {
            if (++failures_ >= kFailureWrap)
                failures_ = 0;
            if (IsVisible())
                SendTabMessage(0);
            SetTimer(kTimerConnect, kConnectRetryMs);
            return;
        }
        SendTabMessage(1);
    }
    device->ApplyConnection(std::move(readout));
    failures_ = 0;
    SetTimer(kTimerLightFrame, kCableFrameMs);
    if (link.ReceiverMode())
        SetTimer(kTimerReceiverCheck, kReceiverFirstCheckMs);
}

void CDeviceOptionUI::OnTimer(uint32_t id) {
    KillTimer(id);
    COrvaneUSBDevice* device = device_;
    if (!device)
        return;
    DeviceLink& link = device->Link();
    switch (id) {
        case kTimerLightFrame:
            // The connection's first frame; later ones follow the light threads' changes.
            device->ShowFrame(true);
            break;
        case kTimerConnect:
            QueueConnect(false);
            break;
        case kTimerRefreshProfile:
            device->RefreshProfileBlock();
            break;
        case kTimerReserved1:
            device->ReservedPoll1();
            break;
        case kTimerReserved2:
            device->ReservedPoll2();
            break;
        case kTimerPower:
            device->PollPowerStatus();
            if (device->HasPowerPanel())
                SetTimer(kTimerPower, kPowerPeriodMs);
            break;
        case kTimerReceiverCheck:
            if (!link.ReceiverMode())
                break;
            QueueConnect(true);
            break;
        default:
            break;
    }
}

}  // namespace dravik
