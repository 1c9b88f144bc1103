// The launcher behind "windowdeviceset_0/1": which desktop tool it picks, that it returns at
// once, and that it starts the tool detached (the tool here is a script that leaves a mark).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/Clock.h"
#include "platform/DesktopSettings.h"
#include "platform/Trace.h"
#include "support/TempDir.h"

using namespace dravik;
using namespace dravik::platform;

namespace {

void MakeTool(const std::filesystem::path& file, const std::string& body) {
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    ::chmod(file.c_str(), 0755);
}

TEST(DesktopSettingsTest, ToolsAreTriedGnomeKdeThenXdgOpen) {
    const auto keyboard = DesktopSettingsCommands(DesktopSettingsPage::Keyboard);
    ASSERT_EQ(keyboard.size(), 4u);
    EXPECT_EQ(keyboard[0], (std::vector<std::string>{"gnome-control-center", "keyboard"}));
    EXPECT_EQ(keyboard[1], (std::vector<std::string>{"systemsettings", "kcm_keyboard"}));
    EXPECT_EQ(keyboard[3][0], "xdg-open");
    EXPECT_EQ(DesktopSettingsCommands(DesktopSettingsPage::Mouse)[0][1], "mouse");

    test::TempDir a, b;
    MakeTool(b / "systemsettings", "exit 0");
    std::ofstream(a / "systemsettings") << "not executable";
    const std::string path = a.Path().string() + "::" + b.Path().string();
    EXPECT_EQ(FindInPath("systemsettings", path), (b / "systemsettings").string());
    EXPECT_EQ(FindInPath("gnome-control-center", path), "");
    EXPECT_EQ(FindInPath("../systemsettings", path), "");
}

TEST(DesktopSettingsTest, OpenReturnsAtOnceAndStartsTheFirstToolFound) {
    test::TempDir bin;
    // The tool runs until the test lets it go: neither the caller nor the launcher may wait for
    // it, whatever the machine's load.
    // (It gives up after 20 s, so a failed test leaves nothing running.)
    MakeTool(bin / "systemsettings", "i=0; while [ ! -e " + (bin / "go").string() +
                                         " ] && [ $i -lt 1000 ]; do sleep 0.02; i=$((i+1)); "
                                         "done; echo \"$1\" > " +
                                         (bin / "started").string());
    test::ScopedEnv path("PATH", bin.Path().string() + ":/usr/bin:/bin");
    {
        TraceCapture trace;
        DesktopSettingsLauncher dry;
        ASSERT_TRUE(dry.Open(DesktopSettingsPage::Mouse, true));
        ASSERT_TRUE(dry.WaitDone(10000));
        EXPECT_TRUE(
            trace.Contains("would start " + (bin / "systemsettings").string() + " kcm_mouse"));
        EXPECT_FALSE(std::filesystem::exists(bin / "started"));
    }
    DesktopSettingsLauncher launcher;
    ASSERT_TRUE(launcher.Open(DesktopSettingsPage::Keyboard, false));
    ASSERT_TRUE(launcher.WaitDone(10000));  // done while the tool still runs: it is detached
    EXPECT_FALSE(std::filesystem::exists(bin / "started"));
    std::ofstream(bin / "go") << "";
    for (int i = 0; i < 1000 && !std::filesystem::exists(bin / "started"); ++i)
        SleepMs(10);
    std::ifstream started(bin / "started");
    std::string word;
    started >> word;
    EXPECT_EQ(word, "kcm_keyboard");
}

}  // namespace
