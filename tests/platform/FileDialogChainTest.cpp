// The file-dialog chain with each implementation present or absent: a queued answer, the real
// desktop portal (xdg-desktop-portal with its GTK backend on a private session bus under a
// private Xvfb, answered with xdotool), a stand-in zenity or kdialog on PATH, and the program's
// own dialog.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "platform/FileDialog.h"
#include "support/TempDir.h"
#include "ui/XvfbServer.h"

namespace dravik::platform {
namespace {

using test::ScopedEnv;
using test::TempDir;
namespace fs = std::filesystem;

#define DRAVIK_SKIP_OR_FAIL(why)                                               \
    do {                                                                       \
        if (std::getenv("CI"))                                                 \
            GTEST_FAIL() << (why) << " (CI: every package must be installed)"; \
        GTEST_SKIP() << (why);                                                 \
    } while (0)

std::string Slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FileDialogChainTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(bin());
        SetOwnFileDialog([this](FileDialogMode mode, const FileDialogRequest& r) {
            ++ownCalls_;
            ownMode_ = mode;
            ownTitle_ = r.title;
            return ownAnswer_;
        });
        SetDesktopFileDialogsAllowed(true);
    }
    void TearDown() override {
        SetOwnFileDialog({});
        SetDesktopFileDialogsAllowed(true);
    }
    fs::path bin() const { return dir_ / "bin"; }
    // A chooser program on PATH that logs its arguments and answers with text and status.
    void FakeChooser(const std::string& name, const std::string& answer, int status) {
        const fs::path p = bin() / name;
        std::ofstream(p) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" +
                                (dir_ / (name + ".args")).string() + "\"\n" +
                                (answer.empty() ? "" : "echo '" + answer + "'\n") + "exit " +
                                std::to_string(status) + "\n";
        ::chmod(p.c_str(), 0755);
    }
    FileDialogRequest Request() const {
        FileDialogRequest r;
        r.title = "Export profile";
        r.filterName = "Profile files";
        r.filterPattern = "*.json";
        r.defaultExtension = ".json";
        r.suggestedName = "Game.json";
        r.folder = dir_.Path();
        return r;
    }

    TempDir dir_;
    // No desktop bus and only the stand-ins on PATH, unless a test says otherwise.
    ScopedEnv path_{"PATH", (dir_ / "bin").string()};
    ScopedEnv bus_{"DBUS_SESSION_BUS_ADDRESS", ""};
    ScopedEnv run_{"XDG_RUNTIME_DIR", dir_.Path().string()};
    ScopedEnv display_{"DISPLAY", ":99"};
    ScopedEnv wayland_{"WAYLAND_DISPLAY", ""};
    int ownCalls_ = 0;
    FileDialogMode ownMode_ = FileDialogMode::Open;
    std::string ownTitle_;
    std::optional<fs::path> ownAnswer_;
};

TEST_F(FileDialogChainTest, QueuedAnswerWinsOverEveryDialog) {
    FakeChooser("zenity", "/tmp/from-zenity.json", 0);
    QueueFileDialogAnswer("/tmp/queued.json");
    QueueFileDialogAnswer(std::nullopt);
    EXPECT_EQ(AskFileToOpen(Request()), fs::path("/tmp/queued.json"));
    EXPECT_EQ(LastFileDialogSource(), "queued");
    EXPECT_EQ(AskFileToSave(Request()), std::nullopt);
    EXPECT_EQ(LastFileDialogSource(), "queued");
    // The default extension is added to a queued save answer without one.
    QueueFileDialogAnswer("/tmp/out");
    EXPECT_EQ(AskFileToSave(Request()), fs::path("/tmp/out.json"));
    EXPECT_EQ(ownCalls_, 0);
    EXPECT_FALSE(fs::exists(dir_ / "zenity.args"));
}

