// The keyboard against the emulated keyboard on the virtual bus: the start by cable and through
// the receiver, the LED map, the settings block read and written at 25 x profile, the custom
// groups read in the custom mode, the host events and the faults the page must survive. Request
// bytes are written out by hand from the wire format.
#include <gtest/gtest.h>

#include "devices/KeyboardTestSupport.h"
#include "profiles/KeyboardProfiledata.h"
#include "ui/BasicControls.h"
#include "ui/NumberedName.h"
#include "ui/Window.h"

using namespace dravik;
using dravik::test::Commands;
using dravik::test::Hex;

namespace {

using Headers = std::vector<std::vector<uint8_t>>;

class KeyboardDeviceTest : public test::KeyboardFixture {
  protected:
    CKeyboardProfiledata Saved() {
        CKeyboardProfiledata saved;
        saved.LoadProfile(folder / "default.Json");
        return saved;
    }
    std::vector<std::vector<uint8_t>> RequestHeaders() {
        std::vector<std::vector<uint8_t>> headers;
        for (const auto& r : Active().Requests())
            headers.push_back({r[3], r[4], r[5], r[6]});
        return headers;
    }
};

TEST_F(KeyboardDeviceTest, StartReadsLayoutAndBlockInProtocolOrderByCableAndReceiver) {
    for (bool viaReceiver : {false, true}) {
        SCOPED_TRACE(viaReceiver ? "receiver" : "cable");
        if (viaReceiver) {
            TearDown();
            SetUp();
        }
        ASSERT_TRUE(Build());
        ASSERT_TRUE(viaReceiver ? AttachReceiver() : AttachCable());
        Active().ClearRequests();
        device->ApplyConnection(device->ReadConnection());
        if (!viaReceiver) {
            // Begin; info; 104 LEDs = 312 image bytes in chunks of 56; aux 104 bytes; End;
            // active profile byte; the 45-byte block of profile 0.
            EXPECT_EQ(RequestHeaders(),
                      (Headers{Hex("01 00 00 00"), Hex("03 22 00 00"), Hex("07 38 00 00"),
                               Hex("07 38 38 00"), Hex("07 38 70 00"), Hex("07 38 a8 00"),
                               Hex("07 38 e0 00"), Hex("07 20 18 01"), Hex("1b 38 00 00"),
                               Hex("1b 30 38 00"), Hex("02 00 00 00"), Hex("05 01 00 00"),
                               Hex("05 2d 00 00")}));
        } else {
            Headers expected{Hex("aa 00 00 00"), Hex("01 00 00 00"), Hex("03 18 00 00"),
                             Hex("03 0a 18 00")};
            for (int at = 0; at < 312; at += 24)
                expected.push_back({0x07, 0x18, uint8_t(at & 0xFF), uint8_t(at >> 8)});
            for (auto h :
                 {"1b 18 00 00", "1b 18 18 00", "1b 18 30 00", "1b 18 48 00", "1b 08 60 00",
                  "02 00 00 00", "aa 00 00 00", "05 01 00 00", "05 18 00 00", "05 15 18 00"})
                expected.push_back(Hex(h));
            EXPECT_EQ(RequestHeaders(), expected);
        }
        EXPECT_EQ(device->LedCount(), 104u);
        const LedMap& leds = device->Leds();
        EXPECT_EQ(leds[0], 0);        // Esc, first LED
        EXPECT_EQ(leds[21], 16);      // first key of the second row
        EXPECT_EQ(leds[84], 74);      // left shift: a modifier identifier
        EXPECT_EQ(leds[110], 96);     // FN: its own identifier type
        EXPECT_EQ(leds[75], kNoLed);  // the keyboard has no key with this identifier
        EXPECT_EQ(leds[16], kNoLed);  // an empty place of the table
        EXPECT_EQ(leds[169], kNoLed);
        // The factory block: colour cycle, bright, speed 2, multi-colour, white, polling 3.
        const LightInfo li = device->CurrentLightInfo();
        EXPECT_EQ(li.selectItem, 4);
        EXPECT_EQ(li.speed, 2);
        EXPECT_EQ(device->GetKeyboardSettings().pollingRate, 3);
    }
}

TEST_F(KeyboardDeviceTest, LedCountBeyondTheTablesAbandonsTheStartAndMapsNoKey) {
    for (uint8_t units : {uint8_t(171), uint8_t(200)}) {
        SCOPED_TRACE(units);
        TearDown();
        SetUp();
        Put(sim::Area::Info, 5, {units});
        ASSERT_TRUE(Build());
        ASSERT_TRUE(AttachCable());
        keyboard->ClearRequests();
        device->ApplyConnection(device->ReadConnection());
        // No layout read; the block is still read.
        EXPECT_EQ(Commands(keyboard->Requests()), (std::vector<uint8_t>{1, 3, 5, 5}));
        EXPECT_EQ(device->LedCount(), 0u);
        EXPECT_EQ(device->Leds(), EmptyLedMap());
    }
    // 170 LEDs (510 bytes) still fit.
    TearDown();
    SetUp();
    Put(sim::Area::Info, 5, {170});
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachCable());
    device->ApplyConnection(device->ReadConnection());
    EXPECT_EQ(device->LedCount(), 170u);
    EXPECT_EQ(device->Leds()[0], 0);
}

