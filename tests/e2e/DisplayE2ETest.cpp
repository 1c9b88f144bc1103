// The program on a real display: started under a private Xvfb, it shows its main window; the
// script's screenshot of the window has the window's size and is not blank; a real pointer click
// through the X server on the close button ends the program (no tray here could bring a hidden
// window back).
#include <cairo.h>
#include <gtest/gtest.h>

#include "ProgramOnDisplay.h"

using namespace dravik::test;
namespace fs = std::filesystem;

TEST_F(ProgramOnDisplay, TheScreenshotIsTheWindowAndARealClickOnTheCloseButtonEndsTheProgram) {
    const fs::path shot = home / "main.png";
    Start(
        "message Dravik 0 1\n"
        "waitfor root visible true 10000\n"
        "screenshot " +
        shot.string() +
        "\n"
        "# the test clicks the close button through the X server: the program ends\n"
        "wait 60000\n");
    XClient x(server.Display());
    ASSERT_TRUE(x.Ok());
    // The window shows and lays itself out after start (its DPI rule resizes and centres it: on
    // this 1920 x 1080 screen to 1500 x 960 at 144 DPI): aim only once it has that size and its
    // place has held still for a while, and aim again if a click missed.
    Window w = 0;
    using Geometry = std::pair<std::pair<int, int>, std::pair<int, int>>;
    auto steadyGeometry = [&](Geometry& out) {
        Geometry last{};
        int same = 0;
        for (int i = 0; i < 300 && same < 4; ++i) {
            w = w ? w : x.FindByName("Dravik");
            std::optional<Geometry> g;
            if (w && x.Shown(w))
                g = x.Geometry(w);
            if (g && g->second != std::make_pair(1500, 960))
                g.reset();  // not yet laid out for its DPI
            same = g && *g == last ? same + 1 : 0;
            if (g)
                last = *g;
            usleep(100000);
        }
        out = last;
        return same >= 4;
    };
    Geometry geo{};
    bool hidden = false;
    std::string aims;
    for (int attempt = 0; attempt < 5 && !hidden; ++attempt) {
        ASSERT_TRUE(steadyGeometry(geo)) << ReadFile(home / "trace.txt");
        // The close button is the last one of the title bar: 32 wide, 6 from the right edge, in
        // a bar 40 high, all at 96 DPI and scaled with the window.
        const double s = geo.second.first / 1000.0;
        const int cx = geo.first.first + geo.second.first - static_cast<int>(22 * s);
        const int cy = geo.first.second + static_cast<int>(20 * s);
        aims += " " + std::to_string(cx) + "," + std::to_string(cy);
        ASSERT_EQ(RunProgram({"xdotool", "mousemove", std::to_string(cx), std::to_string(cy),
                              "click", "1"}),
                  0);
        for (int i = 0; i < 40 && !hidden; ++i) {
            hidden = !x.Shown(w);
            usleep(50000);
        }
    }
    EXPECT_TRUE(hidden) << "clicks at" << aims << " did not close the window";
    const auto size = geo.second;
    EXPECT_EQ(Finish(30), 0) << ReadFile(home / "trace.txt");
    EXPECT_NE(ReadFile(home / "trace.txt").find("closing the window quits"), std::string::npos);
    EXPECT_NE(ReadFile(home / "trace.txt").find("display: SDL video driver x11"),
              std::string::npos);

    cairo_surface_t* png = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), size.first);
    EXPECT_EQ(cairo_image_surface_get_height(png), size.second);
    // Not blank: a window of one colour would be a failed paint.
    std::set<uint32_t> colours;
    const unsigned char* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    for (int y = 0; y < cairo_image_surface_get_height(png); y += 3)
        for (int x = 0; x < cairo_image_surface_get_width(png); x += 3)
            colours.insert(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4));
    cairo_surface_destroy(png);
    EXPECT_GE(colours.size(), 4u);
}

TEST_F(ProgramOnDisplay, HeadlessOptionKeepsTheWindowsOffTheDisplay) {
    Start("expect title text Dravik\n", {"--headless"});
    EXPECT_EQ(Finish(30), 0);
    const std::string trace = ReadFile(home / "trace.txt");
    ASSERT_NE(trace.find("软件标示："), std::string::npos) << "no trace written";
    EXPECT_EQ(trace.find("display: SDL"), std::string::npos);
}

