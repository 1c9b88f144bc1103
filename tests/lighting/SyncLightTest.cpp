// Synchronised lighting: the effect steps, the fan-out to every LED of every synchronised device
// (with keys or without), and the thread's stop within its bound.
#include <gtest/gtest.h>

#include "devices/OrvaneDevices.h"
#include "devices/OrvaneKeyboardDevice.h"
#include "devices/OrvaneMouseDevice.h"
#include "lighting/SyncLight.h"
#include "platform/Clock.h"

using namespace dravik;
using namespace dravik::lighting;

namespace {

uint8_t LevelOfEntry(uint32_t e) {
    return static_cast<uint8_t>(e >> 24);
}

TEST(SyncTableTest, EffectsMapBothWaysPerKind) {
    struct Case {
        int kind, effect, mode;
    } cases[] = {
        {1, kSyncBreathing, 5}, {1, kSyncSteady, 6},    {1, kSyncFlash, 23},    {1, kSyncCycle, 4},
        {1, kSyncOff, 28},      {2, kSyncBreathing, 1}, {2, kSyncSteady, 0},    {2, kSyncFlash, 6},
        {2, kSyncCycle, 3},     {2, kSyncOff, 10},      {3, kSyncBreathing, 2}, {3, kSyncSteady, 3},
        {3, kSyncFlash, 4},     {7, kSyncCycle, 1},     {7, kSyncOff, 8},       {6, kSyncFlash, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SyncModeOf(c.kind, c.effect), c.mode) << c.kind << "/" << c.effect;
        EXPECT_EQ(SyncEffectOf(c.kind, c.mode), c.effect) << c.kind << "/" << c.mode;
    }
    EXPECT_EQ(SyncEffectOf(2, 7), -1);  // mouse mode 7 shows the button but has no effect
    EXPECT_EQ(SyncEffectOf(5, 1), -1);
    EXPECT_EQ(SyncModeOf(2, 9), -1);
}

TEST(SyncEffectTest, StepsFollowTheirRules) {
    SyncLightEngine e;
    SyncSettings s;
    s.red = 10, s.green = 20, s.blue = 30, s.brightness = 4, s.speed = 0;

    // Breathing with direction 0 runs downwards from 0 to 127.
    s.effect = kSyncBreathing;
    s.direction = 0;
    e.SetSettings(s);
    auto out = e.StepEffect(0);
    EXPECT_EQ(out.level, (255 * BreathCurve()[127]) >> 8);
    EXPECT_EQ(out.color, (Rgb{10, 20, 30}));

    // Brightness 0 gives level 0 in every effect.
    for (uint8_t effect = 0; effect < kSyncEffects; ++effect) {
        s.effect = effect;
        s.brightness = 0;
        e.SetSettings(s);
        for (uint32_t t : {0u, 6000u, 12000u})
            EXPECT_EQ(e.StepEffect(t).level, 0) << int(effect);
    }

    // Flash alternates the fixed colour and black every 28 * 200 ms at speed 0.
    SyncLightEngine f;
    s.effect = kSyncFlash;
    s.brightness = 4;
    s.multiColor = 0;
    f.SetSettings(s);
    EXPECT_EQ(f.StepEffect(100).level, 0);
    out = f.StepEffect(5600);
    EXPECT_EQ(out.level, 255);
    EXPECT_EQ(out.color, (Rgb{10, 20, 30}));
    EXPECT_EQ(f.StepEffect(5700).level, 255);
    EXPECT_EQ(f.StepEffect(11200).level, 0);
    // With multi-colour the colour comes from the wheel, its index moved on at each toggle.
    s.multiColor = 1;
    f.SetSettings(s);
    out = f.StepEffect(16800);
    EXPECT_EQ(out.color, ColorWheel()[42]);

    // A speed beyond the table is clamped before the lookup (speed 9 acts as speed 4: 7 * 200).
    SyncLightEngine g;
    s.multiColor = 0;
    s.speed = 9;
    g.SetSettings(s);
    EXPECT_EQ(g.StepEffect(1400).level, 255);

    // Colour cycle walks the wheel one entry per step.
    SyncLightEngine c;
    s.effect = kSyncCycle;
    c.SetSettings(s);
    EXPECT_EQ(c.StepEffect(0).color, ColorWheel()[1]);
    EXPECT_EQ(c.StepEffect(0).color, ColorWheel()[2]);

    // Off and any effect outside the table are black.
    s.effect = 42;
    c.SetSettings(s);
    EXPECT_EQ(c.StepEffect(0).level, 0);
}

TEST(SyncFanOutTest, EveryLedOfEverySynchronisedDeviceWithOrWithoutKeys) {
    COrvaneMouseDevice mouse;
    mouse.SetKeyCount(11);
    mouse.SetLightCount(15);
    COrvaneMousePadDevice pad;  // LEDs but no keys
    pad.SetKeyCount(0);
    pad.SetLightCount(15);
    COrvaneHS6533Device headset;
    headset.SetKeyCount(0);
    headset.SetLightCount(13);
    COrvaneKeyboardDevice keyboard;  // not synchronised
    keyboard.SetKeyCount(170);
    keyboard.SetLightCount(170);
    mouse.SetSyncActive(true);
    pad.SetSyncActive(true);
    headset.SetSyncActive(true);

    SyncLightEngine e;
    e.SetDevices({{&keyboard}, {&mouse}, {&pad}, {&headset}});
    const SyncLightEngine::Output out{{1, 2, 3}, 200};
    EXPECT_EQ(e.FanOut(out), 3);
    const uint32_t packed = 1 | 2 << 8 | 3 << 16 | 200u << 24;
    for (COrvaneUSBDevice* d : std::initializer_list<COrvaneUSBDevice*>{&mouse, &pad, &headset})
        for (int i = 0; i < d->GetLightCount(); ++i)
            ASSERT_EQ(d->GetZoneColor(i), packed) << d->GetClass() << " " << i;
    for (int i = 0; i < keyboard.GetLightCount(); ++i)
        ASSERT_EQ(LevelOfEntry(keyboard.GetZoneColor(i)), 0);
}

TEST(SyncThreadTest, StopsWithinItsBoundWhetherIdleOrStepping) {
    COrvaneMousePadDevice pad;
    pad.SetLightCount(15);
    SyncLightEngine e;
    e.SetDevices({{}, {}, {&pad}, {}});
    // Idle: no connected device takes part, the thread waits a second at a time.
    auto t = StartSyncLightThread(e);
    platform::SleepMs(50);
    uint64_t start = platform::NowMs();
    EXPECT_EQ(t->Stop(500), platform::WorkerThread::StopResult::Stopped);
    EXPECT_LT(platform::NowMs() - start, 100u);
    // A stop requested before the body runs still holds.
    auto u = StartSyncLightThread(e);
    start = platform::NowMs();
    EXPECT_EQ(u->Stop(500), platform::WorkerThread::StopResult::Stopped);
    EXPECT_LT(platform::NowMs() - start, 100u);
}

}  // namespace
