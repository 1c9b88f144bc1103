#include "app/Startup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/AppScriptHost.h"
#include "app/ControlRegistry.h"
#include "app/DemoDevices.h"
#include "app/DeviceListing.h"
#include "app/Language.h"
#include "app/MainWnd.h"
#include "app/Options.h"
#include "app/OutsideMessages.h"
#include "app/PrivateFonts.h"
#include "app/RegisteredMessageTable.h"
#include "audiochip/HeadsetAudio.h"
#include "controls/MsgWnd.h"
#include "discovery/DeviceTables.h"
#include "hidio/HidrawBackend.h"
#include "hidio/VirtualBus.h"
#include "platform/BuildInfo.h"
#include "platform/FileDialog.h"
#include "platform/Folders.h"
#include "platform/InstanceLock.h"
#include "platform/InstanceMessenger.h"
#include "platform/RegisteredMessages.h"
#include "platform/SettingsStore.h"
#include "platform/Trace.h"
#include "ui/FileDialogWnd.h"
#include "ui/ResourceManager.h"
#include "ui/Screen.h"
#include "ui/ScriptRunner.h"
#include "ui/SdlBackend.h"
#include "ui/SniTray.h"
#include "ui/Window.h"
#include "update/VersionTable.h"

namespace dravik {
namespace {

// SIGINT and SIGTERM end the message loop as the tray menu's exit does. Should the program not
// have ended kEndBoundMs after the signal (a hung UI thread), or should a second signal come, it
// ends at once without running any destructor: a user must always be able to end it.
class SignalWatcher {
  public:
    static constexpr uint32_t kEndBoundMs = 1800;

    SignalWatcher() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGUSR1);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        thread_ = std::thread([this, set] {
            int sig = 0;
            sigwait(&set, &sig);
            if (sig == SIGUSR1)
                return;  // our own wake-up at exit
            platform::Trace("signal %d: the program ends", sig);
            ui::PostQuitMessage(0);
            // The watchdog: the end of the program (SIGUSR1 from the destructor) or a second
            // signal, within the bound.
            const timespec bound{kEndBoundMs / 1000, (kEndBoundMs % 1000) * 1000000L};
            siginfo_t info{};
            const int next = sigtimedwait(&set, &info, &bound);
            if (next == SIGUSR1 || ended_.load())
                return;
            std::fprintf(stderr,
                         next < 0 ? "dravik: did not end within %u ms of the signal; "
                                    "ending now\n"
                                  : "dravik: a second signal; ending now (%u ms bound)\n",
                         kEndBoundMs);
            _exit(1);
        });
    }
    ~SignalWatcher() {
        ended_ = true;
        pthread_kill(thread_.native_handle(), SIGUSR1);
        thread_.join();
    }

  private:
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

// The running instance answers a second start's message from its UI thread, so a second start
// can tell a working instance from a hung one.
constexpr const char* kInstanceAnswer = "DravikInstanceAnswer";
constexpr uint32_t kAnswerBoundMs = 2000;

// Instance messages arrive on the messenger's thread; the listed ones are posted to the main
// window (app/OutsideMessages), everything else is dropped. A second start's message is answered
// once the UI thread has handled it.
void ForwardInstanceMessages(platform::InstanceMessenger& messenger, ui::HWND main) {
    messenger.Listen("", [main, &messenger](const platform::InstancePacket& p) {
        const bool message = p.kind == platform::InstancePacket::Kind::Message;
        if (message && p.name == kInstanceAnswer)
            return;  // another instance's answer to a second start, not for us
        ForwardOutsideMessage(main, p);
        if (message && p.name == platform::kProductIdentity)
            ui::PostTask([&messenger] {
                platform::InstancePacket answer;
                answer.name = kInstanceAnswer;
                messenger.Broadcast(answer);
            });
    });
}

// A second start asks the running instance to show its window and waits for its answer.
bool RunningInstanceAnswers(platform::InstanceMessenger& messenger) {
    std::mutex m;
    std::condition_variable cv;
    bool answered = false;
    messenger.Listen("", [&](const platform::InstancePacket& p) {
        if (p.kind != platform::InstancePacket::Kind::Message || p.name != kInstanceAnswer)
            return;
        std::lock_guard lock(m);
        answered = true;
        cv.notify_all();
    });
    platform::InstancePacket wake;
    wake.name = platform::kProductIdentity;
    wake.wParam = 0;
    wake.lParam = 1;
    const bool sent = messenger.Broadcast(wake) > 0;
    bool result = false;
    if (sent) {
        std::unique_lock lock(m);
        result =
            cv.wait_for(lock, std::chrono::milliseconds(kAnswerBoundMs), [&] { return answered; });
    }
    messenger.StopListening();
    return result;
}

}  // namespace

