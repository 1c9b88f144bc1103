// The mouse against the emulated mouse on the virtual bus: the command order of every read and
// write by cable and through the receiver, the settings block in device memory, the key image,
// the notifications and the faults the mouse page must survive. Request bytes are written out by
// hand from the wire format.
#include <gtest/gtest.h>

#include "devices/MouseTestSupport.h"
#include "platform/Clock.h"
#include "platform/JsonFile.h"
#include "profiles/MouseProfiledata.h"
#include "ui/Window.h"

using namespace dravik;
using dravik::test::Commands;
using dravik::test::Hex;

namespace {

class MouseDeviceTest : public test::MouseFixture {};

// Bytes 3..6 of a request: command, length, address (little-endian).
std::vector<uint8_t> Header(const std::vector<uint8_t>& request) {
    return {request[3], request[4], request[5], request[6]};
}

TEST_F(MouseDeviceTest, ReadFromDeviceByCableAndReceiverSendsTheReadsInOrder) {
    // The second round tears down and rebuilds the fixture, so the receiver round starts from a
    // fresh page and mouse. gtest still runs its own TearDown at the end.
    for (bool viaReceiver : {false, true}) {
        SCOPED_TRACE(viaReceiver ? "receiver" : "cable");
        if (viaReceiver) {
            TearDown();
            SetUp();
        }
        ASSERT_TRUE(Build());
        ASSERT_TRUE(viaReceiver ? AttachReceiver() : AttachCable());
        // Drops the traffic from Build and attach, leaving only the read's requests.
        Active().ClearRequests();
        EXPECT_EQ(device->ReadFromDevice(), 1);
        const auto requests = Active().Requests();
        std::vector<std::vector<uint8_t>> headers;
        for (const auto& r : requests)
            headers.push_back(Header(r));
        // The lengths add up across the two links. By cable, the info is 0x22 = 34 bytes, the
        // image is 0x30 = 48 (16 slots × 3), and the block is 0x38 + 0x1e = 56 + 30 = 86, with the
        // second chunk at address 0x38. Through the receiver, the same 34, 48 and 86 bytes split
        // into chunks of at most 24: 24+10, 24+24 and 24+24+24+14, with the last chunk at 0x48 =
        // 72.
        if (!viaReceiver) {
            // Begin; info 34 bytes; image 48 bytes (16 slots); End; active profile byte; block
            // 0 in chunks of 56.
            EXPECT_EQ(headers, (std::vector<std::vector<uint8_t>>{
                                   Hex("01 00 00 00"), Hex("03 22 00 00"), Hex("07 30 00 00"),
                                   Hex("02 00 00 00"), Hex("05 01 00 00"), Hex("05 38 00 00"),
                                   Hex("05 1e 38 00")}));
        } else {
            // Through the receiver: link query first, chunks of 24.
            EXPECT_EQ(headers, (std::vector<std::vector<uint8_t>>{
                                   Hex("aa 00 00 00"), Hex("01 00 00 00"), Hex("03 18 00 00"),
                                   Hex("03 0a 18 00"), Hex("07 18 00 00"), Hex("07 18 18 00"),
                                   Hex("02 00 00 00"), Hex("aa 00 00 00"), Hex("05 01 00 00"),
                                   Hex("05 18 00 00"), Hex("05 18 18 00"), Hex("05 18 30 00"),
                                   Hex("05 0e 48 00")}));
        }
        // Reading the factory image gives the identity slot map.
        EXPECT_TRUE(device->ImageValid());
        EXPECT_EQ(device->SlotMap(), (KeySlotMap{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        // The read starts the preview thread, so it is stopped before the next round or teardown.
        device->StopPreview();
    }
}

TEST_F(MouseDeviceTest, ReadBackTakesTheDevicesSettingsIntoTheSavedProfile) {
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachCable());
    // Active profile 2: the block at 256 differs from the factory block 0.
    const uint8_t p = 2;
    // Byte 0 of the profile area is the active-profile byte that the 1-byte read at address 0
    // fetches, and profile n's block starts at n × 128. Profile 2's block therefore sits at 256.
    mouse->Memory()->Write(sim::Area::Profile, 0, &p, 1);
    // Decoded by the test: mode 6, light 3, speed byte 1 (read as 3), RGB 10 20 30, polling 1,
    // active stage 4. The tail gives sleeps 30, 20, 2 and 5, debounce 3, lift-off 0, calibration 1
    // and ripple 1.
    const auto block =
        Hex("00 06 03 01 00 01 10 20 30 ff 00 01 04 00"
            "010001000100ff0000 000000000000000000 000000000000000000 000000000000000000"
            "000000000000000000 000000000000000000 000000000000000000"
            "1e 14 02 05 03 00 01 01 00");
    ASSERT_EQ(block.size(), 86u);
    mouse->Memory()->Write(sim::Area::Profile, 256, block.data(), block.size());
    ASSERT_EQ(device->ReadFromDevice(), 1);
    EXPECT_EQ(device->ActiveProfile(), 2);

    CMouseProfiledata saved;
    saved.LoadProfile(folder / "default.Json");
    const MouseSystemSettings s = saved.ReadMouseSettings();
    EXPECT_EQ(s.pollingRate, 1);
    EXPECT_EQ(s.bleSleep1, 30);
    EXPECT_EQ(s.bleSleep2, 20);
    EXPECT_EQ(s.deviceSleep1, 2);
    EXPECT_EQ(s.deviceSleep2, 5);
    EXPECT_EQ(s.keyDebounceTime, 3);
    EXPECT_EQ(s.silentAltitude, 1);  // lift-off stays the profile's
    EXPECT_EQ(s.linearCalibration, 1);
    EXPECT_EQ(s.ripple, 1);
    EXPECT_EQ(s.doubleClickTime, 500);
    const LightInfo li = saved.ReadLightInfo();
    EXPECT_EQ(li.selectItem, 6);
    EXPECT_EQ(li.light, 3);
    EXPECT_EQ(li.speed, 3);
    EXPECT_EQ(li.multiColor, 1);
    EXPECT_EQ((std::array{li.red, li.green, li.blue}), (std::array<uint8_t, 3>{0x10, 0x20, 0x30}));
    saved.ReadDpiStages();
    // The active stage 4 comes from block byte 12, but the four stages themselves stay the
    // profile's.
    EXPECT_EQ(saved.GetActiveStage(), 4);
    // The stage table is the profile's, not the device's.
    EXPECT_EQ(saved.Stages().size(), 4u);
    EXPECT_EQ(saved.Stages()[1].dpiX, 10);
    EXPECT_EQ(device->BlockCopy()[0], 2);
    EXPECT_EQ(device->BlockCopy()[9], 0);
}

TEST_F(MouseDeviceTest, ReadBackRewritesTheProfileOnlyWhenTheDeviceChangedIt) {
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachCable());
    ASSERT_EQ(device->ReadFromDevice(), 1);
    const auto file = folder / "default.Json";
    // Compares modification times. The 20 ms sleep lets a rewrite carry a distinguishable
    // timestamp.
    const auto first = std::filesystem::last_write_time(file);
    platform::SleepMs(20);
    ASSERT_EQ(device->ReadBack(), 1);
    EXPECT_EQ(std::filesystem::last_write_time(file), first);
    const uint8_t debounce = 4;
    // Byte 81 is the debounce byte of block 0, the active block here.
    mouse->Memory()->Write(sim::Area::Profile, 81, &debounce, 1);
    ASSERT_EQ(device->ReadBack(), 1);
    EXPECT_NE(std::filesystem::last_write_time(file), first);
}

// The block the hand-written profile gives, byte by byte.
std::vector<uint8_t> ExpectedBlock(uint8_t polling) {
    return Hex("00 00 04 02 00 00 ff 00 00 00 00" + std::string(polling == 2 ? "02" : "00") +
               " 01 00"
               "01 00 01 00 01 00 ff 00 00"
               "01 00 0a 00 0a 00 00 ff 00"
               "01 00 1a 00 1a 00 00 00 ff"
               "00 00 38 00 38 00 01 02 03"
               "000000000000000000 000000000000000000 000000000000000000"
               "01 0a 01 0a 02 01 00 00 00");
}

TEST_F(MouseDeviceTest, WriteToDeviceWritesTheWholeBlockByCableAndReceiver) {
    for (bool viaReceiver : {false, true}) {
        SCOPED_TRACE(viaReceiver ? "receiver" : "cable");
        if (viaReceiver) {
            TearDown();
            SetUp();
        }
        ASSERT_TRUE(Build());
        ASSERT_TRUE(viaReceiver ? AttachReceiver() : AttachCable());
        device->LoadCurrentProfile();
        Active().ClearRequests();
        EXPECT_EQ(device->WriteToDevice(0, 0, 0, 0, 0), 1);
        std::vector<std::vector<uint8_t>> headers;
        for (const auto& r : Active().Requests())
            headers.push_back(Header(r));
        // By cable, one Begin/End session wraps the 56 + 30 byte write. The receiver adds a link
        // query before Begin, before the writes and before End, and splits the 86 bytes into
        // 24+24+24+14.
        if (!viaReceiver)
            EXPECT_EQ(headers,
                      (std::vector<std::vector<uint8_t>>{Hex("01 00 00 00"), Hex("06 38 00 00"),
                                                         Hex("06 1e 38 00"), Hex("02 00 00 00")}));
        else
            EXPECT_EQ(headers, (std::vector<std::vector<uint8_t>>{
                                   Hex("aa 00 00 00"), Hex("01 00 00 00"), Hex("aa 00 00 00"),
                                   Hex("06 18 00 00"), Hex("06 18 18 00"), Hex("06 18 30 00"),
                                   Hex("06 0e 48 00"), Hex("aa 00 00 00"), Hex("02 00 00 00")}));
        EXPECT_EQ(Area(sim::Area::Profile, 0, 86), ExpectedBlock(2));
        device->StopPreview();
    }
}

// A mouse on its profile 2: a change lands in block 2, the one the page shows, and the mouse
// stays on profile 2.
TEST_F(MouseDeviceTest, WriteToDeviceWritesTheActiveProfilesBlockAndKeepsItActive) {
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachCable());
    auto block2 = ExpectedBlock(2);
    block2[0] = 2;
    // Profile 2's block goes at 2 × 128 with its profile number in byte 0.
    mouse->Memory()->Write(sim::Area::Profile, 2 * 128, block2.data(), block2.size());
    const uint8_t two = 2;
    mouse->Memory()->Write(sim::Area::Profile, 0, &two, 1);
    // The snapshot includes byte 0, so an unchanged block 0 also proves the mouse stayed on
    // profile 2.
    const auto block0 = Area(sim::Area::Profile, 0, 86);
    ASSERT_EQ(device->ReadFromDevice(), 1);
    EXPECT_EQ(device->ActiveProfile(), 2);
    auto settings = device->GetMouseSettings();
    settings.pollingRate = 0;
    device->SetMouseSettings(settings);
    EXPECT_EQ(device->WriteToDevice(0, 0, 0, 0, 0), 1);
    auto expected = ExpectedBlock(0);
    expected[0] = 2;
    // Polling 0 now writes 00 into byte 11 of block 2, and byte 0 keeps the profile number.
    EXPECT_EQ(Area(sim::Area::Profile, 2 * 128, 86), expected);
    EXPECT_EQ(Area(sim::Area::Profile, 0, 86), block0);  // still profile 2, block 0 untouched
    device->StopPreview();
}

TEST_F(MouseDeviceTest, WriteKeyImageWritesRemappedKeysIntoTheirSlots) {
    for (bool viaReceiver : {false, true}) {
        SCOPED_TRACE(viaReceiver ? "receiver" : "cable");
        if (viaReceiver) {
            TearDown();
            SetUp();
        }
        ASSERT_TRUE(Build());
        ASSERT_TRUE(viaReceiver ? AttachReceiver() : AttachCable());
        ASSERT_EQ(device->ReadFromDevice(), 1);
        auto keys = device->GetKeys();
        ASSERT_EQ(keys.size(), 11u);
        // Key 0 (slot 0) gets 20 00 04. Key 1 gets key 0's factory 10 01 00, so slot 1 keeps its
        // old bytes; the remaining slots keep the factory image and slot 11 stays zero.
        keys[0].current.type = 0x20, keys[0].current.param1 = 0x00, keys[0].current.param2 = 0x04;
        keys[1].current = keys[0].factory;  // right button does a left click
        device->SetKeys(keys);
        Active().ClearRequests();
        EXPECT_EQ(device->WriteKeys(0), 1);
        std::vector<std::vector<uint8_t>> headers;
        for (const auto& r : Active().Requests())
            headers.push_back(Header(r));
        // The info block is read again before the session opens (03 22), and the 48-byte image
        // goes out with command 09. Through the receiver these split into 24+10 and 24+24.
        if (!viaReceiver)
            EXPECT_EQ(headers,
                      (std::vector<std::vector<uint8_t>>{Hex("03 22 00 00"), Hex("01 00 00 00"),
                                                         Hex("09 30 00 00"), Hex("02 00 00 00")}));
        else
            EXPECT_EQ(headers, (std::vector<std::vector<uint8_t>>{
                                   Hex("aa 00 00 00"), Hex("03 18 00 00"), Hex("03 0a 18 00"),
                                   Hex("aa 00 00 00"), Hex("01 00 00 00"), Hex("09 18 00 00"),
                                   Hex("09 18 18 00"), Hex("aa 00 00 00"), Hex("02 00 00 00")}));
        EXPECT_EQ(Area(sim::Area::Image, 0, 36),
                  Hex("200004 100100 100400 101000 100800 130100 130200 130300 a01b00 169001 "
                      "147802 000000"));
        device->StopPreview();
    }
}

TEST_F(MouseDeviceTest, UnrecognisedBlockSuspendsTheLinkAndLeavesTheProfileAlone) {
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachCable());
    // Info byte 7 is the block version the tests vary: 4 after an upgrade, 0 upgradable, 9
    // neither.
    SetInfoByte(7, 9);  // neither current nor an upgradable 0
    const std::string before = ProfileText();
    device->ReadFromDevice();
    EXPECT_TRUE(device->Link().IsSuspended());
    EXPECT_FALSE(device->ImageValid());
    mouse->ClearRequests();
    // A suspended link fails every exchange without I/O: nothing may be taken over or sent.
    EXPECT_EQ(device->ReadBack(), 0);
    EXPECT_EQ(device->RefreshProfileBlock(), 0);
    EXPECT_EQ(device->WriteKeys(0), 0);
    EXPECT_EQ(ProfileText(), before);
    // The page keeps the profile's polling 2 and its four stages.
    EXPECT_EQ(device->GetMouseSettings().pollingRate, 2);
    EXPECT_EQ(device->GetStages().size(), 4u);
    EXPECT_EQ(mouse->Requests().size(), 0u);
}

