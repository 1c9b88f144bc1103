/*
 * Describes every property name the library accepts and converts between the raw buffers of the
 * entry points and typed values. A table, built once, gives each name the flows it may be used on,
 * two value forms and what its second buffer carries; FindProperty narrows a UTF-16 name and looks
 * it up there, and PropertyAllowedOn checks the flow. The Decode functions read integers, floats,
 * channels and surround records from caller buffers, EncodeText and NumberText write results back
 * as text, and NarrowText, ParseNumberText and ParseFeatureText read such text.
 */
#include "PropertyCodec.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace dravik::osconf {
namespace {

// Bit masks of the flows a property may be used on; kBoth allows playback and capture.
constexpr unsigned kP = 1, kC = 2, kBoth = 3;
using VF = ValueForm;
using SF = SecondForm;

std::vector<PropertyInfo> MakeTable() {
    std::vector<PropertyInfo> t = {
        {"GetMaxVol", kC, VF::Float, VF::None, SF::None},
        {"GetMinVol", kC, VF::Float, VF::None, SF::None},
        {"GetVolStep", kC, VF::Float, VF::None, SF::None},
        {"VolumeControl", kC, VF::Float, VF::Int, SF::Channel},
        {"VolumeScalarControl", kC, VF::Float, VF::Float, SF::Channel},
        {"MuteControl", kC, VF::Int, VF::Int, SF::None},
        {"GetAAMaxVol", kC, VF::Float, VF::None, SF::None},
        {"GetAAMinVol", kC, VF::Float, VF::None, SF::None},
        {"GetAAVolStep", kC, VF::Float, VF::None, SF::None},
        {"AAVolumeControl", kC, VF::Float, VF::Int, SF::Channel},
        {"AAVolumeScalarControl", kC, VF::Float, VF::Float, SF::Channel},
        {"AAMuteControl", kC, VF::Int, VF::Int, SF::None},
        {"Enable_MAGICVOICE", kC, VF::Int, VF::Int, SF::None},
        {"MagicVoice_Selection", kC, VF::Int, VF::Int, SF::None},
        {"Enable_MICECHO", kC, VF::Int, VF::Int, SF::None},
        {"Enable_ENC_LFX", kC, VF::Int, VF::Int, SF::None},
        {"ENC_SELFCALIB", kC, VF::Int, VF::Int, SF::None},
        {"Enable_EQ_GFX", kP, VF::Int, VF::Int, SF::None},
        {"Enable_RFX_GFX", kP, VF::Int, VF::Int, SF::None},
        {"RFX_ENVIRONMENT", kP, VF::Int, VF::Int, SF::None},
        {"RFX_ROOMSIZE", kP, VF::Int, VF::Int, SF::None},
        {"VirtualSurroundEffectControl", kP, VF::Int, VF::Int, SF::SurroundRecord},
        {"XearSurrHP_Room", kP, VF::Int, VF::Int, SF::None},
        {"XearSurrHP_Mode", kP, VF::Int, VF::Int, SF::None},
        {"GetSupportFeature", kBoth, VF::Text, VF::None, SF::None},
    };
    // The ten equaliser bands join the table as playback-only integer properties.
    static const char* const kBands[] = {"EQ_Slider1", "EQ_Slider2", "EQ_Slider3", "EQ_Slider4",
                                         "EQ_Slider5", "EQ_Slider6", "EQ_Slider7", "EQ_Slider8",
                                         "EQ_Slider9", "EQ_Slider10"};
    for (const char* b : kBands)
        t.push_back({b, kP, VF::Int, VF::Int, SF::None});
    return t;
}

}  // namespace

const std::vector<PropertyInfo>& AllProperties() {
    // Built once on first use and never changed afterwards, so pointers FindProperty returns into
    // it stay valid for the process.
    static const std::vector<PropertyInfo> table = MakeTable();
    return table;
}

const PropertyInfo* FindProperty(const char16_t* name) {
    if (!name)
        return nullptr;
    char narrow[kMaxNameChars + 1];
    std::size_t n = 0;
    for (;; ++n) {
        // At most kMaxNameChars units are read; a name needs its terminator within them, so the
        // longest accepted name has kMaxNameChars − 1 characters.
        if (n == kMaxNameChars)
            return nullptr;  // no terminator within the bound
        const char16_t c = name[n];
        if (c == 0)
            break;
        // Only printable ASCII other than space is accepted; any other unit rejects the name
        // rather than being narrowed.
        if (c < 0x21 || c > 0x7E)
            return nullptr;
        narrow[n] = char(c);
    }
    const std::string_view key(narrow, n);
    for (const auto& p : AllProperties())
        if (p.name == key)
            return &p;
    return nullptr;
}

bool PropertyAllowedOn(const PropertyInfo& info, Flow flow) {
    // "GetSupportFeature" (kBoth) passes on either flow, the EQ bands on playback only.
    return (info.flows & (flow == Flow::Playback ? kP : kC)) != 0;
}

// "EQ_Slider7" gives 7 and "EQ_Slider10" gives 10; "EQ_Slider0", "EQ_Slider01", "EQ_Slider11" and
// other names give 0.
int EqBandOf(std::string_view name) {
    constexpr std::string_view prefix = "EQ_Slider";
    if (name.substr(0, prefix.size()) != prefix)
        return 0;
    const auto digits = name.substr(prefix.size());
    if (digits == "10")
        return 10;
    if (digits.size() == 1 && digits[0] >= '1' && digits[0] <= '9')
        return digits[0] - '0';
    return 0;
}