TEST_F(KeyboardDeviceTest, SeededBlockOfTheActiveProfileIsTakenIntoPageAndProfile) {
    // Active profile 1: mode 12, brightness 3, speed byte 1 (speed 3), direction 1, single
    // colour 10 20 30, W 1, 6-key 1, Win 1, polling 2, custom group 2.
    Put(sim::Area::Profile, 0, {1});
    Put(sim::Area::Profile, 25, {0, 12, 3, 1, 1, 0, 10, 20, 30});
    Put(sim::Area::Profile, 25 + 18, {0, 1, 1, 1, 2});
    Put(sim::Area::Profile, 25 + 25, {2});
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachCable());
    device->ApplyConnection(device->ReadConnection());
    EXPECT_EQ(device->ActiveProfile(), 1);
    const LightInfo li = device->CurrentLightInfo();
    EXPECT_EQ(li.selectItem, 12);
    EXPECT_EQ(li.light, 3);
    EXPECT_EQ(li.speed, 3);
    EXPECT_EQ(li.fx, 1);
    EXPECT_EQ(li.multiColor, 0);
    EXPECT_EQ((std::array<int, 3>{li.red, li.green, li.blue}), (std::array<int, 3>{10, 20, 30}));
    EXPECT_EQ(li.customGroup, 2);
    const KeyboardSystemSettings expected{20, 1, 1, 2, 1, 1};  // repeat and delay stay host-side
    EXPECT_EQ(device->GetKeyboardSettings(), expected);
    CKeyboardProfiledata saved = Saved();
    EXPECT_EQ(saved.ReadLightInfo().selectItem, 12);
    EXPECT_EQ(saved.ReadKeyboardSettings(), expected);
}

TEST_F(KeyboardDeviceTest, DeviceLevelsPastTheTablesAreClampedAndALargeGroupIsRefused) {
    Put(sim::Area::Profile, 1, {12, 9, 7});  // brightness 9, speed byte 7
    Put(sim::Area::Profile, 25, {9});        // custom group 9 of block 0
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachCable());
    device->ApplyConnection(device->ReadConnection());
    const LightInfo li = device->CurrentLightInfo();
    EXPECT_EQ(li.light, 4);
    EXPECT_EQ(li.speed, 0);
    EXPECT_EQ(li.customGroup, 0);  // kept from the profile
}

TEST_F(KeyboardDeviceTest, HostDrivenCodeKeepsTheProgramsModeAndIsWrittenForModes29And30) {
    for (uint8_t mode : {uint8_t(29), uint8_t(30)}) {
        SCOPED_TRACE(int(mode));
        TearDown();
        SetUp();
        ASSERT_TRUE(Build());
        ASSERT_TRUE(AttachCable());
        device->ApplyConnection(device->ReadConnection());
        LightInfo li = device->CurrentLightInfo();
        li.selectItem = mode;
        device->StoreLightInfo(li);
        device->QueueWriteToDevice();
        Settle();
        EXPECT_EQ(Area(sim::Area::Profile, 1, 1), Hex("fe"));
        // Read back: 0xFE leaves the program's mode as it is.
        EXPECT_EQ(device->RefreshProfileBlock(), 1);
        Settle();
        EXPECT_EQ(device->CurrentLightInfo().selectItem, mode);
    }
}

