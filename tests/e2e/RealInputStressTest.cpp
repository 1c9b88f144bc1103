// The program on a desktop as a user meets it: Xvfb at 1600 x 1000 (so 144 DPI) with openbox as
// its window manager and a tray, two busy processes beside it, and only real input through the
// X server (xdotool). The program's own script says where to click ("locate" prints a control's
// place on the screen) and checks each outcome; this test does the clicking. Rounds: picks from
// the drop-downs of the key, lighting and performance pages; popup windows and menus opened and
// closed; device and page tabs switched while the light effects run; minimise and restore, close
// and restore. Throughout, no X error and no display call off the UI thread (the program aborts
// on one); after each round a second start gets its answer; SIGTERM ends it in time, with 0.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "ProgramOnDisplay.h"

using namespace dravik::test;

namespace {

// One step of the script, for the clicking side: a "locate NAME" line is a click at the centre
// of what it names, except for these spellings (control names are case-insensitive), which ask
// for something a user does with the desktop.
constexpr const char* kMinimiseButton = "MINBTN";  // click, then restore through the WM
constexpr const char* kCloseButton = "CLOSEBTN";   // click, then start the program again
constexpr const char* kAnswerCheck = "ROOT";       // a second start must be answered
constexpr const char* kEnd = "TITLE";              // the last check: the script is done

class RealInputStress : public ProgramWithTray {
  protected:
    void SetUp() override {
        screenWidth = 1600;
        screenHeight = 1000;
        extraEnvironment = {"DRAVIK_DISPLAY_THREAD_CHECK=abort"};
        busActivates = false;  // the file dialogs stay the program's own
        ProgramWithTray::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!StartWindowManager())
            return;
        // A tray, so that closing the window keeps the program running (without one it quits).
        StartTray();
        if (HasFatalFailure())
            return;
        // A busy desktop: two processes that take a core each.
        for (auto* load : {&load1, &load2})
            ASSERT_TRUE(load->Start({"sh", "-c", "while :; do :; done"}, {}));
    }

    // Runs the script and does its clicks until the script ends (it ends with a long wait:
    // the program runs on until the test ends it). Returns what went wrong, or "".
    std::string Drive(const std::string& script) {
        Start(script + "locate " + kEnd + "\nwait 600000\n", {"--demo"}, true);
        if (HasFatalFailure() || !programOutput)
            return "the program did not start";
        XClient x(server.Display());
        if (!x.Ok())
            return "no X connection";
        char line[512];
        int steps = 0;
        while (std::fgets(line, sizeof line, programOutput)) {
            std::istringstream in(line);
            std::string word, name;
            int left = 0, top = 0, width = 0, height = 0;
            Place window;
            if (!(in >> word >> name >> left >> top >> width >> height >> window.first.first >>
                  window.first.second >> window.second.first >> window.second.second) ||
                word != "locate")
                continue;
            ++steps;
            if (name == kAnswerCheck || name == kEnd) {
                if (!SecondStartIsAnswered())
                    return "a second start got no answer after " + std::to_string(steps) + " steps";
                if (name == kEnd)
                    return "";
                continue;
            }
            // A user clicks what the screen shows: wait until the window is there.
            const auto shown = WaitForWindow(x, window);
            if (!shown)
                return name + ": its window is not on the screen after 5 s";
            const int cx = shown->first + (left - window.first.first) + width / 2;
            const int cy = shown->second + (top - window.first.second) + height / 2;
            RunProgram(
                {"xdotool", "mousemove", std::to_string(cx), std::to_string(cy), "click", "1"});
            if (name == kMinimiseButton || name == kCloseButton) {
                Window w = x.FindByName("Dravik");
                bool gone = false;
                for (int i = 0; i < 100 && !gone; ++i) {
                    gone = w && !x.Shown(w);
                    usleep(30000);
                }
                if (!gone)
                    return name + " did not take the window off the screen";
                if (name == kMinimiseButton)
                    RunProgram({"xdotool", "windowactivate", std::to_string(w)});
                else if (!SecondStartIsAnswered())
                    return "the closed window did not come back for a second start";
                bool back = false;
                for (int i = 0; i < 100 && !back; ++i) {
                    back = x.Shown(w);
                    // An activation that reached the window manager while it was still
                    // iconifying the window can be lost: a user would click the taskbar again.
                    if (!back && name == kMinimiseButton && i % 33 == 32)
                        RunProgram({"xdotool", "windowactivate", std::to_string(w)});
                    usleep(30000);
                }
                if (!back)
                    return name + ": the window did not come back";
            }
        }
        return "the program's output ended after " + std::to_string(steps) + " steps";
    }

