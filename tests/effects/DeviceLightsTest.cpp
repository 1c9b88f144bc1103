// The light state of real device objects: each device steps its own effects, frames are built
// only when the buffer changed, and a light thread runs once per connection.
#include <gtest/gtest.h>

#include <atomic>

#include "controls/DeviceKeyButton.h"
#include "devices/OrvaneMouseDevice.h"
#include "effects/LightThread.h"
#include "platform/Clock.h"
#include "platform/JsonFile.h"
#include "profiles/ProfileFiles.h"
#include "support/MainWndFixture.h"

using namespace dravik;
using dravik::test::MainWndFixture;

namespace {

LightListEntry Breathing(uint8_t speed, Rgb c) {
    LightListEntry e;
    e.mode = 0;
    e.brightness = 4;
    e.speed = speed;
    e.red = c.r;
    e.green = c.g;
    e.blue = c.b;
    e.present = 1;
    return e;
}

LightInfo Mode(uint8_t mode, uint8_t speed) {
    LightInfo li;
    li.selectItem = mode;
    li.light = 4;
    li.speed = speed;
    li.fx = 1;
    li.red = 200;
    return li;
}

// Two devices with the same per-LED list: stepping one never moves the other's breathing phase
// or mode position.
TEST(DeviceLightsTest, EachDeviceStepsItsOwnOverlayAndMode) {
    COrvaneMousePadDevice a, b;
    for (COrvaneMousePadDevice* d : {&a, &b}) {
        d->SetLightCount(4);
        d->StoreLightInfo(Mode(3, 0));  // a still colour, painted by the first pass
        d->LightLists().SetLightList({Breathing(0, {0, 0, 255})});
    }
    for (int pass = 0; pass < 10; ++pass)
        a.LightPass(1, 0);
    b.LightPass(1, 0);
    // Phase + 4 per pass: a at 40, b at 4.
    EXPECT_EQ(a.GetZoneColor(0), effects::PackEntry({0, 0, 255}, BreathCurve()[40] * 255 >> 8));
    EXPECT_EQ(b.GetZoneColor(0), effects::PackEntry({0, 0, 255}, BreathCurve()[4] * 255 >> 8));
    EXPECT_EQ(b.GetZoneColor(1), effects::PackEntry({200, 0, 0}, 255));  // no record: the mode's

    for (int step = 0; step < 5; ++step)
        a.RunModeStep(1, 0);  // colour cycle
    b.RunModeStep(1, 0);
    EXPECT_EQ(effects::EntryColor(a.GetZoneColor(1)), ColorWheel()[5]);
    EXPECT_EQ(effects::EntryColor(b.GetZoneColor(1)), ColorWheel()[1]);
    // The breathing record keeps every pass busy; without it a still colour leaves nothing to
    // do until a setting changes, while the colour cycle steps after 28 passes of speed 0.
    EXPECT_EQ(b.LightPass(1, 0), 1u);
    b.LightLists().SetLightList({});
    EXPECT_EQ(b.LightPass(1, 0), effects::kLightIdle);
    EXPECT_EQ(b.GetZoneColor(2), effects::PackEntry({200, 0, 0}, 255));
    b.StoreLightInfo(Mode(1, 0));
    EXPECT_EQ(b.LightPass(1, 0), 27u);
}

// A thread whose passes answer "idle" sleeps until it is woken (not on every tick), and a wake
// runs the next pass at once.
TEST(DeviceLightsTest, AnIdleLightThreadSleepsUntilWoken) {
    struct Client : effects::LightThread::Client {
        bool LightLinkOpen() const override { return true; }
        bool LightSyncActive() const override { return false; }
        uint32_t LightPass(uint32_t, uint32_t) override {
            ++passes;
            return effects::kLightIdle;
        }
        std::atomic<int> passes{0};
    } client;
    effects::LightThread thread("idle-test", nullptr);
    ASSERT_TRUE(thread.Start(client));
    const auto waitFor = [&](int n) {
        const uint64_t end = platform::NowMs() + 2000;
        while (client.passes.load() < n && platform::NowMs() < end)
            platform::SleepMs(1);
        return client.passes.load();
    };
    EXPECT_EQ(waitFor(1), 1);
    platform::SleepMs(300);  // about 19 ticks of the coarse clock
    EXPECT_EQ(client.passes.load(), 1);
    thread.Wake();
    EXPECT_EQ(waitFor(2), 2);
    thread.Stop(1000);
}

class CountingDevice : public COrvaneUSBDevice {
  public:
    int32_t SendLightFrame() override {
        ++frames;
        return COrvaneUSBDevice::SendLightFrame();
    }
    int frames = 0;
};

TEST(DeviceLightsTest, AFrameIsBuiltOnlyWhenTheBufferChanged) {
    CountingDevice d;
    d.SetLightCount(3);
    d.ShowFrame();
    EXPECT_EQ(d.frames, 1);  // the first frame always
    d.ShowFrame();
    d.SetZoneColor(1, 0);  // the value it holds
    d.ShowFrame();
    EXPECT_EQ(d.frames, 1);
    d.SetZoneColor(1, 0x01020304);
    d.ShowFrame();
    d.ShowFrame();
    EXPECT_EQ(d.frames, 2);
    d.ShowFrame(true);
    EXPECT_EQ(d.frames, 3);
}

class LightThreadTest : public MainWndFixture {};

// A device's light thread starts with its first read, ends (with its trace) when the device
// goes, and the next arrival starts exactly one new thread.
TEST_F(LightThreadTest, OneThreadPerConnectionAcrossPlugUnplugPlug) {
    Start();
    platform::TraceCapture trace;
    auto* mouse = dynamic_cast<COrvaneMouseDevice*>(Mouse());
    ASSERT_NE(mouse, nullptr);
    auto* pad = dynamic_cast<COrvaneSoftwareLightDevice*>(
        Disc().MousePads().empty() ? nullptr : Disc().MousePads()[0]);
    auto m = sim.Plug("mouse");
    auto p = sim.Plug("mousepad");
    ASSERT_TRUE(PumpUntil([&] { return mouse->PreviewRunning(); }, 3000));
    if (!pad)
        pad = dynamic_cast<COrvaneSoftwareLightDevice*>(Disc().MousePads().at(0));
    ASSERT_NE(pad, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return pad->LightThreadRunning(); }, 3000));
    Pump(700);  // later reads of the same connection start nothing new
    EXPECT_EQ(mouse->PreviewStarts(), 1u);
    EXPECT_EQ(pad->LightThreadStarts(), 1u);

    m->Unplug();
    p->Unplug();
    ASSERT_TRUE(
        PumpUntil([&] { return !mouse->PreviewRunning() && !pad->LightThreadRunning(); }, 3000));
    EXPECT_EQ(trace.Count("MS灯光线程设定退出"), 2u);

    m = sim.Plug("mouse");
    p = sim.Plug("mousepad");
    ASSERT_TRUE(
        PumpUntil([&] { return mouse->PreviewRunning() && pad->LightThreadRunning(); }, 3000));
    Pump(700);
    EXPECT_EQ(mouse->PreviewStarts(), 2u);
    EXPECT_EQ(pad->LightThreadStarts(), 2u);
}

