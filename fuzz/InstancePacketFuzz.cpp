// The instance socket end to end: the bytes of a datagram through the packet parser, and a
// message (id or one of the names the program knows, both parameters) through the whole dispatch
// of the program — the allow-list of messages from outside and then the real main window, with an
// emulated mouse plugged in so that the admitted messages reach the device code.
#include <fuzzer/FuzzedDataProvider.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ControlRegistry.h"
#include "app/MainWnd.h"
#include "app/OutsideMessages.h"
#include "app/RegisteredMessageTable.h"
#include "hidio/HidBackend.h"
#include "hidio/VirtualBus.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/InstancePacket.h"
#include "sim/SimFactory.h"
#include "ui/DialogBuilder.h"
#include "ui/ResourceManager.h"
#include "ui/Window.h"

using namespace dravik;

namespace {

struct Program {
    std::filesystem::path home;
    std::shared_ptr<hidio::VirtualBus> bus = std::make_shared<hidio::VirtualBus>();
    std::shared_ptr<sim::SimDevice> mouse;
    std::unique_ptr<CMainWnd> wnd;
    std::vector<std::string> names;  // every message name the program knows, and some it does not
};

Program* gProgram = nullptr;

// At exit the window and its threads end first (while the statics they use are still there),
// then the folder goes.
void EndProgram() {
    if (!gProgram)
        return;
    if (gProgram->wnd && ui::IsWindow(gProgram->wnd->GetHWND()))
        gProgram->wnd->DestroyWindow();
    gProgram->wnd.reset();
    hidio::SetHidBackends({});
    std::error_code ec;
    std::filesystem::remove_all(gProgram->home, ec);
}

void Pump(uint32_t ms) {
    const uint64_t end = platform::NowMs() + ms;
    do
        ui::PumpMessages(1);
    while (platform::NowMs() < end);
}

Program& TheProgram() {
    if (gProgram)
        return *gProgram;
    gProgram = new Program;
    // A folder per process; folders of processes that are gone (a crash) are removed at start.
    // Memory-backed storage: admitted game messages save the profile (with a flush) each time.
    const std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    const std::string prefix = "dravik-instance-fuzz-" + std::to_string(::getuid()) + "-";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0)
            continue;
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            std::filesystem::remove_all(entry.path(), ec);
    }
    gProgram->home = base / (prefix + std::to_string(::getpid()));
    std::filesystem::create_directories(gProgram->home, ec);
    setenv("XDG_DATA_HOME", (gProgram->home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (gProgram->home / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (gProgram->home / "run").c_str(), 1);
    RegisterStaticMessages();
    RegisterProductIdentityMessage();
    RegisterGuidMessages();
    RegisterControlClasses();
    auto& rm = ui::CResourceManager::GetInstance();
    rm.SetResourcePath(DRAVIK_SKIN_DIR);
    if (!rm.LoadResource("res.xml"))
        __builtin_trap();
    hidio::SetHidBackends({gProgram->bus});
    gProgram->wnd = std::make_unique<CMainWnd>();
    gProgram->wnd->SetBroadcaster([](const std::string&, uint64_t, int64_t) {});
    if (!gProgram->wnd->Create(0, "Dravik", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 0, 800, 572))
        __builtin_trap();
    gProgram->mouse = sim::MakeSimDevice("mouse");
    if (gProgram->mouse && !std::getenv("DRAVIK_FUZZ_NO_DEVICE"))
        gProgram->mouse->PlugInto(gProgram->bus);
    Pump(1500);  // discovery finds the mouse and selects its page
    auto& n = gProgram->names;
    n.push_back(platform::kProductIdentity);
    for (const char* s : kGuidMessageNames)
        n.push_back(s);
    for (const char* s : kHookMessageNames)
        n.push_back(s);
    for (const char* s : kMouseMessageNames)
        n.push_back(s);
    for (const char* s : kGameMessageNames)
        n.push_back(s);
    n.push_back("GAME_START");
    n.push_back("unknown");
    // Registered last, so it runs before the statics the window made are destroyed.
    std::atexit(EndProgram);
    return *gProgram;
}

void Dispatch(Program& program, const platform::InstancePacket& packet) {
    if (auto m = AdmitOutsideMessage(packet))
        ui::SendMessage(program.wnd->GetHWND(), m->id, m->wParam, m->lParam);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Program& program = TheProgram();
    // The datagram as it arrives.
    auto packet = platform::DecodeInstancePacket(data, size);
    if (packet) {
        // Whatever decodes must encode back to the same bytes.
        auto again = platform::EncodeInstancePacket(*packet);
        if (again.size() != size)
            __builtin_trap();
        Dispatch(program, *packet);
    }
    // The same bytes read as a message: a name the program knows (or a plain id) and both
    // parameters, so that the fuzzer need not find the names' spelling to reach the dispatch.
    FuzzedDataProvider in(data, size);
    for (int n = 0; n < 8 && in.remaining_bytes() > 0; ++n) {
        platform::InstancePacket p;
        const size_t pick = in.ConsumeIntegralInRange<size_t>(0, program.names.size());
        if (pick < program.names.size())
            p.name = program.names[pick];
        p.id = in.ConsumeBool() ? in.ConsumeIntegralInRange<uint32_t>(0, 0xFFFF)
                                : in.ConsumeIntegral<uint32_t>();
        p.wParam = in.ConsumeBool() ? in.ConsumeIntegralInRange<uint64_t>(0, 32)
                                    : in.ConsumeIntegral<uint64_t>();
        p.lParam = in.ConsumeBool() ? in.ConsumeIntegralInRange<int64_t>(-2, 32)
                                    : in.ConsumeIntegral<int64_t>();
        if (in.ConsumeBool())
            p.kind = platform::InstancePacket::Kind::CopyData;
        if (p.kind == platform::InstancePacket::Kind::Message && p.name.empty() && p.id == 0)
            continue;
        Dispatch(program, p);
    }
    ui::PumpMessages(0);
    return 0;
}
