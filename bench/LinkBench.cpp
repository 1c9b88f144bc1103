// Link throughput against the emulated devices with the bus timing model (1 ms per report each
// way). Prints one line per case:
//   NAME exchanges=N elapsed_ms=X floor_ms=Y ratio=Z
// where the floor is what the protocol cannot do faster: per exchange its two 10 ms sleeps and
// the 1 ms the request takes on the bus (the answer's 1 ms passes during the second sleep), plus
// the 10 ms EndSession waits before its exchange; 2 ms per fast exchange (request and answer,
// no sleeps). A ratio below 1 would mean the floor counts time the link does not spend.
// The mouse page's cases go through the page itself: its settings read-back, one DPI change
// written to the mouse, the time one DPI change holds the UI thread (the slider handler: page,
// profile, queueing the write for the device's worker), printed as ui_blocked_ms, and a 50-step
// drag: the time from its last step until the mouse holds the last value, against one write's
// floor; and the time the key editor's save holds the UI thread.
#include <stdlib.h>
#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ControlRegistry.h"
#include "devices/OrvaneMouseDevice.h"
#include "hidio/VirtualBus.h"
#include "protocol/CommandSequences.h"
#include "sim/SimFactory.h"
#include "ui/BasicControls.h"
#include "ui/DialogBuilder.h"

using namespace dravik;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kExchangeFloorMs = 2 * kExchangeSleepMs + 1.0;
constexpr double kEndSessionFloorMs = 10.0;

std::string CommandPath(hidio::VirtualBus& bus, const sim::SimDevice& device) {
    std::vector<std::string> all;
    bus.Enumerate(all);
    const std::string tag = "#virt-" + std::to_string(device.BusId()) + "-" +
                            std::to_string(device.Identity().commandInterface) + "-";
    std::string last;
    for (const auto& p : all)
        if (p.find(tag) != std::string::npos)
            last = p;
    return last;
}

void Print(const char* name, size_t exchanges, double elapsedMs, double floorMs) {
    std::printf("%s exchanges=%zu elapsed_ms=%.1f floor_ms=%.1f ratio=%.3f\n", name, exchanges,
                elapsedMs, floorMs, elapsedMs / floorMs);
}

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The mouse's read-configuration sequence, `rounds` times; false when a read failed.
bool ReadConfigurationCase(const char* name, hidio::VirtualBus& bus, sim::SimDevice& device,
                           int rounds) {
    DeviceLink link;
    if (!link.Attach(CommandPath(bus, device), device.Identity().receiver))
        return false;
    device.ClearRequests();
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        auto read = ReadConfiguration(link, DeviceFamily::Mouse);
        if (read.stop != ConfigurationRead::Stop::None || !read.imageRead)
            return false;
    }
    const double elapsed = Since(start);
    const size_t exchanges = device.Requests().size();
    const size_t endSessions = device.RequestCount(kCmdEndSession);
    Print(name, exchanges, elapsed,
          kExchangeFloorMs * exchanges + kEndSessionFloorMs * endSessions);
    return true;
}

class PageCallback : public ui::IDialogBuilderCallback {
  public:
    ui::CControlUI* CreateControl(const std::string& tag) override {
        return CreateMainLayoutControl(tag, nullptr);
    }
};

// A mouse page with the stage-1 slider, attached to device and read as on arrival.
std::unique_ptr<COrvaneMouseDevice> MousePage(hidio::VirtualBus& bus, sim::SimDevice& device) {
    PageCallback callback;
    ui::CDialogBuilder builder;
    auto* root = builder.CreateFromText(
        "<Window><OrvaneMouseDevice><TabLayout name=\"mouse_device_seting_layout\">"
        "<HorizontalLayout><SelectPanel/><Slider name=\"DPI_slider_1\"/><Edit "
        "name=\"DPI_edit_1\"/></HorizontalLayout></TabLayout></OrvaneMouseDevice></Window>",
        &callback);
    std::unique_ptr<COrvaneMouseDevice> page(dynamic_cast<COrvaneMouseDevice*>(root));
    if (!page) {
        delete root;
        return nullptr;
    }
    page->SetPageLayout("mousedevice.xml");
    page->SetKeyCount(11);
    page->SetLightCount(15);
    page->SetKindName("mouse");
    page->SetDeviceEntry(SupportedDevices()[4]);
    page->SetLightLibraryName("kelvo_light");
    page->InitPage();
    if (!page->Link().Attach(CommandPath(bus, device), device.Identity().receiver))
        return nullptr;
    page->ReadFromDevice();
    page->StopPreview();
    return page;
}