TEST_F(MouseDeviceTest, OlderBlockIsUpgradedAndAFailedUpgradeStopsWithEndSession) {
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachCable());
    SetInfoByte(7, 0);
    mouse->InjectFault({sim::Fault::Kind::Status, 0x04, 0, 1, 0xFF, 0});
    mouse->ClearRequests();
    EXPECT_EQ(device->ReadDeviceConfig(), -102);
    // The read ends with End (02) right after the failed 04 exchange, and a status of FF gives
    // -102.
    EXPECT_EQ(Commands(mouse->Requests()), (std::vector<uint8_t>{0x01, 0x03, 0x04, 0x02}));
    EXPECT_FALSE(device->ImageValid());
    EXPECT_EQ(device->ReadBack(), 0);

    mouse->ClearRequests();
    // The injected fault affects only the first attempt; this time the 07 exchange follows 04 and
    // info byte 7 becomes 4.
    EXPECT_EQ(device->ReadDeviceConfig(), 1);
    EXPECT_EQ(Commands(mouse->Requests()), (std::vector<uint8_t>{0x01, 0x03, 0x04, 0x07, 0x02}));
    EXPECT_EQ(Area(sim::Area::Info, 7, 1), Hex("04"));
}

TEST_F(MouseDeviceTest, KeyImageIsWrittenOnlyAfterAMatchingReadOverThisConnection) {
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachCable());
    device->LoadCurrentProfile();
    // Nothing read yet: a write would wipe the table with zeros.
    EXPECT_EQ(device->WriteKeys(0), 0);
    EXPECT_EQ(mouse->Requests().size(), 0u);

    // The image read fails.
    mouse->InjectFault({sim::Fault::Kind::Status, 0x07, 0, 1, 0xFF, 0});
    device->ReadFromDevice();
    EXPECT_FALSE(device->ImageValid());
    mouse->ClearRequests();
    EXPECT_EQ(device->WriteKeys(0), 0);
    EXPECT_EQ(mouse->RequestCount(0x09), 0u);

    // A good read, then the block announces another slot count.
    ASSERT_EQ(device->ReadFromDevice(), 1);
    // Info byte 5 carries the slot count; 12 no longer matches the 16 slots the image was read
    // with.
    SetInfoByte(5, 12);
    mouse->ClearRequests();
    EXPECT_EQ(device->WriteKeys(0), 0);
    EXPECT_EQ(mouse->RequestCount(0x09), 0u);

    // The same slot count again: exactly the 48 bytes of the image go out (the emulated mouse
    // refuses more), whatever size the link had before.
    SetInfoByte(5, 16);
    // An oversized image size on the link must not change how much is written.
    device->Link().SetImageSize(512);
    EXPECT_EQ(device->WriteKeys(0), 1);
    EXPECT_EQ(mouse->RequestCount(0x09), 1u);

    // Unplugged and attached again: the old read no longer counts.
    device->Link().Detach();
    ASSERT_TRUE(AttachCable());
    // A fresh attach invalidates the earlier read, so no 09 write is sent.
    EXPECT_EQ(device->WriteKeys(0), 0);
    EXPECT_EQ(mouse->RequestCount(0x09), 1u);
}

