/*
 * Runs one frame of a shared light effect per call: it advances the device's EffectState and
 * writes packed entries into its ZoneBuffer. Breathing, spectrum, wave and ripple move their
 * position through Step, while the blink effects flip on a millisecond timer. In ripple and pair
 * groups a ring raises reactive levels to 255 and Decay fades them each pass, so within a frame
 * the ring turns first, then decay, then the colour is chosen.
 */
#include "effects/EffectSteps.h"

#include <algorithm>

namespace dravik::effects {
namespace {

Rgb ColorOf(const LightInfo& li) {
    return {li.red, li.green, li.blue};
}

uint8_t Scaled(uint8_t level, uint8_t factor) {
    // Scales a level by factor/256. Level 200 at factor 128 gives 100, and factor 255 gives 199,
    // never the full level.
    return static_cast<uint8_t>(level * factor >> 8);
}

// Flips the flash phase when its period has passed; true when it flipped.
bool FlashTimer(EffectState& st, uint8_t speed, uint32_t now) {
    // The unsigned difference stays correct when the millisecond clock wraps. The period is the
    // speed's step threshold times 200 ms.
    if (now - st.lastToggle < FlashPeriodMs(speed))
        return false;
    st.flashOn = !st.flashOn;
    st.lastToggle = now;
    return true;
}

}  // namespace

void Breathing(ZoneBuffer& buf, const LightInfo& li, EffectState& st) {
    st.position = Step(li.fx, 128, st.position, 1);
    // Each time the position returns to 0 the wheel index moves 16 places. Starting from 0 it runs
    // 0, 16 … 176 and comes back to 0, which gives 12 colours.
    if (st.position == 0) {
        st.colorIndex = static_cast<uint8_t>(st.colorIndex + 16);
        if (st.colorIndex >= 192)
            st.colorIndex = 0;
    }
    const Rgb c = li.multiColor ? ColorWheel()[st.colorIndex % 192] : ColorOf(li);
    buf.Fill(PackEntry(c, Scaled(BreathCurve()[st.position % 128], Level(li.light))));
}

void BreathingFourColours(ZoneBuffer& buf, const LightInfo& li, EffectState& st) {
    st.position = Step(li.fx, 128, st.position, 1);
    // The colour index may come from an effect with a larger range; past the four colours it
    // starts again at the first.
    if (st.colorIndex >= kFourColors.size())
        st.colorIndex = 0;
    if (st.position == 0 && ++st.colorIndex >= kFourColors.size())
        st.colorIndex = 0;
    buf.Fill(PackEntry(kFourColors[st.colorIndex],
                       Scaled(BreathCurve()[st.position % 128], Level(li.light))));
}

void Static(ZoneBuffer& buf, const LightInfo& li) {
    buf.Fill(PackEntry(ColorOf(li), Level(li.light)));
}

void Spectrum(ZoneBuffer& buf, const LightInfo& li, EffectState& st) {
    st.position = Step(li.fx, 192, st.position, 1);
    buf.Fill(PackEntry(ColorWheel()[st.position % 192], Level(li.light)));
}

void Blink(ZoneBuffer& buf, const LightInfo& li, EffectState& st, uint32_t now) {
    // The position moves 16 on every flip, dark ones included, so each lit phase shows the colour
    // two steps after the previous lit one.
    if (FlashTimer(st, li.speed, now)) {
        st.position = static_cast<uint8_t>(st.position + 16);
        if (st.position >= 192)
            st.position = 0;
    }
    if (!st.flashOn) {
        buf.Fill(0);
        return;
    }
    const Rgb c = li.multiColor ? ColorWheel()[st.position % 192] : ColorOf(li);
    buf.Fill(PackEntry(c, Level(li.light)));
}

void BlinkFourColours(ZoneBuffer& buf, const LightInfo& li, EffectState& st, uint32_t now) {
    if (st.position >= kFourColors.size())
        st.position = 0;
    if (FlashTimer(st, li.speed, now) && ++st.position >= kFourColors.size())
        st.position = 0;
    buf.Fill(st.flashOn ? PackEntry(kFourColors[st.position], Level(li.light)) : 0);
}

void Off(ZoneBuffer& buf) {
    buf.Fill(0);
}

void Wave(ZoneBuffer& buf, const LightInfo& li, EffectState& st) {
    const size_t n = std::min(buf.Size(), kMaxLeds);
    if (li.multiColor) {
        // LED i shows wheel entry (position + 1 + 16·i) mod 192. At position 10, LED 2 shows entry
        // 43.
        st.position = Step(li.fx, 192, st.position, 1);
        for (size_t i = 0; i < n; ++i)
            buf.Set(i, PackEntry(ColorWheel()[(st.position + 1 + 16 * i) % 192], Level(li.light)));
    } else {
        // A single colour follows the wave curve, and each LED is offset 10 curve places from its
        // neighbour.
        st.position = Step(li.fx, 96, st.position, 3);
        for (size_t i = 0; i < n; ++i)
            buf.Set(i, PackEntry(ColorOf(li), Scaled(Level(li.light),
                                                     WaveCurve()[(st.position + 10 * i) % 96])));
    }
}

namespace {

// The ring part shared by ripple and pair groups: every second pass the marked LEDs are hit
// and the ring turns one place.
void TurnRing(EffectState& st, size_t ringCount, bool up) {
    // After the first calls the counter alternates 1 and 2, so the hit and the rotation happen on
    // every second call, first on the third.
    if (st.frameCounter > 1) {
        st.frameCounter = 0;
        for (size_t i = 0; i < ringCount; ++i)
            if (st.ring[i])
                st.reactive[i] = 255;
        RotateRing(st, ringCount, up);
    }
    ++st.frameCounter;
}

// The colour of a ripple LED or pair group: with multi-colour the position advances by 12 and
// picks the wheel colour, unless the test LED is still lit: then the LED keeps what it shows.
Rgb RippleColor(const ZoneBuffer& buf, const LightInfo& li, EffectState& st, size_t keepFrom,
                size_t testLed) {
    if (!li.multiColor)
        return ColorOf(li);
    // The position moves 12 for each LED or group it colours, so neighbours in one frame are 12
    // wheel places apart.
    st.position = static_cast<uint8_t>((st.position + 12) % 192);
    // While the test LED's level is non-zero, the LED keeps the colour already in its buffer
    // entry.
    if (testLed < kReactiveLevels && st.reactive[testLed] != 0)
        return EntryColor(buf.Get(keepFrom));
    return ColorWheel()[st.position];
}

}  // namespace

void Ripple(ZoneBuffer& buf, const LightInfo& li, EffectState& st, int mode) {
    const size_t n = std::min(buf.Size(), kMaxLeds);
    st.position = Step(li.fx, 192, st.position, 1);
    // The 23-place ring turns up when fx is set. The test LED is then the first LED; otherwise it
    // is the last, or 0 for an empty buffer.
    TurnRing(st, kHitRingSize, li.fx != 0);
    const size_t testLed = li.fx ? 0 : (n ? n - 1 : 0);
    for (size_t i = 0; i < n; ++i) {
        // Decay runs before the colour is read, so a level the ring has just set to 255 drops one
        // step within the same frame.
        Decay(st, i, mode);
        const Rgb c = RippleColor(buf, li, st, i, testLed);
        buf.Set(i, PackEntry(c, Scaled(Level(li.light), st.reactive[i])));
    }
}

void PairGroups(ZoneBuffer& buf, const LightInfo& li, EffectState& st, const LedPair* pairs,
                size_t pairCount, int mode) {
    const size_t n = std::min(buf.Size(), kMaxLeds);
    st.position = Step(li.fx, 192, st.position, 1);
    // Pair groups turn an 8-place ring in the opposite sense to Ripple: up when fx is 0.
    TurnRing(st, 8, li.fx == 0);
    const size_t testLed = li.fx ? 0 : (n ? n - 1 : 0);
    for (size_t g = 0; g < pairCount && g < kReactiveLevels; ++g) {
        Decay(st, g, mode);
        const size_t first = static_cast<size_t>(std::max(pairs[g].first, 0));
        const Rgb c = RippleColor(buf, li, st, first, testLed);
        const uint32_t e = PackEntry(c, Scaled(Level(li.light), st.reactive[g]));
        for (int led : {pairs[g].first, pairs[g].second})
            if (led >= 0 && static_cast<size_t>(led) < n)
                buf.Set(static_cast<size_t>(led), e);
    }
}

void Decay(EffectState& st, size_t index, int mode) {
    if (index >= kReactiveLevels)
        return;
    const int v = st.reactive[index];
    if (v == 0)
        return;
    // Rows: 144-255, 128-143, 112-127, 96-111, 80-95, 64-79, 32-63, 17-31, 1-16.
    static constexpr int kLower[9] = {144, 128, 112, 96, 80, 64, 32, 17, 1};
    static constexpr int kMode0[9] = {40, 40, 30, 30, 30, 30, 15, 8, 1};
    static constexpr int kMode29[9] = {45, 40, 35, 30, 25, 20, 10, 5, 1};
    static constexpr int kOther[9] = {40, 40, 30, 30, 30, 30, 10, 8, 1};
    const int* step = mode == 0 ? kMode0 : mode == 29 ? kMode29 : kOther;
    int row = 0;
    // The row chosen is the first one whose lower bound is at or below v. Row 8 (bound 1) catches
    // the rest, because v is not 0. For example, in mode 0 a level of 150 drops by 40 to 110, and
    // 20 drops by 8 to 12. The max keeps the result from going below 0.
    while (row < 8 && v < kLower[row])
        ++row;
    st.reactive[index] = static_cast<uint8_t>(std::max(v - step[row], 0));
}

void RotateRing(EffectState& st, size_t count, bool up) {
    count = std::min(count, st.ring.size());
    if (count < 2)
        return;
    auto first = st.ring.begin();
    auto last = first + static_cast<std::ptrdiff_t>(count);
    if (up)
        std::rotate(first, last - 1, last);
    else
        std::rotate(first, first + 1, last);
}

}  // namespace dravik::effects
