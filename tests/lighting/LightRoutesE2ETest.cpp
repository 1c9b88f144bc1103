// The lighting editor's handlers end to end: the real main window with emulated devices, driven
// through the automation driver as a user would, checked on the device's light record.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "devices/OrvaneMouseDevice.h"
#include "discovery/DiscoveryMessages.h"
#include "lighting/ColorSelectWnd.h"
#include "lighting/LightControl.h"
#include "lighting/SyncLight.h"
#include "platform/JsonFile.h"
#include "support/MainWndFixture.h"
#include "ui/Automation.h"
#include "ui/BasicControls.h"

using namespace dravik;
using namespace dravik::lighting;

namespace {

class LightRoutesTest : public test::MainWndFixture {
  protected:
    // Attaches the devices, shows the mouse page (the overlay confirmed away).
    void StartWith(std::initializer_list<const char*> names) {
        Start();
        for (const char* n : names)
            plugged.push_back(sim.Plug(n));
        ASSERT_TRUE(PumpUntil([&] { return TabVisible("mouse"); }, 3000));
        // The page shows before its first read; the checks need the profile it loads.
        ASSERT_TRUE(PumpUntil(
            [&] {
                auto* m = dynamic_cast<COrvaneMouseDevice*>(Mouse());
                return m && m->ImageValid() && !m->Profile().GetProfilePath().empty();
            },
            5000));
        ShowPage(Mouse());
    }
    // Shows a page; the "no device" overlay, which every change of the visible tabs brings
    // back, is confirmed away.
    void ShowPage(COrvaneUSBDevice* page) {
        Send(kMsgDeviceLinkConfirmed, 1, 0);
        auto* pages =
            dynamic_cast<ui::CTabLayoutUI*>(wnd->GetPaintManager().FindControl("device_switch"));
        ASSERT_NE(pages, nullptr);
        pages->SelectItem(page);
        page->SelectFunctionPage(1);  // the lighting editor (the mouse opens on its keys)
        Pump(50);
    }
    ui::CControlUI* On(const std::string& page, const std::string& name) {
        ui::CControlUI* c = drv.FindForAction(page + "/" + name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    ui::CControlUI* M(const std::string& name) { return On("OrvaneMouseDevice_page", name); }
    LightInfo Record(COrvaneUSBDevice* d) { return LightInfoOf(d); }
    std::string Text(ui::CControlUI* c) { return c ? c->GetText() : std::string(); }

    // Runs a user's steps on a thread of their own (as scripts do) while the test pumps the
    // loop, so that the modal palette window does not stop them.
    void RunAsUser(const std::function<void()>& steps) {
        std::atomic<bool> done{false};
        std::thread user([&] {
            steps();
            done = true;
        });
        PumpUntil([&] { return done.load(); }, 20000);
        user.join();
    }

    ui::AutomationDriver drv;
    std::vector<std::shared_ptr<sim::SimDevice>> plugged;
};

TEST_F(LightRoutesTest, EditorControlsChangeTheMouseRecord) {
    StartWith({"mouse"});
    // Every page's editor keeps its own direction pair (the keyboard page was built later).
    EXPECT_EQ(drv.Property(drv.FindForQuery("OrvaneMouseDevice_page/deng_FXR_check"), "selected"),
              Record(Mouse()).fx == 0 ? "true" : "false");
    ASSERT_EQ(drv.Choose(M("light_combo_modeSelect"), 2), std::nullopt);
    EXPECT_EQ(Record(Mouse()).selectItem, 2);
    EXPECT_TRUE(M("deng_fx_layout")->IsEnabled());  // mode 2 uses the direction

    ASSERT_EQ(drv.Set(M("deng_light_slider"), "3"), std::nullopt);
    ASSERT_EQ(drv.Set(M("deng_speed_slider"), "1"), std::nullopt);
    EXPECT_EQ(Record(Mouse()).light, 3);
    EXPECT_EQ(Record(Mouse()).speed, 1);
    EXPECT_EQ(Record(Mouse()).selectItem, 2);  // a slider changes only its byte

    struct EditCase {
        const char* edit;
        const char* typed;
        const char* shown;
    } edits[] = {{"deng_edit_R", "300", "255"},
                 {"deng_edit_G", "abc", "0"},
                 {"deng_edit_B", "", "0"},
                 {"deng_edit_B", "77", "77"}};
    for (const EditCase& e : edits) {
        ASSERT_EQ(drv.Set(M(e.edit), e.typed), std::nullopt) << e.edit;
        EXPECT_EQ(Text(M(e.edit)), e.shown) << e.typed;
    }
    LightInfo r = Record(Mouse());
    EXPECT_EQ(r.red, 255);
    EXPECT_EQ(r.green, 0);
    EXPECT_EQ(r.blue, 77);
    EXPECT_EQ(drv.Property(M("deng_Color_Pallet"), "value"), "FF004D");

    ASSERT_EQ(drv.Click(M("deng_7color_check")), std::nullopt);
    EXPECT_EQ(Record(Mouse()).multiColor, 1);
    // A swatch sets the colour and turns multi-colour off.
    ASSERT_EQ(drv.Click(M("color_option_3")), std::nullopt);
    r = Record(Mouse());
    EXPECT_EQ(r.multiColor, 0);
    EXPECT_EQ(r.red, 0);
    EXPECT_EQ(r.green, 255);
    EXPECT_EQ(r.blue, 0);
    EXPECT_EQ(Text(M("deng_edit_G")), "255");
    EXPECT_EQ(drv.Property(M("deng_7color_check"), "selected"), "false");

    ASSERT_EQ(drv.Click(M("deng_FXR_check")), std::nullopt);
    EXPECT_EQ(Record(Mouse()).fx, 0);
    ASSERT_EQ(drv.Click(M("deng_FXL_check")), std::nullopt);
    EXPECT_EQ(Record(Mouse()).fx, 1);
    EXPECT_EQ(drv.Property(M("deng_FXR_check"), "selected"), "false");

    ASSERT_EQ(drv.Set(M("deng_Color_Pallet"), "123456"), std::nullopt);
    r = Record(Mouse());
    EXPECT_EQ(r.red, 0x12);
    EXPECT_EQ(r.green, 0x34);
    EXPECT_EQ(r.blue, 0x56);
    EXPECT_EQ(Text(M("deng_edit_R")), "18");

    // Choosing a mode changes only the mode byte.
    ASSERT_EQ(drv.Choose(M("light_combo_modeSelect"), 10), std::nullopt);
    LightInfo after = Record(Mouse());
    EXPECT_EQ(after.selectItem, 10);
    after.selectItem = r.selectItem;
    EXPECT_EQ(after, r);
    EXPECT_FALSE(M("deng_light_layout")->IsEnabled());

    // The mouse keeps the record in its profile document.
    auto* mouse = dynamic_cast<COrvaneMouseDevice*>(Mouse());
    ASSERT_NE(mouse, nullptr);
    const Json::Value doc = platform::ReadJsonFile(mouse->Profile().GetProfilePath());
    const Json::Value& light = doc["Device"][0]["LightInfo"];
    EXPECT_EQ(light["SelectItem"].asInt(), 10);
    EXPECT_EQ(light["Red"].asInt(), 0x12);
    EXPECT_EQ(light["Green"].asInt(), 0x34);
    EXPECT_EQ(light["Blue"].asInt(), 0x56);
    EXPECT_EQ(light["Fx"].asInt(), 1);
}

TEST_F(LightRoutesTest, SyncIsClearedBySingleChangesButNotBySwatches) {
    StartWith({"mouse"});
    Mouse()->SetSyncActive(true);
    ASSERT_EQ(drv.Click(M("color_option_1")), std::nullopt);
    EXPECT_TRUE(Mouse()->SyncActive());
    ASSERT_EQ(drv.Set(M("deng_light_slider"), "2"), std::nullopt);
    EXPECT_FALSE(Mouse()->SyncActive());
}

TEST_F(LightRoutesTest, ANotificationFromOutsideAPresentPageDoesNothing) {
    StartWith({"mouse"});
    const LightInfo before = Record(Mouse());
    ui::CSliderUI stray;  // not part of any page
    stray.SetName("deng_light_slider");
    stray.SetValue(4);
    ui::TNotifyUI msg;
    msg.sType = "valuechanged";
    msg.pSender = &stray;
    wnd->Notify(msg);
    EXPECT_EQ(Record(Mouse()), before);
}

TEST_F(LightRoutesTest, ShowingTheRecordNeverWritesBack) {
    StartWith({"mouse"});
    LightInfo info;
    info.selectItem = 4;
    info.light = 2;
    info.fx = 0;
    Mouse()->StoreLightInfo(info);
    FindLightControl(Mouse())->SetLightInfo(info);
    Pump(50);
    // Had the refresh notified, the handlers would have stored the slider and option values.
    info.fx = 1;
    Mouse()->StoreLightInfo(info);
    FindLightControl(Mouse())->SetLightInfo(Record(Mouse()));
    Pump(50);
    EXPECT_EQ(Record(Mouse()), info);
}

TEST_F(LightRoutesTest, PaletteWindowConfirmsCancelsAndIsOpenedOnlyOnce) {
    StartWith({"mouse"});
    const LightInfo before = Record(Mouse());
    ui::CControlUI* button = M("deng_colordp_btn");

    // Cancel: the caller's colour stays.
    RunAsUser([&] {
        ASSERT_EQ(drv.Click(button), std::nullopt);
        ui::CControlUI* palette = nullptr;
        for (int i = 0; i < 200 && !palette; ++i, ui::AutomationDriver::WaitMs(10))
            palette = drv.FindForAction("Pallet");
        ASSERT_NE(palette, nullptr);
        EXPECT_EQ(drv.Set(palette, "ABCDEF"), std::nullopt);
        EXPECT_EQ(drv.Click(drv.FindForAction("closebtn")), std::nullopt);
    });
    EXPECT_FALSE(CColorSelectWnd::IsOpen());
    EXPECT_EQ(Record(Mouse()), before);

    // OK: the colour reaches the record; a second open meanwhile is refused.
    uint32_t secondResult = 99;
    RunAsUser([&] {
        ASSERT_EQ(drv.Click(button), std::nullopt);
        ui::CControlUI* palette = nullptr;
        for (int i = 0; i < 200 && !palette; ++i, ui::AutomationDriver::WaitMs(10))
            palette = drv.FindForAction("Pallet");
        ASSERT_NE(palette, nullptr);
        ui::RunOnUiThread([&] { secondResult = CColorSelectWnd::Open(0, 96, 0).result; });
        EXPECT_EQ(drv.Set(palette, "20A0C0"), std::nullopt);
        EXPECT_EQ(drv.Property(drv.FindForAction("color_edit_g"), "text"), "160");
        EXPECT_EQ(drv.Click(drv.FindForAction("okbtn")), std::nullopt);
    });
    EXPECT_EQ(secondResult, 0u);
    const LightInfo r = Record(Mouse());
    EXPECT_EQ(r.red, 0x20);
    EXPECT_EQ(r.green, 0xA0);
    EXPECT_EQ(r.blue, 0xC0);
    EXPECT_EQ(Text(M("deng_edit_B")), "192");
}

TEST_F(LightRoutesTest, SameModeRunsOneEffectOnEveryAttachedDevice) {
    StartWith({"mouse", "mousepad"});
    ASSERT_TRUE(PumpUntil([&] { return TabVisible("MousePad"); }, 3000));
    ShowPage(Mouse());
    COrvaneUSBDevice* pad = Disc().MousePads().at(0);
    ASSERT_TRUE(PumpUntil([&] { return pad->Link().IsOpen() && Mouse()->Link().IsOpen(); }, 3000));
    LightInfo padOwn = Record(pad);
    padOwn.zzccLedMode = 5;
    padOwn.customGroup = 2;
    padOwn.oldLedMode = 3;
    pad->StoreLightInfo(padOwn);

    ASSERT_EQ(drv.Set(M("deng_light_slider"), "4"), std::nullopt);
    ASSERT_EQ(drv.Set(M("deng_edit_R"), "200"), std::nullopt);
    // Mode 7 offers the button but has no common effect: nothing changes.
    ASSERT_EQ(drv.Choose(M("light_combo_modeSelect"), 7), std::nullopt);
    ASSERT_EQ(drv.Property(M("deng_same_mode"), "visible"), "true");
    ASSERT_EQ(drv.Click(M("deng_same_mode")), std::nullopt);
    EXPECT_FALSE(Mouse()->SyncActive());
    EXPECT_FALSE(pad->SyncActive());

    // Breathing on the mouse: the pad breathes too (its own mode index for breathing).
    ASSERT_EQ(drv.Choose(M("light_combo_modeSelect"), 1), std::nullopt);
    ASSERT_EQ(drv.Click(M("deng_same_mode")), std::nullopt);
    EXPECT_TRUE(Mouse()->SyncActive());
    EXPECT_TRUE(pad->SyncActive());
    const LightInfo p = Record(pad);
    EXPECT_EQ(p.selectItem, 2);
    EXPECT_EQ(p.light, 4);
    EXPECT_EQ(p.red, 200);
    EXPECT_EQ(p.zzccLedMode, 5);  // the pad keeps its own bytes 8-13
    EXPECT_EQ(p.customGroup, 2);
    EXPECT_EQ(p.oldLedMode, 3);
    EXPECT_EQ(FindLightControl(pad)->GetModeIndex(), 2);
    // The tabs show their synchronised images.
    EXPECT_NE(Tab("mouse")->OptionButton()->CurrentStateImage().find("ms_device_synchro_selected"),
              std::string::npos);
    EXPECT_NE(
        Tab("MousePad")->OptionButton()->CurrentStateImage().find("_mp_device_synchro_normal"),
        std::string::npos);

    // The thread fans the common colour out into every LED of both devices.
    auto lit = [](COrvaneUSBDevice* d) {
        for (int i = 0; i < d->GetLightCount(); ++i)
            if ((d->GetZoneColor(i) & 0xFF) != 200 || (d->GetZoneColor(i) >> 24) == 0)
                return false;
        return d->GetLightCount() > 0;
    };
    EXPECT_TRUE(PumpUntil([&] { return lit(pad) && lit(Mouse()); }, 5000));

    // One device left: synchronised lighting ends.
    ASSERT_TRUE(plugged[1]->Unplug());
    ASSERT_TRUE(PumpUntil([&] { return !TabVisible("MousePad"); }, 3000));
    EXPECT_FALSE(Mouse()->SyncActive());
    EXPECT_FALSE(pad->SyncActive());
    EXPECT_EQ(Tab("mouse")->OptionButton()->CurrentStateImage().find("synchro"), std::string::npos);
    EXPECT_EQ(drv.Property(drv.FindForQuery("OrvaneMouseDevice_page/deng_same_mode"), "visible"),
              "false");
}

// Pressed on a page whose profile was never loaded (its editor starts from zeros), the same-mode
// action sends only what that page set: the mouse keeps its brightness, speed and colour.
TEST_F(LightRoutesTest, SameModeFromAnUnloadedPageNeverSendsItsZeros) {
    StartWith({"mouse", "mousepad"});
    ASSERT_TRUE(PumpUntil([&] { return TabVisible("MousePad"); }, 3000));
    COrvaneUSBDevice* pad = Disc().MousePads().at(0);
    ASSERT_TRUE(PumpUntil([&] { return pad->Link().IsOpen() && Mouse()->Link().IsOpen(); }, 3000));
    ASSERT_EQ(drv.Set(M("deng_light_slider"), "3"), std::nullopt);
    ASSERT_EQ(drv.Set(M("deng_edit_R"), "200"), std::nullopt);
    const LightInfo before = Record(Mouse());
    ASSERT_EQ(before.light, 3);
    ShowPage(pad);
    auto P = [&](const std::string& name) { return On("OrvaneMousePadDevice_page", name); };
    ASSERT_EQ(drv.Choose(P("light_combo_modeSelect"), 2), std::nullopt);  // breathing
    ASSERT_EQ(drv.Property(P("deng_same_mode"), "visible"), "true");
    ASSERT_EQ(drv.Click(P("deng_same_mode")), std::nullopt);
    ASSERT_TRUE(Mouse()->SyncActive());
    const LightInfo after = Record(Mouse());
    EXPECT_EQ(after.selectItem, 1);  // the mouse's breathing
    EXPECT_EQ(after.light, before.light);
    EXPECT_EQ(after.speed, before.speed);
    EXPECT_EQ(after.fx, before.fx);
    EXPECT_EQ(after.red, before.red);
    EXPECT_EQ(after.green, before.green);
    EXPECT_EQ(after.blue, before.blue);
    // The mouse's memory holds its own brightness and colour (block 0, bytes 2 and 6-8) once
    // its worker has written it.
    ASSERT_TRUE(Mouse()->Worker().WaitIdle(5000));
    const auto block = plugged[0]->Memory()->Bytes(sim::Area::Profile);
    EXPECT_EQ(block[2], before.light);
    EXPECT_EQ(block[6], before.red);
}

}  // namespace