TEST_F(KeyboardDeviceTest, BlockIsWrittenByteForByteAtTheActiveProfileByCableAndReceiver) {
    for (bool viaReceiver : {false, true}) {
        SCOPED_TRACE(viaReceiver ? "receiver" : "cable");
        TearDown();
        SetUp();
        Put(sim::Area::Profile, 0, {2});  // profile 2: block at 50
        ASSERT_TRUE(Build());
        ASSERT_TRUE(viaReceiver ? AttachReceiver() : AttachCable());
        device->ApplyConnection(device->ReadConnection());
        LightInfo li = device->CurrentLightInfo();
        li.selectItem = 12;
        li.light = 2;
        li.speed = 1;
        li.fx = 1;
        li.multiColor = 0;
        li.red = 0x11;
        li.green = 0x22;
        li.blue = 0x33;
        li.zzccLedMode = 5;
        li.customGroup = 3;
        device->StoreLightInfo(li);
        Active().ClearRequests();
        device->SetKeyboardSettings({40, 3, 1, 2, 1, 0});
        Settle();
        EXPECT_EQ(device->LastQueuedWrite(), 1);
        const std::vector<uint8_t> expected =
            Hex("00 0c 02 03 01 00 11 22 33 00 00 00 00 00 00 00 00 00 05 01 01 00 02 00 00 03"
                "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
        EXPECT_EQ(Area(sim::Area::Profile, 50, 45), expected);
        const std::vector<uint8_t> cmds = Commands(Active().Requests());
        const std::vector<uint8_t> commands =
            viaReceiver ? std::vector<uint8_t>{0xaa, 0x01, 0x06, 0x06, 0x02}
                        : std::vector<uint8_t>{0x01, 0x06, 0x02};
        EXPECT_EQ(cmds, commands);
        device->FlushPendingSaves();
        EXPECT_EQ(Saved().ReadKeyboardSettings(), (KeyboardSystemSettings{40, 3, 1, 2, 1, 0}));
    }
}

TEST_F(KeyboardDeviceTest, AWriteBeforeTheStartReadAsksTheKeyboardForItsProfile) {
    Put(sim::Area::Profile, 0, {2});
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachCable());
    const std::vector<uint8_t> block0 = Area(sim::Area::Profile, 1, 24);
    keyboard->ClearRequests();
    device->QueueWriteToDevice();  // the page's profile values, mode 1
    Settle();
    EXPECT_EQ(RequestHeaders(), (Headers{Hex("05 01 00 00"), Hex("01 00 00 00"), Hex("06 2d 32 00"),
                                         Hex("02 00 00 00")}));
    EXPECT_EQ(Area(sim::Area::Profile, 51, 1), Hex("01"));
    EXPECT_EQ(Area(sim::Area::Profile, 1, 24), block0);  // profile 0 untouched
}

TEST_F(KeyboardDeviceTest, CustomModeReadsTheFiveGroupsAndAFailedReadChangesNothing) {
    // Block 0 in the custom mode at brightness 3; factory banks 0-3 red, green, blue, white.
    Put(sim::Area::Profile, 1, {20, 3});
    const uint8_t level = static_cast<uint8_t>(175 * 255 >> 8);
    for (bool fail : {true, false}) {
        SCOPED_TRACE(fail ? "third bank fails" : "all banks read");
        ASSERT_TRUE(Build());
        ASSERT_TRUE(AttachCable());
        keyboard->ClearRequests();
        if (fail)
            keyboard->InjectFault({sim::Fault::Kind::Status, 0x0A, 2 * 6, 1, 0xFF, 0});
        device->ApplyConnection(device->ReadConnection());
        CKeyboardProfiledata saved = Saved();
        if (fail) {
            EXPECT_EQ(saved.ReadCustomColors(1, 170)[0], CustomColor{});
            owned.reset();
            keyboard->ClearFaults();
            continue;
        }
        // Banks 0..4 in chunks of 56 at bank x 512.
        std::vector<std::vector<uint8_t>> bankHeaders;
        for (const auto& r : keyboard->Requests())
            if (r[3] == 0x0A && r[5] == 0)
                bankHeaders.push_back({r[3], r[4], r[5], r[6]});
        EXPECT_EQ(bankHeaders, (Headers{Hex("0a 38 00 00"), Hex("0a 38 00 02"), Hex("0a 38 00 04"),
                                        Hex("0a 38 00 06"), Hex("0a 38 00 08")}));
        EXPECT_EQ(saved.ReadCustomColors(0, 170)[0], (CustomColor{255, 0, 0, level}));
        EXPECT_EQ(saved.ReadCustomColors(1, 170)[84], (CustomColor{0, 255, 0, level}));
        EXPECT_EQ(saved.ReadCustomColors(3, 170)[21], (CustomColor{255, 255, 255, level}));
        EXPECT_EQ(saved.ReadCustomColors(2, 170)[75], CustomColor{});  // no LED under it
        EXPECT_EQ(saved.ReadCustomColors(4, 170)[0], (CustomColor{0, 0, 0, level}));
    }
}

