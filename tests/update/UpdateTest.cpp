#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "hid/DeviceLink.h"
#include "platform/Clock.h"
#include "platform/JsonFile.h"
#include "platform/SettingsStore.h"
#include "support/TempDir.h"
#include "ui/Window.h"
#include "update/FirmwareUpdate.h"
#include "update/UpdateFiles.h"
#include "update/VersionTable.h"

using namespace dravik;
using dravik::test::ScopedEnv;
using dravik::test::TempDir;

namespace {

// Reads the whole file into a string; a missing file gives an empty string because the stream just
// fails.
std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The expected numbers join the leading digit groups, so "10.0.1" gives 1001; text after the
// digits is ignored, text starting with a non-digit gives 0, and overlong input stops at
// 999999999.
TEST(VersionTableTest, DisplayVersionTextBecomesANumber) {
    struct Case {
        const char* text;
        uint32_t number;
    } cases[] = {
        {"1.2.6", 126},
        {"0.1.0", 10},
        {"10.0.1", 1001},
        {"2", 2},
        {"1.2.6-beta", 126},
        {"v1.2", 0},
        {"", 0},
        {"...", 0},
        {"99999999999999", 999999999},  // at most nine digits: no overflow
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDisplayVersion(c.text), c.number) << c.text;
}

TEST(VersionTableTest, RowsShowNamesAndVersionTexts) {
    VersionEntry device{1, "DRAVIK-MS-FW", "MS", "", 0x12AB};
    VersionEntry app{0, "all", "whatever", "V1.2.6", 126};
    EXPECT_EQ(RowDisplayName(device), "MS");
    // 0x12AB is printed as four lower-case hex digits, and 0x126 is padded with a zero to "0126".
    EXPECT_EQ(RowVersionText(device), "V12ab");  // four lower-case hexadecimal digits
    device.number = 0x126;
    EXPECT_EQ(RowVersionText(device), "V0126");
    EXPECT_EQ(RowDisplayName(app), "AP");  // "ALL" in any case names the program's row
    EXPECT_EQ(RowVersionText(app), "V1.2.6");
    // The table is expected to hold four rows, with the program's "ALL" row last.
    ASSERT_EQ(VersionTable().size(), 4u);
    EXPECT_EQ(VersionTable().back().identifier, "ALL");
}

TEST(VersionTableTest, InstalledVersionIsRecordedFromTheBuild) {
    TempDir dir;
    platform::SettingsStore store(dir / "registry.json");
    // An empty store has no installed version.
    EXPECT_FALSE(InstalledVersionText(store));
    ASSERT_TRUE(RecordInstalledVersion(store, "1.2.6"));
    EXPECT_EQ(InstalledVersionText(store), "1.2.6");
    // A value of another type, or an older version, is replaced by the running build's.
    ASSERT_TRUE(store.SetDword(platform::ProductKeyPath(), kDisplayVersionName, 7));
    // A DWORD under the version name does not count as a version text.
    EXPECT_FALSE(InstalledVersionText(store));
    ASSERT_TRUE(RecordInstalledVersion(store, "1.3.0"));
    EXPECT_EQ(InstalledVersionText(store), "1.3.0");
    // An absurdly long text is not taken for a version.
    ASSERT_TRUE(
        store.SetString(platform::ProductKeyPath(), kDisplayVersionName, std::string(200, '1')));
    EXPECT_FALSE(InstalledVersionText(store));
}

// The date is written as year, month and day with no leading zeros, and a later call keeps the
// first stored date.
TEST(UpdateFilesTest, DateIsWrittenOnceAndOnlySaneDatesAreKept) {
    TempDir dir;
    std::tm today{};
    today.tm_year = 2026 - 1900;
    today.tm_mon = 0;
    today.tm_mday = 5;
    const auto file = dir / "updatetime.config";
    EXPECT_EQ(ReadOrWriteUpdateDate(file, today), "2026-1-5");  // no leading zeros
    EXPECT_EQ(platform::ReadJsonFile(file)["updatelasttime"]["value"].asString(), "2026-1-5");
    std::tm later = today;
    later.tm_mday = 20;
    EXPECT_EQ(ReadOrWriteUpdateDate(file, later), "2026-1-5");  // the first date stays

    struct Case {
        const char* content;
        const char* result;
    } cases[] = {
        {R"({"updatelasttime": {"value": "2025-12-31"}})", "2025-12-31"},
        {R"({"updatelasttime": {"value": null}})", "2026-1-20"},
        {R"({"updatelasttime": {"value": 20251231}})", "2026-1-20"},
        {R"({"updatelasttime": {"value": "2025-13-40"}})", "2026-1-20"},
        {R"({"updatelasttime": {"value": "yesterday"}})", "2026-1-20"},
        {R"({"updatelasttime": "2025-1-1"})", "2026-1-20"},
        {R"([1, 2)", "2026-1-20"},
    };
    // Each content is either a readable, valid date, which is kept, or anything else (null, a
    // number, an out-of-range month or day, words, a bare string, broken JSON), which is replaced
    // by the given date, both in the return value and in the file.
    for (const auto& c : cases) {
        std::ofstream(file, std::ios::trunc) << c.content;
        EXPECT_EQ(ReadOrWriteUpdateDate(file, later), c.result) << c.content;
        EXPECT_EQ(platform::ReadJsonFile(file)["updatelasttime"]["value"].asString(), c.result);
    }
}

TEST(UpdateFilesTest, UpdateDataLivesInTheUsersCacheFolder) {
    TempDir dir;
    // With XDG_CACHE_HOME pointing at the temporary folder, the data folder must be created under
    // it with owner-only permissions.
    ScopedEnv cache("XDG_CACHE_HOME", dir.Path().string());
    const auto folder = UpdateDataFolder();
    EXPECT_EQ(folder, dir / "Dravik/UpdateData");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

// The check against a real link object and the shipped updater stand-in.
class FirmwareUpdateTest : public ::testing::Test {
  protected:
    // Each test starts with the shipped updater copied into the program's Update folder, where the
    // code under test looks for it.
    void SetUp() override {
        std::filesystem::create_directories(program / "Update");
        std::filesystem::copy_file(std::filesystem::path(DRAVIK_UPDATE_DIR) / kUpdaterFileName,
                                   program / "Update" / kUpdaterFileName);
    }
    // Wires each host callback to a fixture field, so a test can set selected and accept first and
    // then check the counters.
    FirmwareUpdateHost Host() {
        FirmwareUpdateHost h;
        h.selectedLink = [this] { return selected; };
        h.setLinkConfirmed = [this](bool on) { confirmed = on ? 1 : 0; };
        h.showLinkOverlay = [this] { ++overlays; };
        h.askUpdate = [this] {
            ++asked;
            // What the link looks like while the user is asked: not yet suspended.
            suspendedWhileAsked = selected && selected->IsSuspended();
            return accept;
        };
        h.tellLaunchFailed = [this] { ++failuresTold; };
        h.quit = [this] { ++quits; };
        h.programFolder = program.Path();
        return h;
    }
    // Pumps UI messages in 10 ms slices until done() holds or ms pass, then checks once more so a
    // result that arrives at the deadline still counts.
    static bool PumpUntil(const std::function<bool()>& done, uint32_t ms) {
        const uint64_t end = platform::NowMs() + ms;
        while (platform::NowMs() < end) {
            if (done())
                return true;
            ui::PumpMessages(10);
        }
        return done();
    }

    TempDir program, logs;
    ScopedEnv log{"DRAVIK_UPDATER_LOG", (logs / "updater.log").string()};
    DeviceLink link;
    DeviceLink* selected = &link;
    bool accept = false;
    // confirmed stays -1 until setLinkConfirmed is called, then becomes 1 or 0, so "never called"
    // can be told apart from "false".
    int confirmed = -1, overlays = 0, asked = 0, failuresTold = 0, quits = 0;
    bool suspendedWhileAsked = false;
};

TEST_F(FirmwareUpdateTest, VersionTable) {
    struct Case {
        const char* what;
        bool hasDevice;
        int64_t version;
        bool accept;
        // The cases put the required version between 293 and 294: older reports ask, and a decline
        // quits and marks the link unconfirmed, while new-enough ones confirm without asking.
        int asked, quits, confirmed;
    } cases[] = {
        {"no selected device", false, 0x100, true, 0, 0, -1},
        {"new enough", true, 294, false, 0, 0, 1},
        {"newer", true, 0x200, false, 0, 0, 1},
        {"old, declined", true, 293, false, 1, 1, 0},
        {"zero, declined", true, 0, false, 1, 1, 0},
    };
    for (const auto& c : cases) {
        asked = quits = overlays = 0;
        confirmed = -1;
        // A null selection stands for no device, and then nothing is asked or confirmed.
        selected = c.hasDevice ? &link : nullptr;
        accept = c.accept;
        link.SetSuspended(true);  // a new-enough report resumes a suspended link
        FirmwareUpdate update(Host());
        update.OnVersionReport(c.version);
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(quits, c.quits) << c.what;
        EXPECT_EQ(confirmed, c.confirmed) << c.what;
        // The overlay is shown exactly as often as the user is asked.
        EXPECT_EQ(overlays, c.asked) << c.what;
        if (c.hasDevice && c.version >= kFirmwareVersionRequired) {
            EXPECT_FALSE(link.IsSuspended()) << c.what;
        }
        // No log means no updater was started in any case.
        EXPECT_FALSE(std::filesystem::exists(logs / "updater.log")) << c.what;
        link.SetSuspended(false);
    }
}

TEST_F(FirmwareUpdateTest, AcceptedUpdateRunsTheUpdaterWithTheLinkSuspended) {
    ScopedEnv hold("DRAVIK_UPDATER_HOLD", "0.5");
    accept = true;
    FirmwareUpdate update(Host());
    // 0x125 is 293, one below new enough, so the user is asked and, having accepted, the updater
    // starts.
    update.OnVersionReport(0x125);
    EXPECT_EQ(asked, 1);
    // The link is suspended only after the user accepts, not while the question is shown.
    EXPECT_FALSE(suspendedWhileAsked);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(link.IsSuspended());
    EXPECT_EQ(update.SuspendedLink(), &link);
    // While it runs, a suspended exchange fails without reaching the device.
    uint8_t request[64] = {4, 0, 0, 3}, answer[64] = {};
    // The request bytes do not matter; any exchange on a suspended link must return
    // kLinkSuspended.
    EXPECT_EQ(link.Exchange(request, 64, answer, 64, nullptr), kLinkSuspended);
    // A second old report while the updater runs starts no second updater.
    update.OnVersionReport(0x125);
    // The link is resumed when the updater ends, which the pumped messages deliver.
    ASSERT_TRUE(PumpUntil([&] { return !link.IsSuspended(); }, 5000));
    EXPECT_FALSE(update.UpdaterRunning());
    const std::string record = ReadText(logs / "updater.log");
    // canonical resolves links in the temporary path so it matches the working folder the updater
    // records.
    EXPECT_EQ(record, "args: [On] [the] [upgrade]\ncwd: " +
                          std::filesystem::canonical(program / "Update").string() + "\n");
    EXPECT_EQ(failuresTold, 0);
}

TEST_F(FirmwareUpdateTest, FailedLaunchResumesTheLinkAndSaysSo) {
    // With no updater file, the launch fails: the user is told, the link is resumed and the
    // program does not quit.
    std::filesystem::remove(program / "Update" / kUpdaterFileName);
    accept = true;
    FirmwareUpdate update(Host());
    update.OnVersionReport(0x100);
    EXPECT_EQ(failuresTold, 1);
    EXPECT_FALSE(link.IsSuspended());
    EXPECT_EQ(update.SuspendedLink(), nullptr);
    EXPECT_EQ(quits, 0);
    // A file that is there but cannot be executed fails the same way.
    std::ofstream(program / "Update" / kUpdaterFileName) << "not a program";
    update.OnVersionReport(0x100);
    EXPECT_EQ(failuresTold, 2);
    EXPECT_FALSE(link.IsSuspended());
}

// Destroying the update object while the updater runs must not wait for the updater to end.
TEST_F(FirmwareUpdateTest, GoingAwayWhileTheUpdaterRunsStopsTheWatchAtOnce) {
    ScopedEnv hold("DRAVIK_UPDATER_HOLD", "1");
    accept = true;
    const uint64_t start = platform::NowMs();
    {
        FirmwareUpdate update(Host());
        update.OnVersionReport(0x100);
        ASSERT_TRUE(update.UpdaterRunning());
    }
    EXPECT_LT(platform::NowMs() - start, 1500u);
    // Pumping runs any task queued for the destroyed object, which must do nothing.
    ui::PumpMessages(50);     // a late "ended" task of the gone object does nothing
    // The temporary folders are removed when the fixture ends, so the still-running updater gets
    // time to finish first.
    platform::SleepMs(1200);  // the updater goes on alone; let it end before its folder goes
}

}  // namespace