TEST_F(FileDialogChainTest, ZenityThenKdialogThenOwnDialog) {
    // zenity answers; its arguments carry the title, the save mode, the name and the filter.
    FakeChooser("zenity", (dir_ / "chosen").string(), 0);
    FakeChooser("kdialog", "/tmp/from-kdialog.json", 0);
    EXPECT_EQ(AskFileToSave(Request()), dir_ / "chosen.json");
    EXPECT_EQ(LastFileDialogSource(), "zenity");
    const std::string args = Slurp(dir_ / "zenity.args");
    EXPECT_NE(args.find("--save\n"), std::string::npos) << args;
    EXPECT_NE(args.find("--title=Export profile\n"), std::string::npos) << args;
    EXPECT_NE(args.find("--filename=" + (dir_ / "Game.json").string() + "\n"), std::string::npos)
        << args;
    EXPECT_NE(args.find("--file-filter=Profile files | *.json\n"), std::string::npos) << args;
    // Cancelled in zenity: cancelled, nothing else asked.
    FakeChooser("zenity", "", 1);
    EXPECT_EQ(AskFileToOpen(Request()), std::nullopt);
    EXPECT_EQ(LastFileDialogSource(), "zenity");
    EXPECT_FALSE(fs::exists(dir_ / "kdialog.args"));
    // Without zenity: kdialog, asked to open.
    fs::remove(bin() / "zenity");
    EXPECT_EQ(AskFileToOpen(Request()), fs::path("/tmp/from-kdialog.json"));
    EXPECT_EQ(LastFileDialogSource(), "kdialog");
    EXPECT_NE(Slurp(dir_ / "kdialog.args").find("--getopenfilename\n"), std::string::npos);
    // Neither: the program's own dialog.
    fs::remove(bin() / "kdialog");
    ownAnswer_ = dir_ / "own.json";
    EXPECT_EQ(AskFileToOpen(Request()), dir_ / "own.json");
    EXPECT_EQ(LastFileDialogSource(), "own");
    EXPECT_EQ(ownCalls_, 1);
    EXPECT_EQ(ownTitle_, "Export profile");
    EXPECT_EQ(ownMode_, FileDialogMode::Open);
    EXPECT_EQ(ownCalls_, 1);
    EXPECT_EQ(ownMode_, FileDialogMode::Open);
    // And with no dialog at all: cancelled.
    SetOwnFileDialog({});
    EXPECT_EQ(AskFileToOpen(Request()), std::nullopt);
    EXPECT_EQ(LastFileDialogSource(), "none");
}

TEST_F(FileDialogChainTest, HeadlessOrWithoutDisplayOnlyTheOwnDialogIsAsked) {
    FakeChooser("zenity", "/tmp/from-zenity.json", 0);
    ownAnswer_ = dir_ / "saved";
    SetDesktopFileDialogsAllowed(false);
    EXPECT_EQ(AskFileToSave(Request()), dir_ / "saved.json");
    EXPECT_EQ(ownMode_, FileDialogMode::Save);
    SetDesktopFileDialogsAllowed(true);
    ScopedEnv noDisplay("DISPLAY", "");
    EXPECT_EQ(AskFileToOpen(Request()), dir_ / "saved");
    EXPECT_EQ(LastFileDialogSource(), "own");
    EXPECT_EQ(ownCalls_, 2);
    EXPECT_FALSE(fs::exists(dir_ / "zenity.args"));
}

// --- the real portal ------------------------------------------------------------------------

bool Installed(const std::string& path) {
    return fs::exists(path);
}

// A program started for the test and ended with it.
class Child {
  public:
    bool Start(const std::vector<std::string>& argv, std::string* firstLine = nullptr) {
        int fds[2] = {-1, -1};
        if (firstLine && ::pipe(fds) != 0)
            return false;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::setpgid(0, 0);
            if (firstLine)
                ::dup2(fds[1], 3);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            std::vector<char*> args;
            for (const auto& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            _exit(127);
        }
        if (!firstLine)
            return pid_ > 0;
        ::close(fds[1]);
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            *firstLine += c;
        ::close(fds[0]);
        return !firstLine->empty();
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGTERM);  // the bus and the services it started
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

  private:
    pid_t pid_ = 0;
};