TEST_F(KeyboardDeviceTest, PartialBlockReadLeavesPageAndProfileAlone) {
    Put(sim::Area::Profile, 1, {12, 1});
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachCable());
    keyboard->InjectFault({sim::Fault::Kind::Status, 0x05, 1, 1, 0xFF, 0});
    device->ApplyConnection(device->ReadConnection());
    EXPECT_EQ(device->CurrentLightInfo().selectItem, 1);  // the profile's mode
    EXPECT_EQ(Saved().ReadLightInfo().selectItem, 1);
}

TEST_F(KeyboardDeviceTest, HostEventsSwitchThePageToTheKeyboardsProfileOnTheUiThread) {
    Put(sim::Area::Profile, 25, {0, 12, 4, 2, 0, 0, 1, 2, 3});  // block of profile 1
    Put(sim::Area::Profile, 50, {0, 6, 4, 2, 0, 0, 4, 5, 6});   // block of profile 2
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachCable());
    device->ApplyConnection(device->ReadConnection());
    ASSERT_TRUE(device->OpenNotification(sim.PathsOf(*keyboard, 0).back(), kKindKeyboard));
    for (auto [code, profile, mode] :
         {std::tuple{uint16_t(0x1001), 1, 12}, std::tuple{uint16_t(0x1132), 2, 6}}) {
        SCOPED_TRACE(code);
        Put(sim::Area::Profile, 0, {uint8_t(profile)});  // the keyboard switched itself
        keyboard->Notify(code);
        for (int i = 0; i < 200 && device->CurrentLightInfo().selectItem != mode; ++i) {
            ui::RunFor(10);
            device->Worker().WaitIdle(1000);
        }
        EXPECT_EQ(device->ActiveProfile(), profile);
        EXPECT_EQ(device->CurrentLightInfo().selectItem, mode);
    }
    device->CloseAllNotifications();
}

// The settings controls as the shipped page names them.
std::string SettingsControls() {
    std::string xml = "<VerticalLayout>";
    for (int n = 0; n < 4; ++n)
        xml += "<Option name=\"polling_rate_option_" + std::to_string(n) + "\" group=\"p\"/>" +
               "<Option name=\"repeat_delay_check_" + std::to_string(n) + "\" group=\"d\"/>";
    return xml +
           "<CheckBox name=\"winlockflag_option\"/><CheckBox name=\"wflag_option\"/>"
           "<CheckBox name=\"6flag_option\"/><Slider name=\"repeat_rate_slider\" max=\"31\"/>"
           "<Label name=\"repeat_delay_time_label1\"/><Edit name=\"repeat_input_richedit\"/>"
           "</VerticalLayout>";
}

