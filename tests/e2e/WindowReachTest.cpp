// The main window on a laptop-sized desktop (Xvfb at 1366 x 768, openbox), driven by real input
// only: the user drags the window's corner down to its smallest size, reaches the sensor options
// below the fold with the wheel and sets them, clicks every control of every mouse page (the
// program's script scrolls each into view first and says where it is), maximises the window and
// gives it back its size, and opens the desktop's mouse and keyboard settings from the pointer
// page. The emulated mouse's memory, written at exit, holds what was set. xprop sees the
// windows' class, icon and titles.
#include <gtest/gtest.h>

#include <sstream>

#include "ProgramOnDisplay.h"

using namespace dravik::test;

namespace {

// Control names the test treats as a request for a desktop gesture rather than a click.
constexpr const char* kShrink = "root";                         // drag the corner inwards
constexpr const char* kWheelDown = "mouse_performance_scroll";  // the wheel, over the page
constexpr const char* kEnd = "title";

class WindowReach : public ProgramOnDisplay {
  protected:
    void SetUp() override {
        screenWidth = 1366;
        screenHeight = 768;
        extraEnvironment = {"DRAVIK_DISPLAY_THREAD_CHECK=abort", "PATH=" + FakeToolPath()};
        ProgramOnDisplay::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The desktop's settings tool, as the pointer page finds it on PATH: it notes what it
        // was asked to open.
        fs::create_directories(home / "bin");
        const fs::path tool = home / "bin" / "gnome-control-center";
        std::ofstream(tool) << "#!/bin/sh\necho \"$1\" >> " << (home / "opened.txt").string()
                            << "\n";
        fs::permissions(tool, fs::perms::owner_all);
        extraEnvironment.back() = "PATH=" + (home / "bin").string() + ":" + FakeToolPath();
        StartWindowManager();
    }
    static std::string FakeToolPath() {
        const char* path = std::getenv("PATH");
        return path ? path : "/usr/bin:/bin";
    }

    // Runs the script, doing what each "locate" line asks; returns what went wrong, or "".
    std::string Drive(const std::string& script, const std::vector<std::string>& extra) {
        Start(script + "locate " + kEnd + "\nquit\n", extra, true);
        if (HasFatalFailure() || !programOutput)
            return "the program did not start";
        char line[512];
        while (std::fgets(line, sizeof line, programOutput)) {
            std::istringstream in(line);
            std::string word, name;
            int left = 0, top = 0, width = 0, height = 0, wl = 0, wt = 0, ww = 0, wh = 0;
            if (!(in >> word >> name >> left >> top >> width >> height >> wl >> wt >> ww >> wh) ||
                word != "locate")
                continue;
            if (name == kEnd)
                return "";
            const std::string cx = std::to_string(left + width / 2);
            const std::string cy = std::to_string(top + height / 2);
            if (name == kShrink) {
                // The bottom-right corner, 2 px in, dragged far up and left: the window stops at
                // the smallest size it allows.
                const std::string x = std::to_string(wl + ww - 2), y = std::to_string(wt + wh - 2);
                RunProgram({"xdotool", "mousemove", x, y, "mousedown", "1"});
                usleep(200000);
                RunProgram({"xdotool", "mousemove", std::to_string(wl + ww - 600),
                            std::to_string(wt + wh - 500)});
                usleep(300000);
                RunProgram({"xdotool", "mousemove", std::to_string(wl + ww - 610),
                            std::to_string(wt + wh - 510), "mouseup", "1"});
            } else if (name == kWheelDown) {
                RunProgram({"xdotool", "mousemove", cx, cy, "click", "--repeat", "8", "--delay",
                            "40", "5"});
            } else {
                RunProgram({"xdotool", "mousemove", cx, cy, "click", "1"});
            }
        }
        return "the program's output ended early: " + ReadFile(home / "stderr.txt");
    }

