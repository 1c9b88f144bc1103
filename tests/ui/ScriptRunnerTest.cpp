/*
 * Runs UI automation scripts against a test window and checks their results: how a line splits
 * into words, the exit status and line each script reports, the PNG a screenshot writes, and how
 * scripts behave once the program has quit. The ScriptTest fixture loads the test skin before
 * creating and showing a 400x300 window, and destroys it after each test; every runner then drives
 * that window.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "UiTestSupport.h"
#include "ui/ScriptRunner.h"

using namespace dravik;
using namespace dravik::ui;

namespace {

class ScriptTest : public ::testing::Test {
  protected:
    // A quit posted by an earlier test is cleared first, and the resources are loaded before
    // Create so the window can be built from the skin.
    void SetUp() override {
        ResetQuit();
        auto& rm = CResourceManager::GetInstance();
        rm.SetResourcePath(test::TestSkinPath());
        ASSERT_TRUE(rm.LoadResource("res.xml"));
        wnd.Create(0, "Test", WS_POPUP, 0, 0, 0, 400, 300);
        wnd.ShowWindow(true);
    }
    void TearDown() override { wnd.DestroyWindow(); }
    test::RecordingWindow wnd;
};

}  // namespace

// Runs of spaces separate words, a trailing # starts a comment, quotes keep spaces inside one word
// or give an empty word, and an unclosed quote is an error.
TEST(ScriptTokens, QuotesCommentsAndEmptyText) {
    std::string error;
    auto words = TokenizeScriptLine("expect  edit text \"\"  # trailing", error);
    ASSERT_TRUE(words);
    EXPECT_EQ(*words, (std::vector<std::string>{"expect", "edit", "text", ""}));
    words = TokenizeScriptLine("type \"two words\"", error);
    EXPECT_EQ(words->at(1), "two words");
    EXPECT_FALSE(TokenizeScriptLine("type \"open", error));
}

TEST_F(ScriptTest, ExitStatusIsZeroOneOrTwoAndNamesTheLine) {
    const struct {
        const char* script;
        int status;
        int line;
    } cases[] = {
        {"# all good\nclick opt_b\nexpect opt_b selected true\nexpect opt_a selected 0\n"
         "set slider 250\nexpect slider value 250\nset edit \"a b\"\nexpect edit text \"a b\"\n"
         "choose combo 1\nexpect combo value 1\nexpect list count 4\nwait 10\n",
         0, 0},
        {"click btn\nexpect btn text Pressed\n", 1, 2},
        {"waitfor opt_a selected true 50\n", 1, 1},
        {"click nosuch\n", 2, 1},
        {"\nfrobnicate btn\n", 2, 2},
        {"expect btn colour red\n", 2, 1},
        {"plug mouse\n", 2, 1},
        {"expect hidden_label visible false\nclick hidden_label\n", 2, 2},
    };
    for (const auto& c : cases) {
        ScriptRunner runner;
        ScriptResult r = runner.RunText(c.script);
        EXPECT_EQ(r.status, c.status) << c.script << r.message;
        EXPECT_EQ(r.line, c.line) << c.script;
        // Only a failing run reports its line, as "line N" inside the message.
        if (c.status) {
            EXPECT_NE(r.message.find("line " + std::to_string(c.line)), std::string::npos);
        }
    }
}

TEST_F(ScriptTest, ScreenshotWritesAPngOfTheWindowThatIsNotBlank) {
    auto file = std::filesystem::temp_directory_path() / "dravik-shot-test.png";
    ScriptRunner runner;
    ScriptResult r = runner.RunText("screenshot \"" + file.string() + "\"\n");
    ASSERT_EQ(r.status, 0) << r.message;
    cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(s), 400);
    EXPECT_EQ(cairo_image_surface_get_height(s), 300);
    cairo_surface_flush(s);
    const unsigned char* px = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    std::set<uint32_t> colours;
    // Every third pixel in each direction is read as one 32-bit value, stepping rows by the
    // surface stride.
    for (int y = 0; y < 300; y += 3)
        for (int x = 0; x < 400; x += 3)
            colours.insert(*reinterpret_cast<const uint32_t*>(px + y * stride + x * 4));
    EXPECT_GT(colours.size(), 3u);  // background, text and the slider at least
    cairo_surface_destroy(s);
    std::filesystem::remove(file);
}

TEST_F(ScriptTest, AfterTheProgramQuitAWaitIsOverAndOtherLinesFail) {
    PumpMessages(0);  // this thread is the UI thread; the script runs on another, as in the program
    PostQuitMessage(0);
    // Each script runs on a new thread that is joined before the result is returned.
    auto run = [](const std::string& text) {
        ScriptResult r;
        std::thread([&] { r = ScriptRunner().RunText(text); }).join();
        return r;
    };
    // With the quit already posted, a 60-second wait ends early and still counts as success.
    EXPECT_EQ(run("wait 60000\n# the program was ended from outside\nwait 10\n").status, 0);
    const ScriptResult r = run("wait 10\nclick btn\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.line, 2);
    EXPECT_NE(r.message.find("the program ended before it"), std::string::npos);
    // Clears the quit so that later tests can pump messages again.
    ResetQuit();
}
