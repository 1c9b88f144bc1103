// Macro download against the emulated mouse: the commands it receives and the bytes that end up
// in its macro area.
#include "macros/MacroDownload.h"

#include <gtest/gtest.h>

#include "hid/DeviceLink.h"
#include "macros/MacroLibrary.h"
#include "sim/SimTestBus.h"
#include "support/TempDir.h"

using namespace dravik;
using dravik::sim::Area;
using dravik::test::Commands;
using dravik::test::Hex;
using Bytes = std::vector<uint8_t>;

namespace {

// Each test starts with an emulated mouse attached through the link and a six-entry library in a
// temporary folder. Only entries 5 and 2 hold events, and the request log is empty.
class MacroDownloadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mouse = simBus.Plug("mouse");
        ASSERT_TRUE(mouse);
        // Attaching needs the device plugged first, because the command path comes from the
        // plugged mouse.
        ASSERT_TRUE(link.Attach(simBus.CommandPath(*mouse), false));
        library.Load();
        // Six entries are added so that index 5 exists. SaveMacro refuses an index past the
        // library's count.
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(library.Add());
        ASSERT_EQ(library.SaveMacro(5, {{10, 0x04, true, 30}, {10, 0x04, false, 0}}), 0);
        ASSERT_EQ(library.SaveMacro(2, {{9, 0x02, true, 65535}}), 0);
        // Clearing here means the tests see only the requests made by the download under test.
        mouse->ClearRequests();
    }
    // The area is padded with zeros when it is shorter than n, so the slice never runs past its
    // end. For example, a 10-byte area asked for 44 gives 10 real bytes and 34 zeros.
    Bytes MacroArea(size_t n) const {
        Bytes all = mouse->Memory()->Bytes(Area::Macro);
        all.resize(std::max(all.size(), n), 0);
        return Bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // Byte 6 of the info area is the capacity the download checks. Per the comment in the test
    // below, one unit is 128 bytes.
    void SetCapacityUnits(uint8_t units) {
        auto info = mouse->Memory()->Bytes(Area::Info);
        info[6] = units;
        mouse->Memory()->Set(Area::Info, info);
    }

    test::SimTestBus simBus;
    std::shared_ptr<sim::SimDevice> mouse;
    DeviceLink link;
    test::TempDir dir;
    // Members are built in declaration order, so dir exists before its path is given to the
    // library.
    CMacroLibrary library{dir.Path()};
};

}  // namespace

// The selection order {5, 2} is the order the macros are laid out in. The exact command list fails
// on any extra or reordered request.
TEST_F(MacroDownloadTest, TheUsedMacrosArriveInTheMouseMacroArea) {
    EXPECT_EQ(DownloadMacros(link, library, {5, 2}, MacroDevice::Mouse), 0);
    EXPECT_EQ(Commands(mouse->Requests()), (Bytes{0x03, 0x01, 0x15, 0x02}));
    EXPECT_EQ(MacroArea(44), Hex("AA55 2800 0200 00000000000000000000 1400 2000 02000000 1E008A04"
                                 " 00000A04 01000000 FFFF8902 00000000"));
    EXPECT_FALSE(mouse->SessionOpen());

    // A macro never saved goes as a macro without events.
    mouse->ClearRequests();
    EXPECT_EQ(DownloadMacros(link, library, {0}, MacroDevice::Mouse), 0);
    EXPECT_EQ(MacroArea(22), Hex("AA55 1600 0100 00000000000000000000 1200 00000000"));
}

// An empty selection still sends that single first command and reports 0.
TEST_F(MacroDownloadTest, NothingIsSentWhenThereIsNothingToSendOrItDoesNotFit) {
    EXPECT_EQ(DownloadMacros(link, library, {}, MacroDevice::Mouse), 0);
    EXPECT_EQ(Commands(mouse->Requests()), (Bytes{0x03}));

    // SaveMacro accepts 58 events, so the refusal that follows comes only from the mouse's
    // capacity.
    ASSERT_EQ(library.SaveMacro(1, std::vector<MacroEvent>(58, MacroEvent{10, 4, true, 1})), 0);
    SetCapacityUnits(1);  // 128 bytes: 16 + 6 + 4 x 58 = 254, (126 div 4) + 1 = 32
    mouse->ClearRequests();
    EXPECT_EQ(DownloadMacros(link, library, {1}, MacroDevice::Mouse), 32);
    EXPECT_EQ(Commands(mouse->Requests()), (Bytes{0x03}));
    // The macro area's first 16 bytes stay zero, so no part of the block was written.
    EXPECT_EQ(MacroArea(16), Bytes(16, 0));
}

TEST_F(MacroDownloadTest, AFailedWriteIsReportedAsAFailure) {
    mouse->InjectFault({sim::Fault::Kind::Status, 0x15, 0, 1, 0xFF, 0});
    EXPECT_EQ(DownloadMacros(link, library, {5}, MacroDevice::Mouse), -1);
    // Once detached, a selection that has macros fails, while an empty selection still reports 0.
    link.Detach();
    EXPECT_EQ(DownloadMacros(link, library, {5}, MacroDevice::Mouse), -1);
    EXPECT_EQ(DownloadMacros(link, library, {}, MacroDevice::Mouse), 0);
}