std::optional<SetValue> DecodeSetValue(ValueForm form, const void* buffer) {
    if (!buffer)
        return std::nullopt;
    SetValue v;
    v.form = form;
    // Bytes are copied by memcpy, so the buffer needs no alignment; non-finite floats are refused,
    // and any form other than Int or Float yields nothing.
    if (form == ValueForm::Int) {
        std::memcpy(&v.i, buffer, sizeof v.i);
        return v;
    }
    if (form == ValueForm::Float) {
        std::memcpy(&v.f, buffer, sizeof v.f);
        if (!std::isfinite(v.f))
            return std::nullopt;
        return v;
    }
    return std::nullopt;
}

std::optional<int32_t> DecodeChannel(const void* buffer) {
    if (!buffer)
        return std::nullopt;
    int32_t c;
    std::memcpy(&c, buffer, sizeof c);
    // −1 is accepted; anything lower is refused.
    if (c < -1)
        return std::nullopt;
    return c;
}

std::optional<SurroundRecord> DecodeSurroundRecord(const void* buffer) {
    if (!buffer)
        return std::nullopt;
    SurroundRecord r;
    // The record is three 4-byte fields at offsets 0, 4 and 8; the third is read but not checked,
    // and a selector with no surround property is refused.
    std::memcpy(&r.selector, buffer, 4);
    std::memcpy(&r.channel, static_cast<const char*>(buffer) + 4, 4);
    std::memcpy(&r.reserved, static_cast<const char*>(buffer) + 8, 4);
    if (SurroundProperty(r.selector).empty() || r.channel < -1)
        return std::nullopt;
    return r;
}

std::string_view SurroundProperty(int32_t selector) {
    return selector == 4 ? std::string_view("XearSurrHP_Enable") : std::string_view();
}

void EncodeText(std::string_view text, void* buffer, std::size_t bufferBytes) {
    const std::size_t chars = bufferBytes / sizeof(char16_t);
    if (!buffer || chars == 0)
        return;
    auto* out = static_cast<char16_t*>(buffer);
    // One unit is kept for the terminator: with 8 bytes (4 units) "12.5" becomes "12.". Bytes are
    // widened as unsigned, so bytes 0x80–0xFF become units of the same value.
    const std::size_t n = std::min(text.size(), chars - 1);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>(text[i]);
    out[n] = 0;
}

std::string NumberText(double value, ValueForm form) {
    char buf[64];
    // Float gives six decimals (0.5 → "0.500000"); other forms round half away from zero (2.5 →
    // "3").
    if (form == ValueForm::Float)
        std::snprintf(buf, sizeof buf, "%.6f", value);
    else
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(std::llround(value)));
    return buf;
}

std::optional<std::string> NarrowText(const char16_t* buffer, std::size_t maxChars) {
    if (!buffer)
        return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < maxChars; ++i) {
        const char16_t c = buffer[i];
        if (c == 0)
            return out;
        // Units outside 1–0x7F become '?'; without a terminator within maxChars there is no
        // result.
        out.push_back(c > 0 && c < 0x80 ? char(c) : '?');
    }
    return std::nullopt;
}

std::optional<double> ParseNumberText(const char16_t* buffer, std::size_t maxChars) {
    auto text = NarrowText(buffer, maxChars);
    if (!text)
        return std::nullopt;
    std::size_t b = 0, e = text->size();
    while (b < e && ((*text)[b] == ' ' || (*text)[b] == '\t'))
        ++b;
    while (e > b && ((*text)[e - 1] == ' ' || (*text)[e - 1] == '\t'))
        --e;
    const std::string core = text->substr(b, e - b);
    if (core.empty())
        return std::nullopt;
    // Plain decimal only: digits, one sign, one point, an exponent; no hex, inf or nan words.
    for (char c : core)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
            return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(core.c_str(), &end);
    if (end != core.c_str() + core.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<std::array<int64_t, 3>> ParseFeatureText(std::string_view text) {
    std::vector<std::string_view> items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // Splitting keeps empty items, so "1,,2" has three; at least seven items are needed and
        // items 0, 4 and 6 are read ("131072,0,0,0,0,0,0" gives {131072, 0, 0}).
        items.push_back(
            text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (items.size() < 7)
        return std::nullopt;
    std::array<int64_t, 3> out{};
    const std::size_t pick[3] = {0, 4, 6};
    for (int k = 0; k < 3; ++k) {
        std::string_view item = items[pick[k]];
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        bool neg = false;
        if (!item.empty() && (item.front() == '-' || item.front() == '+')) {
            neg = item.front() == '-';
            item.remove_prefix(1);
        }
        // At most ten digits keep v inside int64 while accumulating; the accepted range spans both
        // signed and unsigned 32-bit values, −2147483648 to 4294967295.
        if (item.empty() || item.size() > 10)
            return std::nullopt;
        int64_t v = 0;
        for (char c : item) {
            if (c < '0' || c > '9')
                return std::nullopt;
            v = v * 10 + (c - '0');
        }
        v = neg ? -v : v;
        if (v < std::numeric_limits<int32_t>::min() || v > 0xFFFFFFFFLL)
            return std::nullopt;
        out[k] = v;
    }
    return out;
}

}  // namespace dravik::osconf