TEST_F(ProgramWithTray, ClosedWindowComesBackFromTheTrayIconAndTheTrayMenuExits) {
    StartTray();
    Start(
        "message Dravik 0 1\n"
        "waitfor root visible true 10000\n"
        "click closebtn\n"
        "expect root visible false\n"
        "# the test clicks the icon in the tray host\n"
        "waitfor root visible true 30000\n"
        "# the test chooses the tray menu's exit: the program ends during this wait\n"
        "wait 60000\n");
    XClient x(server.Display());
    ASSERT_TRUE(x.Ok());
    const std::string item = "org.kde.StatusNotifierItem-" + std::to_string(pid) + "-1";
    for (int i = 0; i < 200 && RegisteredItems().find(item) == std::string::npos; ++i)
        usleep(50000);
    ASSERT_NE(RegisteredItems().find(item), std::string::npos) << ReadFile(home / "trace.txt");

    // Closed to the tray: the window is off the screen (not minimised: a tray can bring it back).
    Window w = 0;
    bool hidden = false;
    for (int i = 0; i < 200 && !hidden; ++i) {
        w = w ? w : x.FindByName("Dravik");
        hidden = w && !x.Shown(w) &&
                 ReadFile(home / "trace.txt").find("notify click closebtn") != std::string::npos;
        usleep(50000);
    }
    ASSERT_TRUE(hidden) << ReadFile(home / "trace.txt");
    EXPECT_EQ(ReadFile(home / "trace.txt").find("minimised instead of hidden"), std::string::npos);

    // A left click on our icon in the host brings the window back.
    const auto bar = Bar(x);
    ASSERT_TRUE(bar) << "no tray bar";
    const int iconX = bar->first.first + bar->second.second / 2;
    const int iconY = bar->first.second + bar->second.second / 2;
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        ClickAt(iconX, iconY, 1);
        for (int i = 0; i < 40 && !shown; ++i) {
            shown = x.Shown(w);
            usleep(50000);
        }
    }
    ASSERT_TRUE(shown) << ReadFile(home / "trace.txt");

    // Its menu, shown by the host from our menu on the bus, has the pop-up menu's items; the
    // last one is "exit".
    ClickAt(iconX, iconY, 3);
    std::optional<Geometry> menu;
    for (int i = 0; i < 100 && !menu; ++i) {
        for (const Geometry& g : VisibleWindows(x, "gtk-sni-tray-standalone"))
            if (g.second.first != 1920)
                menu = g;
        usleep(50000);
    }
    ASSERT_TRUE(menu) << "the host showed no menu";
    const int items = 3;
    const int itemHeight = menu->second.second / items;
    ClickAt(menu->first.first + menu->second.first / 2,
            menu->first.second + menu->second.second - itemHeight / 2, 1);
    EXPECT_EQ(Finish(20), 0) << ReadFile(home / "trace.txt");
    EXPECT_NE(ReadFile(home / "trace.txt").find("tray menu: exit"), std::string::npos);
}

TEST_F(ProgramWithTray, WithoutATrayTheCloseButtonAndTheDesktopsCloseBothQuit) {
    // A session bus but no watcher: nothing on this desktop could show our icon, so nothing
    // could bring a hidden window back.
    Start(
        "message Dravik 0 1\n"
        "waitfor root visible true 10000\n"
        "click closebtn\n"
        "wait 30000\n");
    EXPECT_EQ(Finish(30), 0) << ReadFile(home / "trace.txt");
    EXPECT_NE(ReadFile(home / "trace.txt").find("closing the window quits"), std::string::npos);

    // The desktop's close (Alt+F4 through the window manager) does the same.
    if (!StartWindowManager())
        return;
    fs::remove(home / "trace.txt");
    Start(
        "message Dravik 0 1\n"
        "waitfor root visible true 10000\n"
        "wait 30000\n");
    std::string ids;
    for (int i = 0; i < 200 && ids.empty(); ++i) {
        RunProgram({"xdotool", "search", "--onlyvisible", "--name", "^Dravik$"}, &ids);
        if (ids.empty())
            usleep(50000);
    }
    ASSERT_FALSE(ids.empty()) << ReadFile(home / "trace.txt");
    usleep(500000);  // mapped, focused and laid out, as a user would see it
    RunProgram(
        {"xdotool", "windowactivate", "--sync", ids.substr(0, ids.find('\n')), "key", "alt+F4"});
    EXPECT_EQ(Finish(30), 0) << ReadFile(home / "trace.txt");
    EXPECT_NE(ReadFile(home / "trace.txt").find("closing the window quits"), std::string::npos);
}

TEST_F(ProgramOnDisplay, ALostDisplayEndsTheProgramInOrderWithItsOwnStatus) {
    Start(
        "message Dravik 0 1\n"
        "waitfor root visible true 10000\n"
        "# the test takes the X server away; the program ends during this wait\n"
        "wait 60000\n",
        {"--demo"}, true);
    {
        XClient x(server.Display());  // gone before the server goes
        ASSERT_TRUE(x.Ok());
        Window w = 0;
        for (int i = 0; i < 200 && !(w && x.Shown(w)); ++i) {
            w = w ? w : x.FindByName("Dravik");
            usleep(50000);
        }
        ASSERT_TRUE(w && x.Shown(w)) << ReadFile(home / "trace.txt");
    }
    server.Stop();
    // Not Xlib's exit(1) from whichever thread noticed, and no hang: the loop ends the program.
    EXPECT_EQ(Finish(10), 3) << ReadFile(home / "stderr.txt");
    EXPECT_NE(ReadFile(home / "stderr.txt").find("display connection was lost"), std::string::npos);
    // Its threads were stopped within their bounds on the way out.
    EXPECT_NE(ReadFile(home / "trace.txt").find("所有对象处于激发状态"), std::string::npos);
}

TEST_F(ProgramOnDisplay, SigtermEndsTheProgramWithinTwoSecondsWhileAModalWindowIsOpen) {
    Start(
        "waitfor polling_rate_option_3 selected true 20000\n"
        "click device_reset_btn\n"
        "waitfor cancel_btn visible true 5000\n"
        "screenshot " +
            (home / "modal.png").string() +
            "\n"
            "# the test sends SIGTERM; the program ends during this wait\n"
            "wait 60000\n",
        {"--demo"});
    for (int i = 0; i < 400 && !fs::exists(home / "modal.png"); ++i)
        usleep(50000);
    ASSERT_TRUE(fs::exists(home / "modal.png")) << ReadFile(home / "trace.txt");
    const auto start = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    EXPECT_EQ(Finish(5), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
}
