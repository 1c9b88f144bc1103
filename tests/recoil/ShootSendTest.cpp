// Sending the patterns from the mouse page's editor to the emulated mouse, failures that say so,
// and a key carrying the recoil function of a slot written into the mouse's key table.
#include <gtest/gtest.h>

#include "devices/MouseTestSupport.h"
#include "recoil/ShootControl.h"

using namespace dravik;
using namespace dravik::recoil;
using dravik::test::Hex;

namespace {

class ShootSendTest : public test::MouseFixture {
  protected:
    void SetUp() override {
        MouseFixture::SetUp();
        platform::SetProgramFolder(DRAVIK_DATA_DIR);
    }
    void TearDown() override {
        platform::SetProgramFolder({});
        MouseFixture::TearDown();
    }
    // The mouse page with the editor beside the picture; the editor is built with the page.
    CShootControlUI* BuildWithEditor() {
        if (!Build(test::MousePicturePage("<ShootControl name=\"ShootControlItem\"/>")))
            return nullptr;
        CShootControlUI* editor = FindShootControl(device);
        if (editor) {
            ShootEditorHost host;
            host.tell = [this](const std::string& key) { told.push_back(key); };
            editor->SetHost(host);
        }
        return editor;
    }
    // Sends as the editor's button does and waits for the outcome the worker brings back.
    std::optional<ShootSend> SendAndWait(CShootControlUI& editor) {
        editor.Send();
        const uint64_t end = platform::NowMs() + 10000;
        while (editor.Sending() && platform::NowMs() < end)
            ui::PumpMessages(5);
        return editor.Sending() ? std::nullopt : editor.LastSend();
    }
    std::vector<std::string> told;
};

}  // namespace

TEST_F(ShootSendTest, SaveWritesTheFourPatternsIntoTheMousesShootArea) {
    CShootControlUI* editor = BuildWithEditor();
    ASSERT_NE(editor, nullptr);
    // The page built the editor: the four factory patterns are in the user folder.
    for (int g = 0; g < 4; ++g)
        EXPECT_TRUE(std::filesystem::exists(folder / ShootFileName(g))) << g;
    EXPECT_EQ(editor->CurrentSlot(), 0);
    EXPECT_EQ(editor->CurrentBullet(), 0);
    ASSERT_TRUE(editor->Files().WriteBullet(1, 0, ShootBullet{3, true, 12, false, 95}));

    ASSERT_TRUE(AttachCable());
    mouse->ClearRequests();
    EXPECT_EQ(SendAndWait(*editor), ShootSend::Sent);
    EXPECT_TRUE(told.empty());
    // Info block, session, 53 chunks of at most 56 bytes (2920 bytes), end of session.
    EXPECT_EQ(mouse->RequestCount(0x17), 53u);
    const auto requests = mouse->Requests();
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests.front()[3], 0x03);
    EXPECT_EQ(requests[1][3], 0x01);
    EXPECT_EQ(requests.back()[3], 0x02);
    EXPECT_EQ(Area(sim::Area::Shoot, 0, 24),
              Hex("AA55 680B 0400 00000000000000000000 1800 EC02 C005 9408"));
    // Gun 2's first bullet: 3 left after 5 ms, 12 down then 95 ms.
    EXPECT_EQ(Area(sim::Area::Shoot, 748, 28),
              Hex("B4000000 0A008101 00000101 05008403 5F00050C 00008400 00000500"));
    EXPECT_EQ(Area(sim::Area::Shoot, 2920, 8), Hex("0000000000000000"));
    device->StopPreview();
}

TEST_F(ShootSendTest, AFailedOrImpossibleSendSaysSoAndIsNotReportedAsSent) {
    CShootControlUI* editor = BuildWithEditor();
    ASSERT_NE(editor, nullptr);
    // No link: the mouse cannot be reached.
    EXPECT_EQ(SendAndWait(*editor), ShootSend::Unreachable);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.back(), "recoil_send_unreachable");

    // The mouse refuses a chunk half way.
    ASSERT_TRUE(AttachCable());
    mouse->InjectFault({sim::Fault::Kind::Status, 0x17, 20, 1, 0xFF, 0});
    EXPECT_EQ(SendAndWait(*editor), ShootSend::Failed);
    EXPECT_EQ(told.back(), "recoil_send_failed");

    // Through the receiver with the mouse asleep: nothing is written.
    ASSERT_TRUE(AttachReceiver());
    receiver->SetDeviceAwake(false);
    receiver->ClearRequests();
    EXPECT_EQ(SendAndWait(*editor), ShootSend::Unreachable);
    EXPECT_EQ(receiver->RequestCount(0x17), 0u);

    // A damaged pattern file: nothing is sent at all.
    receiver->SetDeviceAwake(true);
    std::ofstream(folder / ShootFileName(2)) << "{\"Events\":[]}";
    receiver->ClearRequests();
    EXPECT_EQ(SendAndWait(*editor), ShootSend::BadBlock);
    EXPECT_EQ(told.back(), "recoil_send_bad");
    EXPECT_EQ(receiver->Requests().size(), 0u);
    device->StopPreview();
}

TEST_F(ShootSendTest, EditorMovesBetweenSlotsAndBulletsWithinTheirRanges) {
    CShootControlUI* editor = BuildWithEditor();
    ASSERT_NE(editor, nullptr);
    editor->SelectBullet(29);
    editor->SelectBullet(editor->CurrentBullet() + 1);
    EXPECT_EQ(editor->CurrentBullet(), 29);
    editor->SelectBullet(-1);
    EXPECT_EQ(editor->CurrentBullet(), 0);
    editor->SelectSlot(7);
    EXPECT_EQ(editor->CurrentSlot(), 3);
    // A rebuild (as after a language switch) keeps the place.
    editor->SelectBullet(12);
    device->BuildPage();
    EXPECT_EQ(editor->CurrentSlot(), 3);
    EXPECT_EQ(editor->CurrentBullet(), 12);
    device->StopPreview();
}

TEST_F(ShootSendTest, AKeyWithTheRecoilFunctionOfASlotIsWrittenToTheMousesKeyTable) {
    ASSERT_TRUE(Build());
    ASSERT_TRUE(AttachCable());
    ASSERT_EQ(device->ReadFromDevice(), 1);
    auto keys = device->GetKeys();
    ASSERT_EQ(keys.size(), 11u);
    keys[3].current.SetFunction({KF_RECOIL, 2, 0});  // forward button plays gun 3
    keys[4].current.SetFunction({KF_RECOIL, 0, 0});  // back button plays gun 1
    device->SetKeys(keys);
    device->SaveProfile();
    EXPECT_EQ(device->WriteKeys(0), 1);
    // Slots 3 and 4 of the key table: type 0x72, the slot, 0.
    EXPECT_EQ(Area(sim::Area::Image, 9, 6), Hex("720200 720000"));
    // The profile keeps them as type x 65536 + slot x 256.
    EXPECT_NE(ProfileText().find("\"Assignment\" : 7471616"), std::string::npos);
    EXPECT_NE(ProfileText().find("\"Assignment\" : 7471104"), std::string::npos);
    device->StopPreview();
}