bool MouseCases(const char* via, hidio::VirtualBus& bus, sim::SimDevice& device, int rounds) {
    auto page = MousePage(bus, device);
    if (!page)
        return false;
    auto run = [&](const std::string& name, const std::function<bool()>& once) {
        device.ClearRequests();
        const auto start = Clock::now();
        for (int i = 0; i < rounds; ++i)
            if (!once())
                return false;
        const double elapsed = Since(start);
        const size_t exchanges = device.Requests().size();
        const size_t endSessions = device.RequestCount(kCmdEndSession);
        Print(name.c_str(), exchanges, elapsed,
              kExchangeFloorMs * exchanges + kEndSessionFloorMs * endSessions);
        return true;
    };
    bool ok = run(std::string("mouse_read_back_") + via, [&] { return page->ReadBack() == 1; });
    ok = run(std::string("mouse_dpi_write_") + via,
             [&] { return page->WriteToDevice(0, 0, 0, 0, 0) == 1; }) &&
         ok;
    const size_t writeExchanges = device.Requests().size();  // of the rounds of the write case
    // One DPI change as the slider's release delivers it, all of it on the calling thread.
    auto* slider = dynamic_cast<ui::CSliderUI*>(
        page->FindFirst([](ui::CControlUI* c) { return c->GetName() == "DPI_slider_1"; }));
    if (!slider)
        return false;
    auto change = [&](int value) {
        slider->SetValue(value);
        ui::TNotifyUI msg;
        msg.sType = "valuechanged";
        msg.pSender = slider;
        page->OnPageNotify(msg, "DPI_slider_", 1);
    };
    double worst = 0, total = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        change(10 + i);
        const double ms = Since(start);
        worst = std::max(worst, ms);
        total += ms;
        ok = page->Worker().WaitIdle(10000) && ok;  // each change on its own
    }
    std::printf("mouse_dpi_change_ui_blocked_%s rounds=%d mean_ms=%.1f worst_ms=%.1f\n", via,
                rounds, total / rounds, worst);

    // A 50-step drag: how long after the last step the mouse holds the last value, against the
    // floor of the one write that must follow it.
    device.ClearRequests();
    double dragWorst = 0;
    for (int step = 1; step <= 50; ++step) {
        const auto start = Clock::now();
        change(40 + step);
        dragWorst = std::max(dragWorst, Since(start));
    }
    const auto last = Clock::now();
    ok = page->Worker().WaitIdle(20000) && ok;
    const double settle = Since(last);
    uint8_t code = 0;
    device.Memory()->Read(sim::Area::Profile, 14 + 9 + 2, &code, 1);
    const size_t writes = device.RequestCount(kCmdBeginSession);
    const double oneWrite = kExchangeFloorMs * (writeExchanges / rounds) + kEndSessionFloorMs;
    std::printf(
        "mouse_dpi_drag50_%s writes=%zu last_value_held=%s worst_step_ms=%.1f "
        "settle_ms=%.1f one_write_floor_ms=%.1f ratio=%.3f\n",
        via, writes, code == 90 ? "yes" : "no", dragWorst, settle, oneWrite, settle / oneWrite);
    // The key editor's "Save to device": the profile file and the job are taken on the calling
    // thread, the macros and the key image are written on the worker. device_done_ms is the
    // time until the mouse holds them, which the calling thread waited before the worker.
    double saveWorst = 0, saveTotal = 0, doneTotal = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        page->SaveKeysToDevice();
        const double ms = Since(start);
        saveWorst = std::max(saveWorst, ms);
        saveTotal += ms;
        ok = page->Worker().WaitIdle(20000) && ok;
        doneTotal += Since(start);
    }
    std::printf(
        "mouse_key_save_ui_blocked_%s rounds=%d mean_ms=%.1f worst_ms=%.1f "
        "device_done_mean_ms=%.1f\n",
        via, rounds, saveTotal / rounds, saveWorst, doneTotal / rounds);
    return ok && code == 90;
}

}  // namespace

int main() {
    // The kernel's default 50 us timer slack would be charged to every 1 ms bus wait; the cases
    // measure the link, not the scheduler's coalescing, so this thread asks for exact wake-ups.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    auto bus = std::make_shared<hidio::VirtualBus>();
    hidio::SetHidBackends({bus});
    bus->SetTimingModel(true);

    // A mouse whose image is as large as the link allows (170 slots: 510 bytes).
    auto memory = sim::MakeFactoryMemory("mouse");
    auto info = memory->Bytes(sim::Area::Info);
    info[5] = 170;
    memory->Set(sim::Area::Info, info);
    auto mouse = sim::MakeSimDevice("mouse", memory);
    auto receiver = sim::MakeSimDevice("mouse-receiver", memory);
    auto keyboard = sim::MakeSimDevice("keyboard");
    mouse->PlugInto(bus);
    receiver->PlugInto(bus);
    keyboard->PlugInto(bus);

    bool ok = ReadConfigurationCase("mouse_read_configuration_cable", *bus, *mouse, 3);
    ok = ReadConfigurationCase("mouse_read_configuration_receiver", *bus, *receiver, 3) && ok;

    // The mouse page against a mouse of the emulator's own size, in a private user folder.
    char folder[] = "/tmp/dravik-bench-XXXXXX";
    if (::mkdtemp(folder)) {
        ::setenv("XDG_DATA_HOME", folder, 1);
        RegisterControlClasses();
        auto pageMouse = sim::MakeSimDevice("mouse");
        auto pageReceiver = sim::MakeSimDevice("mouse-receiver", pageMouse->Memory());
        pageMouse->PlugInto(bus);
        pageReceiver->PlugInto(bus);
        ok = MouseCases("cable", *bus, *pageMouse, 5) && ok;
        ok = MouseCases("receiver", *bus, *pageReceiver, 5) && ok;
        std::filesystem::remove_all(folder);
    } else {
        ok = false;
    }

    // A 510-byte light frame by fast exchange on the keyboard's cable, 20 frames.
    DeviceLink link;
    if (link.Attach(CommandPath(*bus, *keyboard), false)) {
        std::vector<uint8_t> frame(510);
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<uint8_t>(i);
        keyboard->ClearRequests();
        const auto start = Clock::now();
        for (int i = 0; i < 20; ++i)
            if (WriteLightFrame(link, frame.data(), 510) != kResultSuccess)
                ok = false;
        const double elapsed = Since(start);
        const size_t exchanges = keyboard->Requests().size();
        Print("keyboard_light_frame_510_fast", exchanges, elapsed, 2.0 * exchanges);
    } else {
        ok = false;
    }
    if (!ok)
        std::printf("warning: a case did not complete\n");
    hidio::SetHidBackends({});
    return 0;
}