TEST_F(MouseDeviceTest, FailedWritesReportTheFirstFailure) {
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachCable());
    ASSERT_EQ(device->ReadFromDevice(), 1);
    mouse->InjectFault({sim::Fault::Kind::Status, 0x06, 0, 1, 0xFF, 0});
    mouse->ClearRequests();
    EXPECT_EQ(device->WriteToDevice(0, 0, 0, 0, 0), -102);
    // After the first chunk fails, the second chunk is skipped but End (02) is still sent.
    EXPECT_EQ(Commands(mouse->Requests()), (std::vector<uint8_t>{0x01, 0x06, 0x02}));
    mouse->InjectFault({sim::Fault::Kind::Status, 0x09, 0, 1, 0xFE, 0});
    // A status of FE reports -103 where FF gave -102.
    EXPECT_EQ(device->WriteKeys(0), -103);
    device->Link().Detach();
    EXPECT_EQ(device->WriteToDevice(0, 0, 0, 0, 0), 0);
}

// KeyRecord fields here are, in order, index, type, macro, a value kept as is, and 0.
TEST_F(MouseDeviceTest, MacroKeysAreNumberedByFirstUseAndShortKeyListsAreNotReadPast) {
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachCable());
    ASSERT_EQ(device->ReadFromDevice(), 1);
    Json::Value library;
    for (int i = 0; i < 9; ++i)
        library["MacroInfo"].append(Json::Value(Json::objectValue));
    ASSERT_TRUE(platform::WriteJsonFile(folder / "macro.config", library));
    std::vector<KeyRecord> keys(device->GetKeys().begin(), device->GetKeys().begin() + 3);
    keys[0].current = {0, 0x70, 5, 1, 0};
    keys[1].current = {1, 0x71, 2, 3, 0};
    keys[2].current = {2, 0x70, 9, 1, 0};  // the library has macros 0..8 only
    EXPECT_EQ(device->WriteKeyImage(0, &keys), 1);
    // Keys 3..10 keep what the image held.
    EXPECT_EQ(Area(sim::Area::Image, 0, 15), Hex("700001 710103 100400 101000 100800"));

    // A library whose "MacroInfo" is not a list has no macros.
    std::ofstream(folder / "macro.config") << R"({"MacroInfo": "many"})";
    EXPECT_EQ(device->WriteKeyImage(0, &keys), 1);
    // With no macros, all three keys fall back to their factory entries.
    EXPECT_EQ(Area(sim::Area::Image, 0, 9), Hex("100100 100200 100400"));
}