// Per-LED records in the mouse's profile file: once the profile is loaded, the preview thread
// lays them over the mode effect and the picture's LED buttons show them (records with
// "LEDREGMode" 255 leave their LEDs to the mode).
TEST_F(LightThreadTest, PerLedEffectsFromTheProfileReachTheMousePicture) {
    Start();
    auto m = sim.Plug("mouse");
    auto* mouse = dynamic_cast<COrvaneMouseDevice*>(Mouse());
    ASSERT_NE(mouse, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return mouse->PreviewRunning() && TabSelected("mouse"); }, 3000));
    const auto path = mouse->Profile().GetProfilePath();
    Json::Value doc = ReadProfileDocument(path);
    Json::Value& list = doc["Device"][0]["LightList"];
    ASSERT_TRUE(list.isArray());
    auto record = [](int mode, int r, int g, int b) {
        Json::Value v;
        v["LEDREGMode"] = mode;
        v["LEDBrightness"] = 4;
        v["LEDSpeed"] = 4;
        v["LEDDirection"] = 0;
        v["LEDMultiColor"] = 0;
        v["red"] = r;
        v["green"] = g;
        v["blue"] = b;
        return v;
    };
    list[2] = record(1, 0, 255, 0);  // steady green
    list[3] = record(4, 9, 9, 9);    // off
    ASSERT_TRUE(platform::WriteJsonFile(path, doc));
    mouse->LoadCurrentProfile();
    auto shows = [&](int led, uint32_t colour, int level) {
        auto* button = dynamic_cast<CDeviceKeyButtonUI*>(mouse->GetLightButton(led));
        return button && button->GetLightColor() == colour && button->GetLightLevel() == level;
    };
    // The button colour is R | B << 8 | G << 16.
    EXPECT_TRUE(PumpUntil([&] { return shows(2, 0xFF0000, 255) && shows(3, 0, 0); }, 2000));
}

}  // namespace