TEST_F(KeyboardDeviceTest, SettingsPageShowsTheRecordAndWritesEveryChangeToTheBlock) {
    // Polling 7 is outside the four options, delay 3 is the last one.
    Put(sim::Area::Profile, 19, {1, 0, 0, 7});
    ASSERT_TRUE(Build(SettingsControls(), true));
    ASSERT_TRUE(AttachCable());
    device->ApplyConnection(device->ReadConnection());
    auto option = [&](const std::string& name) {
        return dynamic_cast<ui::COptionUI*>(pm->FindControl(name));
    };
    EXPECT_TRUE(option("polling_rate_option_0")->IsSelected());
    EXPECT_TRUE(option("wflag_option")->IsSelected());
    EXPECT_FALSE(option("6flag_option")->IsSelected());
    EXPECT_TRUE(option("repeat_delay_check_1")->IsSelected());  // the profile's delay
    EXPECT_EQ(pm->FindControl("repeat_delay_time_label1")->GetText(), "Repeat_Delay_Time 500 ms");
    EXPECT_EQ(
        dynamic_cast<ui::CEditUI*>(pm->FindControl("repeat_input_richedit"))->GetPlaceholder(),
        "Repeat_input_text");
    EXPECT_EQ(RepeatDelayText("Delay:", 3), "Delay: 1000 ms");
    EXPECT_EQ(RepeatDelayText("Delay:", 9), "Delay: 250 ms");

    struct Change {
        const char* control;
        bool select;       // an option or check box set to this state
        size_t blockByte;  // the byte that follows (0: none)
        uint8_t expected;
    };
    const Change changes[] = {{"polling_rate_option_2", true, 22, 2},
                              {"winlockflag_option", true, 21, 1},
                              {"wflag_option", false, 19, 0},
                              {"6flag_option", true, 20, 1},
                              {"repeat_delay_check_3", true, 0, 0}};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.control);
        ui::COptionUI* o = option(c.control);
        ASSERT_NE(o, nullptr);
        o->Selected(c.select, false);
        ui::TNotifyUI msg;
        msg.sType = "selectchanged";
        msg.pSender = o;
        auto [prefix, n] = ui::SplitNumberedName(c.control);
        EXPECT_TRUE(device->OnSettingsNotify(msg, n < 0 ? std::string(c.control) : prefix, n));
        Settle();
        if (c.blockByte) {
            EXPECT_EQ(Area(sim::Area::Profile, c.blockByte, 1)[0], c.expected);
        }
    }
    EXPECT_EQ(pm->FindControl("repeat_delay_time_label1")->GetText(), "Repeat_Delay_Time 1000 ms");
    auto* slider = dynamic_cast<ui::CSliderUI*>(pm->FindControl("repeat_rate_slider"));
    slider->SetValue(7);
    ui::TNotifyUI msg;
    msg.sType = "valuechanged";
    msg.pSender = slider;
    EXPECT_TRUE(device->OnSettingsNotify(msg, "repeat_rate_slider", -1));
    Settle();
    device->FlushPendingSaves();
    // Repeat and delay are the profile's only: the block has no place for them.
    EXPECT_EQ(Saved().ReadKeyboardSettings(), (KeyboardSystemSettings{7, 3, 1, 2, 0, 1}));
    EXPECT_EQ(Area(sim::Area::Profile, 19, 4), Hex("00 01 01 02"));
}

// Custom mode, group 2 (factory bank 2 blue on every LED), brightness 4; the page's colour set
// to 12 34 56.
class KeyboardCustomGroupTest : public KeyboardDeviceTest {
  protected:
    void StartInCustomMode() {
        Put(sim::Area::Profile, 1, {20, 4});
        Put(sim::Area::Profile, 25, {2});
        ASSERT_TRUE(Build());
        ASSERT_TRUE(AttachCable());
        device->ApplyConnection(device->ReadConnection());
        ASSERT_EQ(device->CurrentLightInfo().customGroup, 2);
        LightInfo li = device->CurrentLightInfo();
        li.red = 0x12;
        li.green = 0x34;
        li.blue = 0x56;
        device->StoreLightInfo(li);
    }
    std::vector<uint8_t> Led(int bank, int led) {
        return Area(sim::Area::Banks, size_t(bank) * 512 + size_t(led) * 3, 3);
    }
};

