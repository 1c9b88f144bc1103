// How soon a plugged device reaches its page: the real main window on the program's skin, with
// discovery, its scan thread and the hot-plug watch, and emulated devices on a private virtual
// bus. Each round plugs a device and runs the UI loop until its tab shows (the page is there),
// then (the mouse) until the page has taken over its first read; then unplugs it and waits for the
// tab to go. Prints per device (read_median_ms 0 where the device has no read of its own):
//   arrival_NAME rounds=N tab_median_ms=X tab_worst_ms=Y read_median_ms=Z
//   dravik-bench-arrival [ROUNDS]   (default 10)
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ControlRegistry.h"
#include "app/MainWnd.h"
#include "app/RegisteredMessageTable.h"
#include "devices/OrvaneMouseDevice.h"
#include "discovery/DeviceOption.h"
#include "platform/Folders.h"
#include "platform/Trace.h"
#include "sim/SimTestBus.h"
#include "ui/DialogBuilder.h"
#include "ui/ResourceManager.h"
#include "ui/Window.h"

using namespace dravik;
using Clock = std::chrono::steady_clock;

namespace {

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool PumpUntil(const std::function<bool()>& done, uint32_t ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (done())
            return true;
        ui::PumpMessages(1);
    }
    return done();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const std::filesystem::path home = std::filesystem::temp_directory_path() /
                                       ("dravik-bench-arrival-" + std::to_string(getpid()));
    std::filesystem::create_directories(home / "run");
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    int status = 0;
    {
        test::SimTestBus sim;
        RegisterStaticMessages();
        RegisterProductIdentityMessage();
        RegisterGuidMessages();
        RegisterControlClasses();
        auto& rm = ui::CResourceManager::GetInstance();
        rm.SetResourcePath(platform::ProgramFolder() / "skin");
        if (!rm.LoadResource("res.xml")) {
            std::fprintf(stderr, "dravik-bench-arrival: no skin beside the program\n");
            return 1;
        }
        platform::TraceCapture trace;
        CMainWnd wnd;
        wnd.SetBroadcaster([](const std::string&, uint64_t, int64_t) {});
        if (!wnd.Create(0, "Dravik", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 0, 800, 572) ||
            !PumpUntil([&] { return trace.Contains("软件标示 "); }, 10000)) {
            std::fprintf(stderr, "dravik-bench-arrival: the window did not start\n");
            return 1;
        }
        struct Kind {
            const char* sim;
            const char* tab;
        };
        for (const Kind kind : {Kind{"mouse", "mouse"}, Kind{"mousepad", "MousePad"}}) {
            std::vector<double> tab, read;
            // A kind's tab is made when its first device arrives.
            const auto tabShown = [&] {
                auto* option = dynamic_cast<CDeviceOptionUI*>(
                    wnd.GetPaintManager().FindControl(std::string("device_option_") + kind.tab));
                return option && option->IsVisible();
            };
            for (int r = 0; r < rounds; ++r) {
                const auto start = Clock::now();
                auto device = sim.Plug(kind.sim);
                if (!device || !PumpUntil(tabShown, 5000)) {
                    status = 1;
                    break;
                }
                tab.push_back(Since(start));
                // The mouse's page has taken over its first read once it knows its key slots.
                auto* mouse = dynamic_cast<COrvaneMouseDevice*>(
                    wnd.Discovery().Mice().empty() ? nullptr : wnd.Discovery().Mice()[0]);
                if (mouse && std::string(kind.sim) == "mouse" &&
                    PumpUntil([&] { return mouse->ImageValid(); }, 5000))
                    read.push_back(Since(start));
                device->Unplug();
                if (!PumpUntil([&] { return !tabShown(); }, 5000)) {
                    status = 1;
                    break;
                }
                PumpUntil([] { return false; }, 50);
            }
            std::printf(
                "arrival_%s rounds=%zu tab_median_ms=%.1f tab_worst_ms=%.1f read_median_ms=%.1f\n",
                kind.sim, tab.size(), Median(tab),
                tab.empty() ? 0 : *std::max_element(tab.begin(), tab.end()), Median(read));
        }
        wnd.DestroyWindow();
    }
    std::filesystem::remove_all(home);
    if (status)
        std::printf("warning: a round did not complete\n");
    return status;
}