    // The hex text of one area of the first device in the state file.
    static std::string Area(const std::string& state, const std::string& name) {
        const std::string key = "\"" + name + "\" : \"";
        const size_t at = state.find(key);
        if (at == std::string::npos)
            return "";
        const size_t from = at + key.size();
        return state.substr(from, state.find('"', from) - from);
    }
    static int Byte(const std::string& hex, size_t index) {
        if (hex.size() < index * 2 + 2)
            return 0;  // trailing zero bytes are left out
        return std::stoi(hex.substr(index * 2, 2), nullptr, 16);
    }
};

}  // namespace

TEST_F(WindowReach, AtItsSmallestSizeEveryMouseControlIsReachedAndMaximisingWorks) {
    std::ostringstream s;
    s << "waitfor root visible true 10000\n"
         "waitfor device_option_mouse visible true 10000\n"
         "expect root width 1000\n"
         "expect root height 640\n"
         "locate system_Op_tab\n"
         "waitfor mouse_device_seting_option_1 selected true 5000\n"
         // The user drags the corner: the window stops at 1000 x 560.
         "locate root\n"
         "waitfor root height 560 10000\n"
         "expect root width 1000\n"
         "expect Ripple_option_1 shown false\n"
         // The wheel over the page brings the last sensor row into view.
         "locate mouse_performance_scroll\n"
         "waitfor Ripple_option_1 shown true 5000\n"
         "wait 1000\n";  // the last notches land before the next place is asked for
    // Every control a user works with on the DPI & sensor page, then the power page, clicked
    // where the program says it is once scrolled into view.
    for (const char* name :
         {"polling_rate_option_0", "polling_rate_option_2", "Silent_Altitude_option_1",
          "Linear_Calibration_option_1", "Ripple_option_1"})
        s << "locate " << name << "\nwaitfor " << name << " selected true 5000\n";
    for (int i = 0; i < 7; ++i)
        s << "locate DPI_select_check_" << i << "\nwaitfor DPI_select_check_" << i
          << " selected true 5000\n";
    s << "locate DPI_select_check_0\nwaitfor DPI_select_check_0 selected true 5000\n"
         "locate mouse_device_seting_option_2\n"
         "waitfor Anti_Shake_combo_timeSelect shown true 5000\n";
    for (const char* combo : {"Anti_Shake_combo_timeSelect", "ble_sleep1_combo", "ble_sleep2_combo",
                              "device_sleep1_combo", "device_sleep2_combo"})
        s << "locate " << combo << "\nwaitfor combo_dropdown visible true 5000\n"
          << "wait 400\n"  // mapped and drawn before the user aims at a row
          << "locate combo_dropdown 2\nwaitfor " << combo << " value 2 5000\n";
    // The pointer page: its own page, both desktop buttons.
    s << "locate cursor_Op_tab\n"
         "waitfor windowdeviceset_1 shown true 5000\n"
         "locate windowdeviceset_1\n"
         "wait 500\n"
         "locate windowdeviceset_0\n"
         "wait 500\n"
         "locate pointer_precision_check\n"
         "waitfor pointer_precision_check selected true 5000\n"
         // Maximised, the window fills the screen and shows the restore button instead.
         "locate maxbtn\n"
         "waitfor restorebtn visible true 5000\n"
         "waitfor root width 1366 5000\n"
         "expect maxbtn visible false\n"
         "locate restorebtn\n"
         "waitfor maxbtn visible true 5000\n"
         "waitfor root width 1000 5000\n"
         "expect root height 560\n";
    const fs::path state = home / "state.json";
    const std::string outcome = Drive(s.str(), {"--demo=mouse", "--sim-state", state.string()});
    EXPECT_EQ(outcome, "") << ReadFile(home / "stderr.txt");
    EXPECT_EQ(Finish(30), 0) << ReadFile(home / "stderr.txt");

    // The settings block of the active profile (block 0): polling 2 (byte 11), lift-off 1
    // (82), linear correction 1 (83), ripple 1 (84).
    const std::string profile = Area(ReadFile(state), "profile");
    ASSERT_FALSE(profile.empty()) << ReadFile(state);
    EXPECT_EQ(Byte(profile, 11), 2);
    EXPECT_EQ(Byte(profile, 82), 1);
    EXPECT_EQ(Byte(profile, 83), 1);
    EXPECT_EQ(Byte(profile, 84), 1);
    // The third item of each combo: debounce index 2 (81); sleep times 3 and 20 minutes (77-80).
    EXPECT_EQ(Byte(profile, 81), 2);
    EXPECT_EQ(Byte(profile, 77), 3);
    EXPECT_EQ(Byte(profile, 78), 20);
    EXPECT_EQ(Byte(profile, 79), 3);
    EXPECT_EQ(Byte(profile, 80), 20);
    EXPECT_EQ(ReadFile(home / "opened.txt"), "mouse\nkeyboard\n");
}