TEST_F(MouseDeviceTest, MacroListRepairAndRestoreDefaultsWorkOnTheProfile) {
    ASSERT_TRUE(Build());
    device->LoadCurrentProfile();
    auto keys = device->GetKeys();
    keys[3].current = {3, 0x70, 4, 1, 0};
    keys[5].current = {5, 0x71, 1, 1, 0};
    keys[7].current = {7, 0x70, 4, 2, 0};
    device->SetKeys(keys);
    // Distinct macros in first-use order: 4 appears once although keys 3 and 7 both use it.
    EXPECT_EQ(device->CollectMacroList(), (std::vector<int>{4, 1}));
    Json::Value library;
    for (int i = 0; i < 3; ++i)
        library["MacroInfo"].append(Json::Value(Json::objectValue));
    ASSERT_TRUE(platform::WriteJsonFile(folder / "macro.config", library));
    // The library now holds macros 0..2 only. Keys 3 and 7 return to their factory types 0x10 and
    // 0x13, while key 5 keeps macro 1.
    EXPECT_EQ(device->RepairMacroKeys(), 1);  // macro 4 is gone: keys 3 and 7 get their default
    EXPECT_EQ(device->GetKeys()[3].current.type, 0x10);
    EXPECT_EQ(device->GetKeys()[7].current.type, 0x13);
    EXPECT_EQ(device->GetKeys()[5].current.type, 0x71);
    // Nothing is left to repair, so the second call returns 0.
    EXPECT_EQ(device->RepairMacroKeys(), 0);

    // The shipped default document replaces the profile, in memory and in the file.
    ASSERT_TRUE(std::filesystem::exists(device->DefaultDataFile()));
    EXPECT_EQ(device->RestoreDefaults(), 1);
    // The default document has seven stages where the hand-written profile had four.
    EXPECT_EQ(device->GetStages().size(), 7u);
    CMouseProfiledata saved;
    saved.LoadProfile(folder / "default.Json");
    EXPECT_EQ(saved.ReadDpiStages().size(), 7u);
    EXPECT_EQ(saved.ReadKeyList()[3].current.type, 0x10);
}