    // Place and size of a window on the screen.
    using Place = std::pair<std::pair<int, int>, std::pair<int, int>>;

    // Where the window of the size the program named is on the screen (the window manager may
    // have placed it elsewhere than asked: a user clicks where it is shown); nullopt when no
    // viewable window of that size appears within 5 s.
    static std::optional<std::pair<int, int>> WaitForWindow(XClient& x, const Place& want) {
        for (int i = 0; i < 250; ++i) {
            std::optional<std::pair<int, int>> best;
            FindViewable(x, DefaultRootWindow(x.Get()), want, best);
            if (best)
                return best;
            usleep(20000);
        }
        return std::nullopt;
    }
    static void FindViewable(XClient& x, Window w, const Place& want,
                             std::optional<std::pair<int, int>>& best) {
        if (x.Shown(w)) {
            const auto g = x.Geometry(w);
            auto distance = [&](const std::pair<int, int>& at) {
                return std::abs(at.first - want.first.first) +
                       std::abs(at.second - want.first.second);
            };
            if (g && g->second == want.second && (!best || distance(g->first) < distance(*best)))
                best = g->first;
        }
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(x.Get(), w, &root, &parent, &children, &n))
            return;
        for (unsigned i = 0; i < n; ++i)
            FindViewable(x, children[i], want, best);
        if (children)
            XFree(children);
    }

    // A second start with the program's environment: it is answered (exit 0) within its bound.
    bool SecondStartIsAnswered() {
        std::vector<std::string> env = ProgramEnvironment();
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = DRAVIK_PROGRAM;
        char* argv[] = {program.data(), nullptr};
        pid_t second = 0;
        if (posix_spawn(&second, argv[0], nullptr, nullptr, argv, envp.data()) != 0)
            return false;
        for (int i = 0; i < 100; ++i) {
            int status = 0;
            if (waitpid(second, &status, WNOHANG) == second)
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            usleep(50000);
        }
        kill(second, SIGKILL);
        waitpid(second, nullptr, 0);
        return false;
    }

    // Ends the program with SIGTERM: the time it took in ms, or -1 when it did not end in 5 s.
    long Terminate(int& status) {
        const auto start = std::chrono::steady_clock::now();
        kill(pid, SIGTERM);
        for (int i = 0; i < 500; ++i) {
            int s = 0;
            if (waitpid(pid, &s, WNOHANG) == pid) {
                pid = 0;
                status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
                return std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                    .count();
            }
            usleep(10000);
        }
        return -1;
    }

    void ExpectCleanEnd(const std::string& outcome) {
        EXPECT_EQ(outcome, "") << ReadFile(home / "stderr.txt");
        int status = -1;
        const long ms = Terminate(status);
        EXPECT_GE(ms, 0) << "SIGTERM did not end the program";
        EXPECT_LE(ms, 2000);
        EXPECT_EQ(status, 0);
        const std::string errors = ReadFile(home / "stderr.txt");
        EXPECT_EQ(errors.find("X error"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("X Error"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("not the UI thread"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("off the UI thread"), std::string::npos) << errors;
    }

    // A pick from a drop-down, as a user makes it: open it, click the item, see the choice.
    static std::string Pick(const std::string& combo, int index) {
        const std::string i = std::to_string(index);
        return "locate " + combo +
               "\n"
               "waitfor combo_dropdown visible true 5000\n"
               "locate combo_dropdown " +
               i +
               "\n"
               "waitfor " +
               combo + " value " + i + " 5000\n";
    }
    // A click on a control, then a wait for what it must show.
    static std::string Click(const std::string& name, const std::string& then) {
        return "locate " + name + "\nwaitfor " + then + " 5000\n";
    }

    Background load1, load2;
};

const std::string kReady =
    "waitfor device_option_mouse visible true 20000\n"
    "waitfor root visible true 20000\n"
    "waitfor polling_rate_option_3 selected true 20000\n";

}  // namespace

TEST_F(RealInputStress, TwoHundredPicksFromTheDropDownsOfThePages) {
    std::string script = kReady;
    // The key page, its Back key: the function list, then the media list of function 7.
    script += Click("key_Op_tab", "key_Op_tab selected true");
    script += Click("key_4", "keyset_function_combo visible true");
    int picks = 0;
    for (int i = 0; i < 110; ++i, ++picks)
        script += Pick("keyset_function_combo", (i * 3 + 1) % 8);
    script += Pick("keyset_function_combo", 7);
    ++picks;
    for (int i = 0; i < 30; ++i, ++picks)
        script += Pick("keyset_media_combo", (i * 5 + 2) % 8);
    script += std::string("locate ") + kAnswerCheck + "\n";
    // The lighting page's modes, with the light effects running.
    script += Click("deng_Op_tab", "light_combo_modeSelect visible true");
    for (int i = 0; i < 30; ++i, ++picks)
        script += Pick("light_combo_modeSelect", (i * 3 + 2) % 8);
    script += std::string("locate ") + kAnswerCheck + "\n";
    // The lighting pages of the keyboard and the mouse pad.
    script +=
        Click("device_option_keyboard/device_select", "OrvaneKeyboardDevice_page visible true");
    script += "waitfor light_combo_modeSelect visible true 5000\n";
    for (int i = 0; i < 15; ++i, ++picks)
        script += Pick("light_combo_modeSelect", (i * 5 + 1) % 8);
    script +=
        Click("device_option_MousePad/device_select", "OrvaneMousePadDevice_page visible true");
    script += "waitfor light_combo_modeSelect visible true 5000\n";
    for (int i = 0; i < 14; ++i, ++picks)
        script += Pick("light_combo_modeSelect", (i * 3 + 1) % 8);
    ASSERT_EQ(picks, 200);
    ExpectCleanEnd(Drive(script));
}

TEST_F(RealInputStress, PopupWindowsAndMenusOpenAndCloseFiftyTimes) {
    std::string script = kReady;
    for (int i = 0; i < 50; ++i) {
        // The settings window.
        script += Click("setbtn", "Language_combox_info visible true");
        script += Click("closebtn", "Language_combox_info visible false");
        // The tray icon's menu (asked for as the tray would), its About window.
        script += "message 0x401 0 0x205\nwaitfor about_menu visible true 5000\n";
        script += Click("about_menu", "software_ver_label visible true");
        script += Click("closebtn", "software_ver_label visible false");
        // A question in a message box, answered "cancel".
        script += Click("device_reset_btn", "cancel_btn visible true");
        script += Click("cancel_btn", "cancel_btn visible false");
        // The file dialog of an import, cancelled.
        script += Click("device_import_btn", "filedlg_cancel visible true");
        script += Click("filedlg_cancel", "filedlg_cancel visible false");
        if (i % 10 == 9)
            script += std::string("locate ") + kAnswerCheck + "\n";
    }
    // The colour palette of a DPI stage.
    script += Click("system_Op_tab", "mouse_device_seting_option_1 visible true");
    script += Click("mouse_device_seting_option_1", "DPI_color_option_1 visible true");
    for (int i = 0; i < 50; ++i) {
        script += Click("DPI_color_option_1", "cancelbtn visible true");
        script += Click("cancelbtn", "cancelbtn visible false");
    }
    ExpectCleanEnd(Drive(script));
}

TEST_F(RealInputStress, TabsAndPagesWhileTheLightsRunThenMinimiseAndCloseAndComeBack) {
    std::string script = kReady;
    const char* pages[] = {"deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab",
                           "cursor_Op_tab"};
    const std::pair<const char*, const char*> devices[] = {
        {"device_option_keyboard", "OrvaneKeyboardDevice_page"},
        {"device_option_MousePad", "OrvaneMousePadDevice_page"},
        {"device_option_HD", "OrvaneHS6533Device_page"},
        {"device_option_mouse", "OrvaneMouseDevice_page"}};
    for (int round = 0; round < 10; ++round) {
        for (const char* page : pages)
            script += Click(page, std::string(page) + " selected true");
        for (const auto& [tab, page] : devices)
            script +=
                Click(std::string(tab) + "/device_select", std::string(page) + " visible true");
    }
    // The desktop finishes a restore (activation, raise) in its own time: the next click
    // waits for it, as a person's would.
    script += std::string("locate ") + kAnswerCheck + "\nwait 1000\n";
    for (int i = 0; i < 10; ++i) {
        script += std::string("locate ") + kMinimiseButton + "\nwait 1000\n";
        script += std::string("locate ") + kCloseButton + "\nwait 1000\n";
    }
    ExpectCleanEnd(Drive(script));
}
