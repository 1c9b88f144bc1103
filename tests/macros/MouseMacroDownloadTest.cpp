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