TEST_F(MouseDeviceTest, ProfileAndStageNotificationsRefreshOnTheUiThread) {
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachCable());
    ASSERT_EQ(device->ReadFromDevice(), 1);
    const std::string path = sim.PathsOf(*mouse, 0).back();
    ASSERT_TRUE(device->OpenNotification(path, kKindMouse));
    mouse->Notify(0x1123);
    // Polls up to 100 times 10 ms; RunFor lets the refresh posted to the UI thread run.
    for (int i = 0; i < 100 && device->BlockCopy()[12] != 2; ++i)
        ui::RunFor(10);
    // 0x1123 ends with profile 3 and stage 2, and block byte 0 follows the profile.
    EXPECT_EQ(device->ActiveProfile(), 3);
    EXPECT_EQ(device->BlockCopy()[0], 3);
    EXPECT_EQ(device->BlockCopy()[12], 2);
    EXPECT_EQ(device->Profile().GetActiveStage(), 2);
    // 0x10xx names the profile only; other high bytes do nothing.
    mouse->Notify(0x1005);
    mouse->Notify(0x1237);
    for (int i = 0; i < 100 && device->ActiveProfile() != 5; ++i)
        ui::RunFor(10);
    // The extra 50 ms gives 0x1237 time to act, so the checks show it changed nothing: stage byte
    // 12 stays 2.
    ui::RunFor(50);
    EXPECT_EQ(device->ActiveProfile(), 5);
    EXPECT_EQ(device->BlockCopy()[12], 2);
    device->CloseAllNotifications();
}