TEST_F(WindowReach, EveryWindowCarriesTheClassTheIconAndATranslatedTitle) {
    // The palette first (the test checks, then closes it with a real click), then the settings.
    Start(
        "waitfor root visible true 10000\n"
        "waitfor device_option_mouse visible true 10000\n"
        "message 0xC11 1 0\n"
        "wait 500\n"
        "click system_Op_tab\n"
        "click mouse_device_seting_option_1\n"
        "click DPI_color_option_1\n"
        "waitfor okbtn visible true 5000\n"
        "locate cancelbtn\n"
        "waitfor okbtn visible false 20000\n"
        "click setbtn\n"
        "waitfor laterbtn visible true 5000\n"
        "locate title\n"
        "wait 600000\n",
        {"--demo=mouse"}, true);
    ASSERT_TRUE(programOutput);
    auto expectIdentity = [&](const std::string& title) {
        std::string ids;
        for (int i = 0; i < 100 && ids.empty(); ++i) {
            RunProgram({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, &ids);
            if (ids.empty())
                usleep(50000);
        }
        ASSERT_FALSE(ids.empty()) << "no window titled " << title;
        const std::string id = ids.substr(0, ids.find('\n'));
        std::string props;
        RunProgram({"xprop", "-id", id, "WM_CLASS", "_NET_WM_NAME", "_NET_WM_ICON"}, &props);
        EXPECT_NE(props.find("WM_CLASS(STRING) = \"dev.dravik.Dravik\", \"dev.dravik.Dravik\""),
                  std::string::npos)
            << title << ": " << props.substr(0, 300);
        EXPECT_NE(props.find("_NET_WM_NAME(UTF8_STRING) = \"" + title + "\""), std::string::npos)
            << props.substr(0, 300);
        EXPECT_NE(props.find("Icon (64 x 64)"), std::string::npos) << title;
    };
    char line[512];
    ASSERT_TRUE(std::fgets(line, sizeof line, programOutput)) << ReadFile(home / "stderr.txt");
    expectIdentity("Dravik");
    expectIdentity("Colour");
    std::istringstream cancel(line);
    std::string word, name;
    int left = 0, top = 0, width = 0, height = 0;
    ASSERT_TRUE(cancel >> word >> name >> left >> top >> width >> height) << line;
    RunProgram({"xdotool", "mousemove", std::to_string(left + width / 2),
                std::to_string(top + height / 2), "click", "1"});
    ASSERT_TRUE(std::fgets(line, sizeof line, programOutput)) << ReadFile(home / "stderr.txt");
    expectIdentity("Settings");
    // The desktop entry names the same class.
    EXPECT_NE(ReadFile(fs::path(DRAVIK_SOURCE_DIR) / "data/desktop/dev.dravik.Dravik.desktop")
                  .find("\nStartupWMClass=dev.dravik.Dravik\n"),
              std::string::npos);
}
