// The shared steps, the per-LED overlay and the light-sequence player, as tables of buffer
// states worked out by hand from the tables (colour wheel, breathing curve, levels).
#include <gtest/gtest.h>

#include "effects/EffectSteps.h"
#include "effects/LedOverlay.h"
#include "effects/SequencePlayer.h"

using namespace dravik;
using namespace dravik::effects;

namespace {

uint32_t E(uint8_t r, uint8_t g, uint8_t b, uint8_t level) {
    return PackEntry({r, g, b}, level);
}

void Init(ZoneBuffer& buf, size_t n, uint32_t fill = 0) {
    buf.Resize(n);
    buf.Fill(fill);
}

LightInfo Info(uint8_t brightness, uint8_t speed, uint8_t fx, uint8_t multi, Rgb c = {}) {
    LightInfo li;
    li.light = brightness;
    li.speed = speed;
    li.fx = fx;
    li.multiColor = multi;
    li.red = c.r;
    li.green = c.g;
    li.blue = c.b;
    return li;
}

LightListEntry Led(uint8_t mode, uint8_t brightness, uint8_t speed, Rgb c, uint8_t multi = 0) {
    LightListEntry e;
    e.mode = mode;
    e.brightness = brightness;
    e.speed = speed;
    e.multiColor = multi;
    e.red = c.r;
    e.green = c.g;
    e.blue = c.b;
    e.present = 1;
    return e;
}

// Multi-colour breathing forward at full brightness: the colour moves on by 16 wheel places
// only when the phase wraps to 0, once every 128 steps.
TEST(EffectStepsTest, BreathingChangesColourOnlyWhenThePhaseWraps) {
    struct Row {
        int steps;
        uint32_t entry;
    } rows[] = {
        {1, E(255, 1, 0, 0)},       // phase 1: curve 1 · 255 >> 8 = 0
        {63, E(255, 1, 0, 254)},    // phase 63: curve 255
        {127, E(255, 1, 0, 0)},     // phase 127: curve 0
        {128, E(255, 81, 0, 0)},    // wrapped: wheel 16
        {191, E(255, 81, 0, 254)},  // phase 63 again
        {256, E(248, 255, 0, 0)},   // wheel 32
    };
    ZoneBuffer buf;
    Init(buf, 3);
    EffectState st;
    const LightInfo li = Info(4, 0, 1, 1);
    int done = 0;
    for (const Row& r : rows) {
        for (; done < r.steps; ++done)
            Breathing(buf, li, st);
        EXPECT_EQ(buf.Get(0), r.entry) << r.steps;
        EXPECT_EQ(buf.Get(2), r.entry) << r.steps;
    }
    // Twelve colours, then the first again.
    for (; done < 12 * 128; ++done)
        Breathing(buf, li, st);
    EXPECT_EQ(st.colorIndex, 0);
}

// Flash: the phase flips when 28/23/18/13/7 × 200 ms have passed; a speed past 4 counts as 4.
TEST(EffectStepsTest, FlashTogglesAfterItsPeriod) {
    struct Row {
        uint8_t speed;
        uint32_t now;
        bool on;
    } rows[] = {
        {4, 0, false},    {4, 1399, false}, {4, 1400, true},  {4, 2799, true}, {4, 2800, false},
        {0, 5599, false}, {0, 5600, true},  {9, 1399, false}, {9, 1400, true},
    };
    EffectState st;
    ZoneBuffer buf;
    Init(buf, 2);
    uint8_t speed = 255;
    for (const Row& r : rows) {
        if (r.speed != speed) {
            st = EffectState{};
            speed = r.speed;
        }
        Blink(buf, Info(4, r.speed, 0, 0, {10, 20, 30}), st, r.now);
        EXPECT_EQ(buf.Get(1), r.on ? E(10, 20, 30, 255) : 0u) << int(r.speed) << " " << r.now;
    }
}

// A brightness past 4 is the top level, never an index past the table.
TEST(EffectStepsTest, BrightnessAndSpeedAreClamped) {
    ZoneBuffer buf;
    Init(buf, 1);
    Static(buf, Info(200, 0, 0, 0, {1, 2, 3}));
    EXPECT_EQ(buf.Get(0), E(1, 2, 3, 255));
    EXPECT_EQ(StepThreshold(77), 7);
    EXPECT_EQ(FlashPeriodMs(5), 1400u);
}

// Pair groups on a device with fewer LEDs than the pairs name: members past the buffer are
// skipped. Every second pass the ring hits LED 0's group, which then fades (255 - 40).
TEST(EffectStepsTest, PairGroupsSkipLedsPastTheBuffer) {
    ZoneBuffer buf;
    Init(buf, 5, E(9, 9, 9, 9));
    EffectState st;
    st.ring[0] = 1;
    const LightInfo li = Info(4, 0, 0, 0, {40, 50, 60});
    for (int pass = 0; pass < 3; ++pass)
        PairGroups(buf, li, st, kHeadsetPairs.data(), kHeadsetPairs.size(), 7);
    EXPECT_EQ(buf.Get(0), E(9, 9, 9, 9));                  // in no pair
    EXPECT_EQ(buf.Get(1), E(40, 50, 60, 255 * 215 >> 8));  // pair 0: (1, 14)
    EXPECT_EQ(buf.Get(4), E(40, 50, 60, 0));               // pair 3: (4, 11)
    EXPECT_EQ(st.ring[1], 1);                              // the ring turned up (direction clear)
    EXPECT_EQ(st.ring[0], 0);
}

// The overlay over a buffer the mode effect filled: each record's effect on its LED, a null
// record leaves the mode's colour, records past the buffer are not touched.
TEST(LedOverlayTest, EachRecordDrawsItsEffectAndANullRecordLeavesTheMode) {
    const uint32_t mode = E(0x44, 0x33, 0x22, 0x11);
    ZoneBuffer buf;
    Init(buf, 6, mode);
    std::vector<LightListEntry> list = {
        LightListEntry{},               // null
        Led(1, 4, 0, {255, 0, 0}),      // steady
        Led(4, 4, 0, {255, 255, 255}),  // off
        Led(0, 4, 0, {0, 0, 255}),      // breathing, speed 0: phase + 4 (curve 4, 8, 14)
        Led(2, 4, 4, {0, 255, 0}),      // flash, speed 4: 1400 ms
        Led(3, 2, 4, {}),               // colour cycle, speed 4: 7 passes a colour
        Led(1, 4, 0, {1, 1, 1}),        // past the buffer
        Led(1, 4, 0, {1, 1, 1}),
    };
    LedOverlay overlay;
    overlay.Reset(list);
    struct Row {
        uint32_t now;
        uint32_t breathing, flash, cycle;
    } rows[] = {
        {0, E(0, 0, 255, 4 * 255 >> 8), 0, E(255, 1, 0, 100)},
        {100, E(0, 0, 255, 8 * 255 >> 8), 0, E(255, 1, 0, 100)},
        {1400, E(0, 0, 255, 14 * 255 >> 8), E(0, 255, 0, 255), E(255, 1, 0, 100)},
    };
    for (const Row& r : rows) {
        overlay.Apply(buf, list, r.now);
        EXPECT_EQ(buf.Get(0), mode) << r.now;
        EXPECT_EQ(buf.Get(1), E(255, 0, 0, 255)) << r.now;
        EXPECT_EQ(buf.Get(2), 0u) << r.now;
        EXPECT_EQ(buf.Get(3), r.breathing) << r.now;
        EXPECT_EQ(buf.Get(4), r.flash) << r.now;
        EXPECT_EQ(buf.Get(5), r.cycle) << r.now;
    }
    for (int pass = 3; pass < 7; ++pass)
        overlay.Apply(buf, list, 1500);
    EXPECT_EQ(buf.Get(5), E(255, 3, 0, 100));  // the seventh pass: wheel 1
}

// Per-LED breathing with multi-colour: the colour is the LED's wheel index, which moves on by one
// only when the phase wraps (speed 0: 32 passes of 4).
TEST(LedOverlayTest, BreathingColourMovesOnOnlyAtTheWrap) {
    ZoneBuffer buf;
    Init(buf, 1);
    std::vector<LightListEntry> list = {Led(0, 4, 0, {}, 1)};
    LedOverlay overlay;
    overlay.Reset(list);
    for (int pass = 1; pass <= 33; ++pass) {
        overlay.Apply(buf, list, 0);
        const Rgb shown = EntryColor(buf.Get(0));
        EXPECT_EQ(shown, pass <= 32 ? ColorWheel()[0] : ColorWheel()[1]) << pass;
    }
    overlay.Reset(list);  // a loaded profile starts the LED's breathing afresh
    overlay.Apply(buf, list, 0);
    EXPECT_EQ(EntryColor(buf.Get(0)), ColorWheel()[0]);
    EXPECT_EQ(buf.Get(0) >> 24, 4u * 255 >> 8);
}

LightEffectFrame Frame(uint8_t mode, Rgb c, uint32_t time, uint8_t speed = 0) {
    LightEffectFrame f;
    f.mode = mode;
    f.brightness = 4;
    f.speed = speed;
    f.red = c.r;
    f.green = c.g;
    f.blue = c.b;
    f.time = time;
    return f;
}

TEST(SequencePlayerTest, StepsPlayForTheirTimeAndWrap) {
    SequencePlayer player;
    ZoneBuffer buf;
    Init(buf, 2, E(1, 2, 3, 4));
    player.Pass(buf, 0);
    EXPECT_EQ(buf.Get(0), 0u);  // no steps: black
    player.Load({Frame(1, {255, 0, 0}, 100), Frame(1, {0, 255, 0}, 50)});
    struct Row {
        uint32_t now;
        uint32_t entry;
        size_t stepAfter;
    } rows[] = {
        {1000, E(255, 0, 0, 255), 0}, {1100, E(255, 0, 0, 255), 0},
        {1101, E(255, 0, 0, 255), 1},  // more than 100 ms: the next step
        {1102, E(0, 255, 0, 255), 1}, {1153, E(0, 255, 0, 255), 0},
        {1154, E(255, 0, 0, 255), 0},
    };
    for (const Row& r : rows) {
        player.Pass(buf, r.now);
        EXPECT_EQ(buf.Get(1), r.entry) << r.now;
        EXPECT_EQ(player.CurrentStep(), r.stepAfter) << r.now;
    }
    player.Load({Frame(5, {}, 1000, 4)});  // wheel colour, speed 4: one place per pass
    player.Pass(buf, 0);
    EXPECT_EQ(EntryColor(buf.Get(0)), ColorWheel()[1]);
    player.Pass(buf, 1);
    EXPECT_EQ(EntryColor(buf.Get(0)), ColorWheel()[2]);
    player.Load({});
    player.Pass(buf, 2);
    EXPECT_EQ(buf.Get(0), 0u);
}

TEST(ZoneBufferTest, OnlyWritesThatChangeAnEntryCount) {
    ZoneBuffer buf;
    Init(buf, 3);
    const uint32_t start = buf.Changes();
    buf.Set(1, 0);
    buf.Set(7, 5);  // past the end
    EXPECT_EQ(buf.Changes(), start);
    EXPECT_TRUE(buf.Set(1, 5));
    EXPECT_FALSE(buf.Set(1, 5));
    EXPECT_EQ(buf.Changes(), start + 1);
}

}  // namespace
