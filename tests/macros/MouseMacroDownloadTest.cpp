// The mouse page's macro download: the macros its keys use arrive in the emulated mouse's macro
// area in key order, and the key table written afterwards refers to them by block position.
#include <gtest/gtest.h>

#include "devices/MouseTestSupport.h"
#include "macros/MacroLibrary.h"

using namespace dravik;
using dravik::test::Hex;

namespace {
class MouseMacroDownloadTest : public test::MouseFixture {};
}  // namespace

TEST_F(MouseMacroDownloadTest, KeysMacrosGoToTheMouseAndTheKeyTableNamesThemByPosition) {
    CMacroLibrary library(folder);
    library.Load();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(library.Add());
    ASSERT_EQ(library.SaveMacro(0, {{10, 0x04, true, 30}, {10, 0x04, false, 0}}), 0);
    ASSERT_EQ(library.SaveMacro(2, {{1, 0x01, true, 120}}), 0);

    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachCable());
    ASSERT_EQ(device->ReadFromDevice(), 1);
    auto keys = device->GetKeys();
    ASSERT_EQ(keys.size(), 11u);
    keys[1].current.SetFunction({KF_MACRO_COUNT, 0, 3});
    keys[3].current.SetFunction({KF_MACRO_MODE, 2, 1});
    keys[4].current.SetFunction({KF_MACRO_MODE, 0, 0});
    keys[6].current.SetFunction({KF_MACRO_MODE, 7, 0});  // beyond the library
    device->SetKeys(keys);
    mouse->ClearRequests();

    EXPECT_EQ(device->WriteMacros(), 0);
    // Library macros 0 and 2 as device macros 0 and 1: 16 + 2 x 6 + 3 x 4 = 40 bytes.
    EXPECT_EQ(Area(sim::Area::Macro, 0, 44),
              Hex("AA55 2800 0200 00000000000000000000 1400 2000 02000000 1E008A04 00000A04"
                  " 01000000 78008101 00000000"));
    EXPECT_EQ(device->WriteKeys(0), 1);
    EXPECT_EQ(Area(sim::Area::Image, 0, 21),
              Hex("100100 710003 100400 700101 700000 130100 130200"));

    // A macro over the mouse's 64 events: nothing is sent.
    ASSERT_EQ(library.SaveMacro(1, std::vector<MacroEvent>(58, MacroEvent{10, 4, true, 1})), 0);
    keys[3].current.SetFunction({KF_MACRO_MODE, 1, 1});
    device->SetKeys(keys);
    auto info = mouse->Memory()->Bytes(sim::Area::Info);
    info[6] = 1;  // 128 bytes: 16 + 12 + 4 x 60 = 268, (140 div 4) + 1 = 36
    mouse->Memory()->Set(sim::Area::Info, info);
    mouse->ClearRequests();
    EXPECT_EQ(device->WriteMacros(), 36);
    for (const auto& r : mouse->Requests())
        EXPECT_NE(r[3], 0x15);
    device->StopPreview();
}

// Macro files the editor did not write: every field the device form can take is encoded (Type's
// low 7 bits, Button's low 8 bits, bit 7 only for "down", the delay clamped), an event that
// cannot be read at all is left out, and the user is told instead of getting an empty macro.
TEST_F(MouseMacroDownloadTest, OutOfRangeFieldsAreEncodedAndUnreadableEventsAreTold) {
    struct Case {
        const char* events;
        const char* bytes;  // the macro's events in the block
        bool told;
    } cases[] = {
        {R"({"Type":1,"Button":300,"Action":"down","Delay":"120"})", "7800 812C", false},
        {R"({"Type":200,"Button":4,"Action":"up","Delay":"0"})", "0000 4804", false},
        {R"({"Type":10,"Button":4,"Action":"Down","Delay":30})", "1E00 0A04", false},
        {R"({"Type":10,"Button":4,"Action":"down","Delay":"-5"})", "0000 8A04", false},
        {R"({"Type":1,"Button":"3","Action":"up","Delay":"70000"})", "FFFF 0103", false},
        {R"({"Type":"x","Button":1,"Action":"up"},{"Type":1,"Button":1,"Action":"up"})",
         "0000 0101", true},
        {R"({"Type":1,"Action":"up"})", "", true},
    };
    CMacroLibrary library(folder);
    library.Load();
    ASSERT_TRUE(library.Add());
    const auto file = MacroFilePath(folder, library.Entries()[0].guid);
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachCable());
    ASSERT_EQ(device->ReadFromDevice(), 1);
    auto keys = device->GetKeys();
    keys[1].current.SetFunction({KF_MACRO_MODE, 0, 1});
    device->SetKeys(keys);
    std::vector<std::pair<std::string, int>> told;
    device->SetMessageSink([&](const std::string& key, int n) { told.emplace_back(key, n); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events);
        std::ofstream(file) << R"({"MacroName":"m","Events":[)" << c.events << "]}";
        told.clear();
        ASSERT_TRUE(test::AwaitResult<int32_t>([&](auto done) { device->SaveKeysToDevice(done); }));
        const std::vector<uint8_t> events = Hex(c.bytes);
        const size_t count = events.size() / 4;
        // Header, one offset, the macro's header (its event count), then its events.
        EXPECT_EQ(Area(sim::Area::Macro, 0, 2), Hex("AA55"));
        EXPECT_EQ(Area(sim::Area::Macro, 18, 2), (std::vector<uint8_t>{uint8_t(count), 0}));
        EXPECT_EQ(Area(sim::Area::Macro, 22, events.size()), events);
        const auto expected =
            c.told ? std::vector<std::pair<std::string, int>>{{"macro_events_unreadable", 1}}
                   : std::vector<std::pair<std::string, int>>{};
        EXPECT_EQ(told, expected);
    }
    device->StopPreview();
}