int RunProgram(const std::vector<std::string>& args) {
    std::string error;
    auto options = ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "dravik: %s\n%s", error.c_str(), UsageText().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("dravik %s (%s)\n", platform::kVersion, platform::kBuildDate);
        return 0;
    }

    // The chip library finds the headsets' sound cards by their USB identities; the emulated
    // headset's audio is its emulated back end (set before any thread starts).
    std::vector<audiochip::UsbIdentity> headsets;
    for (const auto& row : SupportedDevices())
        if (row.kind == kKindHeadset)
            headsets.push_back({row.vendorId, row.productId});
    audiochip::PrepareChipEnvironment(headsets, options->demo);

    RegisterStaticMessages();
    auto& resources = ui::CResourceManager::GetInstance();
    PrivateFonts fonts;
    fonts.Load(platform::ProgramFolder());

    uint32_t identity = RegisterProductIdentityMessage();
    platform::Trace("软件标示：%d", static_cast<int>(identity));
    if (identity < platform::kFirstRegisteredMessage || identity > platform::kLastRegisteredMessage)
        return 0;

    // Devices: real ones through hidraw, emulated ones on the virtual bus (--demo, scripts).
    auto bus = std::make_shared<hidio::VirtualBus>();
    hidio::SetHidBackends({std::make_shared<hidio::HidrawBackend>(), bus});
    DemoDevices demo(bus);
    if (options->demo) {
        std::vector<std::string> names = options->demoDevices;
        if (names.empty())
            names.assign(std::begin(kDefaultDemoDevices), std::end(kDefaultDemoDevices));
        for (const auto& name : names) {
            if (auto err = demo.Plug(name)) {
                std::fprintf(stderr, "dravik: --demo: %s\n", err->c_str());
                return 2;
            }
        }
    }
    if (!options->simState.empty() && std::filesystem::exists(options->simState) &&
        !demo.Load(options->simState)) {
        std::fprintf(stderr, "dravik: --sim-state: %s is not a device-state document\n",
                     options->simState.c_str());
        return 2;
    }

    // --list answers on standard output and opens no window: it needs no single instance.
    if (options->list) {
        resources.SetResourcePath(platform::ProgramFolder() / "skin");
        const int listed = PrintDeviceList(stdout);
        hidio::SetHidBackends({});
        return listed;
    }

    const auto runtime = platform::RuntimeFolder();
    platform::InstanceLock lock;
    platform::InstanceMessenger messenger(runtime);
    bool hungInstance = false;
    if (lock.Acquire(runtime) == platform::InstanceLock::Result::AlreadyRunning) {
        if (RunningInstanceAnswers(messenger))
            return 0;
        std::fprintf(stderr,
                     "dravik: another Dravik holds %s but did not answer within %u ms; it may "
                     "be hung. End it (for example: pkill -KILL -x dravik) and start Dravik "
                     "again.\n",
                     (runtime / "Dravik.lock").c_str(), kAnswerBoundMs);
        platform::Trace("the running instance did not answer within %u ms", kAnswerBoundMs);
        hungInstance = true;
    }

    // UI resources: plain files under "skin/" beside the program, indexed by res.xml.
    resources.SetResourcePath(platform::ProgramFolder() / "skin");
    if (!resources.LoadResource("res.xml"))
        platform::Trace("resource index res.xml not found under %s",
                        resources.GetResourcePath().c_str());
    RegisterControlClasses();
    RegisterGuidMessages();

    // With a display the windows are real; without one, or with --headless, they stay in memory.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string noDisplay;
    if (!options->headless && ((x11 && *x11) || (wayland && *wayland))) {
        if (auto sdl = ui::CreateSdlBackend(&noDisplay)) {
            ui::SetDisplayBackend(std::move(sdl));
            // A real window gets a real tray icon where the desktop shows them.
            ui::TrayIcon::SetBackendFactory(ui::MakeStatusNotifierTray);
        } else
            std::fprintf(stderr, "dravik: no display (%s); running headless\n", noDisplay.c_str());
    }
    if (std::string(ui::CurrentBackend().Name()) == "headless" && options->script.empty())
        std::fprintf(stderr,
                     "dravik: running headless (no display); the devices are served until "
                     "Ctrl+C\n");

    if (hungInstance) {
        // With a display the user hears of it in a window too, in the chosen language.
        if (std::string(ui::CurrentBackend().Name()) != "headless") {
            ui::CPaintManagerUI textManager;
            platform::SettingsStore settings;
            LanguageManager language(textManager, settings,
                                     platform::ProgramFolder() / "DefaultData" / "Language.config");
            language.ApplyLanguage(language.ReadLanguageIndex());
            const ui::Rect screen = ui::MonitorRectOf(0);
            CMsgWnd::ShowMessageBox(0, "", "msg_instance_hung",
                                    DpiForMonitor({screen.Width(), screen.Height()}), true, 0);
        }
        ui::SetDisplayBackend(nullptr);
        resources.Release();
        fonts.Release();
        return 1;
    }

    int status = 0;
    {
        SignalWatcher signals;
        auto* main = new CMainWnd;
        main->SetBroadcaster([&messenger](const std::string& name, uint64_t w, int64_t l) {
            platform::InstancePacket packet;
            packet.name = name;
            packet.wParam = w;
            packet.lParam = l;
            messenger.Broadcast(packet);
        });
        platform::SettingsStore settings;
        RecordInstalledVersion(settings, platform::kVersion);
        LanguageManager language(main->GetPaintManager(), settings,
                                 platform::ProgramFolder() / "DefaultData" / "Language.config");
        main->SetLanguageHook([&language, &settings](int index) {
            if (index < 0) {
                language.ApplyLanguage(language.ReadLanguageIndex());
                return;
            }
            if (!language.IsLanguageIndex(index)) {
                platform::Trace("language %d is not in the language list; ignored", index);
                return;
            }
            // A language the user picks is remembered: its key is made for it when missing.
            settings.CreateKey(platform::ProductKeyPath());
            language.ApplyLanguage(index);
        });
        if (!main->Create(0, platform::kProductIdentity,
                          ui::WS_POPUP | ui::WS_CLIPSIBLINGS | ui::WS_CLIPCHILDREN |
                              ui::WS_CAPTION | ui::WS_SYSMENU | ui::WS_MINIMIZEBOX |
                              ui::WS_MAXIMIZEBOX | ui::WS_THICKFRAME,
                          0, 0, 0, 800, 572)) {
            delete main;
            return 0;
        }
        ForwardInstanceMessages(messenger, main->GetHWND());
        // File dialogs: the desktop's when there is a real window, our own over the main window.
        platform::SetDesktopFileDialogsAllowed(std::string(ui::CurrentBackend().Name()) !=
                                               "headless");
        platform::SetOwnFileDialog([owner = main->GetHWND()](platform::FileDialogMode mode,
                                                             const platform::FileDialogRequest& r) {
            return ui::CFileDialogWnd::Run(owner, mode, r);
        });

        // A script runs on its own thread, as a user outside the program would act: each action
        // goes through the loop, so a modal window opened by one action does not stop the next.
        int scriptStatus = -1;
        std::thread scriptThread;
        if (!options->script.empty()) {
            ui::HWND h = main->GetHWND();
            scriptThread = std::thread([&scriptStatus, &demo, h, file = options->script] {
                AppScriptHost host(h, &demo);
                ui::ScriptRunner runner(&host);
                ui::ScriptResult r = runner.RunFile(file);
                if (r.status != 0)
                    std::fprintf(stderr, "dravik: script %s\n", r.message.c_str());
                scriptStatus = r.status;
                ui::PostQuitMessage(r.status);
            });
        }
        status = ui::MessageLoop();
        if (scriptThread.joinable())
            scriptThread.join();
        // A lost display ends the run with its own status, whatever a script was doing.
        if (scriptStatus >= 0 && status != ui::kDisplayLostStatus)
            status = scriptStatus;
        messenger.StopListening();
        platform::SetOwnFileDialog({});  // its owner window goes next
        // Tear-down: the window (and its threads) first, then the UI resources and the fonts.
        if (ui::IsWindow(main->GetHWND()))
            main->DestroyWindow();
        delete main;
    }
    if (!options->simState.empty() && !demo.Save(options->simState))
        std::fprintf(stderr, "dravik: cannot write %s\n", options->simState.c_str());
    hidio::SetHidBackends({});
    ui::SetDisplayBackend(nullptr);
    resources.Release();
    fonts.Release();
    return status;
}

}  // namespace dravik