TEST_F(MouseDeviceTest, SettingsChangedOnTheMouseAreTakenOverByTheProfileBlockRefresh) {
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachCable());
    ASSERT_EQ(device->ReadFromDevice(), 1);
    EXPECT_EQ(device->GetMouseSettings().pollingRate, 3);
    const uint8_t changed[2] = {0, 7};  // polling option 0, and the mouse's own debounce 7
    // Byte 11 of block 0 is the polling option and byte 81 the debounce.
    mouse->Memory()->Write(sim::Area::Profile, 11, &changed[0], 1);
    mouse->Memory()->Write(sim::Area::Profile, 81, &changed[1], 1);
    mouse->ClearRequests();
    EXPECT_EQ(device->RefreshProfileBlock(), 1);  // read on the worker, taken over here
    Settle();
    // Three 05 reads: the active-profile byte, then the block's two chunks.
    EXPECT_EQ(Commands(mouse->Requests()), (std::vector<uint8_t>{0x05, 0x05, 0x05}));
    EXPECT_EQ(device->GetMouseSettings().pollingRate, 0);
    CMouseProfiledata saved;
    saved.LoadProfile(folder / "default.Json");
    EXPECT_EQ(saved.ReadMouseSettings().keyDebounceTime, 7);
}

TEST_F(MouseDeviceTest, HitNotificationLightsEveryLedOnlyInReactiveModeByCable) {
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachReceiver());
    ASSERT_TRUE(device->OpenNotification(sim.PathsOf(*mouse, 0).back(), kKindMouse));
    ASSERT_TRUE(device->OpenNotification(sim.PathsOf(*receiver, 0).back(), kKindMouseReceiver));
    LightInfo li;
    li.selectItem = 1;
    device->StoreLightInfo(li);
    // Mode 1 is not reactive, so a hit notification lights nothing.
    mouse->Notify(0x0403);
    platform::SleepMs(100);
    EXPECT_EQ(device->HitState(0), 0);
    li.selectItem = 7;
    device->StoreLightInfo(li);
    receiver->Notify(0x0403);  // the receiver's listener has no hit
    platform::SleepMs(100);
    EXPECT_EQ(device->HitState(0), 0);
    mouse->Notify(0x0403);
    // Waits up to 100 × 5 ms for the listener thread to mark the last LED.
    for (int i = 0; i < 100 && device->HitState(14) != 1; ++i)
        platform::SleepMs(5);
    for (int led = 0; led < 15; ++led) {
        EXPECT_EQ(device->HitState(led), 1) << led;
        EXPECT_EQ(device->ReactiveLevel(led), 255) << led;
    }
    // LEDs 0..14 are hit, and LED 15 lies outside that range.
    EXPECT_EQ(device->HitState(15), 0);
    device->CloseAllNotifications();
}

