/*
 * Keeps, per device kind, a table of light-mode rows that says which editor control groups each
 * mode uses, and finds the row for a given mode. Each table is built once, on first use, into a
 * function-local static, so the pointers handed out stay valid for the whole run. The helpers each
 * set one part of a ModeRow and return it by value, so they can be nested. FindModeRow walks a
 * kind's rows in order and returns the first row whose inclusive ranges hold the mode, so the
 * earlier row wins when two rows list the same index.
 */
#include "lighting/ModeControlTable.h"

namespace dravik::lighting {
namespace {

// Short aliases, so that each row fits on one line; each is one ModeGroup bit, OR-ed into
// ModeRow::enabled.
constexpr uint16_t MC = kMultiColor, CO = kColor, PA = kPalette, BR = kBrightness, SP = kSpeed,
                   FX = kDirection;
// A range whose last is this value matches every mode from its first upward, as FindModeRow tests.
constexpr int kAbove = 255;

// Builds a row with all keyboard extras at their struct defaults; only modes, enabled and sameMode
// are set here.
ModeRow Row(std::vector<ModeRange> modes, uint16_t enabled, bool sameMode = false) {
    ModeRow r;
    r.modes = std::move(modes);
    r.enabled = enabled;
    r.sameMode = sameMode;
    return r;
}

// Takes the row by value and returns it, so it can wrap Row or sit inside CaOff.
ModeRow Texts(ModeRow r, const char* fxl, const char* fxr) {
    r.fxlText = fxl;
    r.fxrText = fxr;
    return r;
}

ModeRow CaOff(ModeRow r) {
    r.colorAreaDisabled = true;
    return r;
}

// The immediately invoked lambda builds the vector once; C++ makes that first initialisation of a
// function-local static thread-safe.
const std::vector<ModeRow>& KeyboardRows() {
    static const std::vector<ModeRow> rows = [] {
        std::vector<ModeRow> v;
        v.push_back(Row({{1, 2}}, kAllGroups));
        v.push_back(Texts(Row({{3, 3}, {24, 24}}, kAllGroups), "light_set_clockwise_text",
                          "light_set_anticlockwise_text"));
        v.push_back(CaOff(Row({{4, 4}}, BR | SP, true)));
        v.push_back(Row({{5, 5}, {23, 23}}, MC | CO | PA | BR | SP, true));
        v.push_back(Row({{6, 6}}, MC | CO | PA | BR, true));
        v.push_back(Row({{7, 10}, {13, 15}, {22, 22}, {25, 25}}, MC | CO | PA | BR | SP));
        v.push_back(CaOff(Row({{11, 11}, {26, 26}}, BR | SP)));
        v.push_back(Texts(Row({{12, 12}}, BR | SP | FX), "light_set_down_to_up_text",
                          "light_set_up_to_down_text"));
        v.push_back(Row({{16, 16}}, MC | CO | PA | BR));
        // Speed keeps its enable bit but is hidden, and the sub-mode selector shows in its place.
        ModeRow zzcc = CaOff(Row({{17, 17}}, BR | SP));
        zzcc.speedHidden = true;
        zzcc.subModeShown = true;
        v.push_back(zzcc);
        v.push_back(CaOff(Texts(Row({{18, 18}}, BR | FX), "light_set_outside_to_inside_text",
                                "light_set_inside_to_outside_text")));
        // No multi-colour bit: only the custom group, colour, palette and brightness stay enabled.
        ModeRow custom = Row({{20, 20}}, CO | PA | BR);
        custom.speedHidden = true;
        custom.customShown = true;
        v.push_back(custom);
        v.push_back(Texts(Row({{21, 21}}, kAllGroups), "light_set_up_to_down_text",
                          "light_set_down_to_up_text"));
        v.push_back(Row({{27, 27}}, BR | SP));
        // No group is enabled, yet the same-mode control may still show.
        v.push_back(Row({{28, 28}}, 0, true));
        ModeRow audio = Row({{29, 29}}, MC | CO | PA | BR | FX);
        audio.speedHidden = true;
        audio.audioShown = true;
        v.push_back(audio);
        v.push_back(CaOff(Row({{30, 30}}, BR)));
        // Catch-all row: modes 0, 19 and 31 upward disable every group; for example, mode 40
        // matches {31, kAbove}.
        v.push_back(Row({{0, 0}, {19, 19}, {31, kAbove}}, 0));
        return v;
    }();
    return rows;
}

const std::vector<ModeRow>& MouseRows() {
    // Same lookup rule as the keyboard; the last row catches 9 and everything from 11 up.
    static const std::vector<ModeRow> rows = {
        Row({{0, 0}}, CO | PA | BR, true), Row({{1, 1}, {6, 7}}, MC | CO | PA | BR | SP, true),
        Row({{2, 2}, {4, 4}}, kAllGroups), Row({{3, 3}}, BR | SP, true),
        Row({{5, 5}, {8, 8}}, BR | SP),    Row({{10, 10}}, 0, true),
        Row({{9, 9}, {11, kAbove}}, 0),
    };
    return rows;
}

const std::vector<ModeRow>& PadRows() {
    static const std::vector<ModeRow> rows = {
        Row({{0, 0}}, kAllGroups),
        Row({{1, 1}}, BR | SP, true),
        Row({{2, 2}, {4, 4}}, MC | CO | PA | BR | SP, true),
        Row({{3, 3}}, CO | PA | BR, true),
        Row({{8, 8}}, 0, true),
        Row({{5, 7}, {9, kAbove}}, 0),
    };
    return rows;
}

}  // namespace

// Kinds 3 and 7 share the pad table; every other kind has no table and gets nullptr.
const std::vector<ModeRow>* ModeRowsOfKind(int kind) {
    switch (kind) {
        case 1:
            return &KeyboardRows();
        case 2:
            return &MouseRows();
        case 3:
        case 7:
            return &PadRows();
        default:
            return nullptr;
    }
}

// Example: keyboard (kind 1), mode 8 matches the row holding {7, 10}, since 8 >= 7 and 8 <= 10.
// Mode -1 returns nullptr before any row is looked at, and a mode outside every range also gives
// nullptr.
const ModeRow* FindModeRow(int kind, int mode) {
    const std::vector<ModeRow>* rows = ModeRowsOfKind(kind);
    if (!rows || mode < 0)
        return nullptr;
    for (const ModeRow& r : *rows)
        for (const ModeRange& m : r.modes)
            if (mode >= m.first && (mode <= m.last || m.last == kAbove))
                return &r;
    return nullptr;
}

}  // namespace dravik::lighting