TEST_F(KeyboardCustomGroupTest, PaintingAKeyOrADraggedSelectionWritesTheirLedsInTheGroupsBank) {
    StartInCustomMode();
    keyboard->ClearRequests();
    EXPECT_TRUE(device->PaintKey(21));  // the key at LED 16
    Settle();
    EXPECT_EQ(device->LastBankWrite(), 1);
    // One bank write of 104 x 3 bytes at bank 2 (address 0x400), in chunks of 56.
    EXPECT_EQ(RequestHeaders().front(), Hex("0b 38 00 04"));
    EXPECT_EQ(Led(2, 16), Hex("12 34 56"));
    EXPECT_EQ(Led(2, 15), Hex("00 00 ff"));  // the bank's colour for the key left alone
    EXPECT_EQ(Led(1, 16), Hex("00 ff 00"));  // other banks untouched
    // A drag over Esc, left shift and a place without an LED.
    EXPECT_TRUE(device->PaintKeys({0, 84, 75}));
    Settle();
    EXPECT_EQ(Led(2, 0), Hex("12 34 56"));
    EXPECT_EQ(Led(2, 74), Hex("12 34 56"));
    device->FlushPendingSaves();
    EXPECT_EQ(Saved().ReadCustomColors(2, 170)[21], (CustomColor{0x12, 0x34, 0x56, 255}));
    EXPECT_EQ(Saved().ReadCustomColors(2, 170)[84], (CustomColor{0x12, 0x34, 0x56, 255}));
    // Keys past the table paint nothing.
    keyboard->ClearRequests();
    EXPECT_FALSE(device->PaintKeys({170, -1, 400}));
    Settle();
    EXPECT_TRUE(keyboard->Requests().empty());
}

TEST_F(KeyboardCustomGroupTest, PaintingOutsideTheCustomModeChangesNothing) {
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachCable());
    device->ApplyConnection(device->ReadConnection());  // colour cycle
    keyboard->ClearRequests();
    EXPECT_FALSE(device->PaintKey(0));
    Settle();
    EXPECT_TRUE(keyboard->Requests().empty());
}

TEST_F(KeyboardCustomGroupTest, FillAndGroupSelectionWriteTheWholeBank) {
    StartInCustomMode();
    device->FillCustomGroup(true);
    Settle();
    for (int led : {0, 50, 103})
        EXPECT_EQ(Led(2, led), Hex("12 34 56")) << led;
    EXPECT_EQ(Area(sim::Area::Banks, 2 * 512 + 312, 3), Hex("00 00 00"));  // past the LEDs
    device->FillCustomGroup(false);
    Settle();
    EXPECT_EQ(Led(2, 50), Hex("00 00 00"));
    // Group 3 becomes current: the block names it and its colours (white, as read at the start)
    // are written back to its bank.
    Put(sim::Area::Banks, 3 * 512, {1, 2, 3});
    device->SelectCustomGroup(3);
    Settle();
    EXPECT_EQ(Area(sim::Area::Profile, 25, 1), Hex("03"));
    EXPECT_EQ(Led(3, 0), Hex("ff ff ff"));
    EXPECT_EQ(Saved().ReadCustomGroupIndex(), 3);
    // A group the keyboard does not have is refused.
    device->SelectCustomGroup(9);
    Settle();
    EXPECT_EQ(device->CurrentLightInfo().customGroup, 3);
    EXPECT_EQ(Area(sim::Area::Profile, 25, 1), Hex("03"));
}

TEST_F(KeyboardCustomGroupTest, EnteringTheCustomModeReadsTheKeyboardsGroupsBeforeWritingAny) {
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachCable());
    device->ApplyConnection(device->ReadConnection());  // colour cycle; the profile has no groups
    LightInfo li = device->CurrentLightInfo();
    li.selectItem = 20;
    li.red = 0x12;
    device->StoreLightInfo(li);
    device->QueueWriteToDevice();
    // Chosen at once, before the groups arrived: the group and the painted key are taken
    // afterwards.
    device->SelectCustomGroup(1);
    EXPECT_TRUE(device->PaintKey(21));
    Settle();
    Settle();
    EXPECT_FALSE(device->CustomGroupsPending());
    EXPECT_EQ(device->CurrentLightInfo().customGroup, 1);
    EXPECT_EQ(Area(sim::Area::Profile, 25, 1), Hex("01"));
    EXPECT_EQ(Led(1, 0), Hex("00 ff 00"));  // the keyboard's group written back as it was
    device->FlushPendingSaves();
    EXPECT_EQ(Saved().ReadCustomColors(1, 170)[0].green, 255);
    EXPECT_EQ(Led(1, 16), Hex("12 ff ff"));  // red changed, the block's white otherwise
    EXPECT_EQ(Led(1, 15), Hex("00 ff 00"));
}

}  // namespace