TEST_F(MouseDeviceTest, ReactiveStepRisesThenFadesAndPreviewThreadStopsInBound) {
    ASSERT_TRUE(Build());
    LightInfo li;
    li.selectItem = 7;
    li.light = 4;
    li.red = 200;
    device->StoreLightInfo(li);
    ASSERT_TRUE(AttachCable());
    const std::string path = sim.PathsOf(*mouse, 0).back();
    ASSERT_TRUE(device->OpenNotification(path, kKindMouse));
    mouse->Notify(0x0403);
    for (int i = 0; i < 100 && device->HitState(0) != 1; ++i)
        platform::SleepMs(5);
    device->CloseAllNotifications();
    device->PreviewStep(7);  // at 255 already: the hit turns into the fade
    EXPECT_EQ(device->HitState(0), 2);
    device->PreviewStep(7);
    EXPECT_EQ(device->ReactiveLevel(0), 240);
    // The low byte holds red 200, and the top byte holds the level scaled by 255 >> 8: 240 × 255 =
    // 61200, and 61200 >> 8 = 239.
    EXPECT_EQ(device->GetZoneColor(0), 200u | uint32_t{240 * 255 >> 8} << 24);

    device->ReadFromDevice();  // starts the preview thread
    EXPECT_TRUE(device->PreviewRunning());
    const uint64_t start = platform::NowMs();
    device->StopPreview();
    // Stopping must finish within a second of asking.
    EXPECT_LT(platform::NowMs() - start, 1000u);
    EXPECT_FALSE(device->PreviewRunning());
}

TEST_F(MouseDeviceTest, WavePaintsTheSevenGroupsAlongTheCurve) {
    ASSERT_TRUE(Build());
    LightInfo li;
    li.light = 4;
    li.fx = 1;
    li.green = 100;
    device->StoreLightInfo(li);
    device->PreviewStep(2);  // P = 1; group g at WaveCurve[(2 + 7g) % 96]
    for (int led : {6, 14, 7}) {
        const uint32_t e = device->GetZoneColor(led);
        // 44 is 2 + 7 × 6, so LEDs 6, 14 and 7 belong to group 6. Green 100 sits in bits 8..15 and
        // the curve value scales the top byte.
        EXPECT_EQ((e >> 8) & 0xFF, 100u) << led;
        EXPECT_EQ(e >> 24, uint32_t{255u * WaveCurve()[44] >> 8}) << led;
    }
    EXPECT_EQ(device->GetZoneColor(0) >> 24, uint32_t{255u * WaveCurve()[2] >> 8});
    // LED 13 paints like LED 0, so both sit in group 0 at curve index 2.
    EXPECT_EQ(device->GetZoneColor(13), device->GetZoneColor(0));
}

}  // namespace