// Waits for a window with the title and answers it with keys; false when none appeared.
bool AnswerWindow(const std::string& title, const std::vector<std::string>& keys) {
    using namespace std::chrono;
    std::string id;
    const auto deadline = steady_clock::now() + seconds(40);
    while (steady_clock::now() < deadline) {
        id.clear();
        if (test::RunProgram({"xdotool", "search", "--name", title}, &id) == 0 && !id.empty())
            break;
        std::this_thread::sleep_for(milliseconds(200));
    }
    if (id.empty())
        return false;
    id = id.substr(0, id.find('\n'));
    std::this_thread::sleep_for(milliseconds(1500));  // let the dialog settle its focus
    test::RunProgram({"xdotool", "windowfocus", "--sync", id});
    for (const std::string& k : keys) {
        if (k.rfind("type:", 0) == 0)
            test::RunProgram({"xdotool", "type", "--delay", "20", k.substr(5)});
        else
            test::RunProgram({"xdotool", "key", k});
        std::this_thread::sleep_for(milliseconds(300));
    }
    return true;
}

TEST(PortalFileChooserTest, TheDesktopPortalAnswersOpenSaveAndCancel) {
    for (const char* need :
         {"/usr/libexec/xdg-desktop-portal", "/usr/libexec/xdg-desktop-portal-gtk",
          "/usr/bin/dbus-daemon", "/usr/bin/xdotool", "/usr/bin/Xvfb"})
        if (!Installed(need))
            DRAVIK_SKIP_OR_FAIL(std::string(need) + " is not installed (scripts/deps.sh)");
    TempDir dir;
    test::XvfbServer server;
    std::string why;
    if (!server.Start(1280, 800, why))
        DRAVIK_SKIP_OR_FAIL(why);
    fs::create_directories(dir / "run");
    fs::create_directories(dir / "home");
    std::ofstream(dir / "pick.json") << "{}";
    ScopedEnv display("DISPLAY", server.Display());
    ScopedEnv wayland("WAYLAND_DISPLAY", "");
    ScopedEnv run("XDG_RUNTIME_DIR", (dir / "run").string());
    ScopedEnv home("HOME", (dir / "home").string());
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "GNOME");
    ScopedEnv gdk("GDK_BACKEND", "x11");
    ScopedEnv noPortalLoop("GTK_USE_PORTAL", "0");
    ScopedEnv noAccessibility("NO_AT_BRIDGE", "1");
    Child bus;
    std::string address;
    if (!bus.Start({"dbus-daemon", "--session", "--nofork", "--print-address=3"}, &address))
        DRAVIK_SKIP_OR_FAIL("dbus-daemon did not start");
    ScopedEnv busAddress("DBUS_SESSION_BUS_ADDRESS", address);
    SetDesktopFileDialogsAllowed(true);
    SetOwnFileDialog({});

    FileDialogRequest r;
    r.title = "Dravik portal open";
    r.filterName = "Profile files";
    r.filterPattern = "*.json";
    r.folder = dir.Path();
    r.defaultExtension = ".json";
    auto open = std::async(std::launch::async, [&] { return AskFileToOpen(r); });
    ASSERT_TRUE(AnswerWindow(r.title, {"ctrl+l", "type:" + (dir / "pick.json").string(), "Return"}))
        << "the portal's dialog did not appear";
    ASSERT_EQ(open.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(open.get(), dir / "pick.json");
    EXPECT_EQ(LastFileDialogSource(), "portal");

    r.title = "Dravik portal save";
    r.suggestedName = "exported.json";
    auto save = std::async(std::launch::async, [&] { return AskFileToSave(r); });
    ASSERT_TRUE(AnswerWindow(r.title, {"ctrl+a", "type:" + (dir / "saved").string(), "Return"}));
    ASSERT_EQ(save.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(save.get(), dir / "saved.json");

    r.title = "Dravik portal cancel";
    auto cancel = std::async(std::launch::async, [&] { return AskFileToOpen(r); });
    ASSERT_TRUE(AnswerWindow(r.title, {"Escape"}));
    ASSERT_EQ(cancel.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(cancel.get(), std::nullopt);
    EXPECT_EQ(LastFileDialogSource(), "portal");
}

}  // namespace
}  // namespace dravik::platform
