#pragma once
// Names and value buffers of the audio chip library's properties, shared by the library
// (reading names and set buffers, writing get texts) and the program (writing set buffers,
// reading get texts). Texts are UTF-16 (char16_t). Everything here reads bounded memory only: a
// name is read up to kMaxNameChars, a text up to the buffer's size, whether or not a terminator
// comes first.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravik::osconf {

inline constexpr std::size_t kValueBufferBytes = 1024;
inline constexpr std::size_t kValueBufferChars = kValueBufferBytes / sizeof(char16_t);
inline constexpr std::size_t kMaxNameChars = 64;

enum class Flow : int { Playback = 0, Capture = 1 };
enum class ValueForm { None, Int, Float, Text };
enum class SecondForm { None, Channel, SurroundRecord };

struct PropertyInfo {
    std::string_view name;
    unsigned flows;     // bit 0 playback, bit 1 capture
    ValueForm getForm;  // None: not readable
    ValueForm setForm;  // None: not writable
    SecondForm second;
};

// The property named by the first kMaxNameChars units of name (exact, terminated
// within that bound); null for an unknown or unterminated name or one with a character outside
// printable ASCII.
const PropertyInfo* FindProperty(const char16_t* name);
bool PropertyAllowedOn(const PropertyInfo& info, Flow flow);
const std::vector<PropertyInfo>& AllProperties();

// "EQ_Slider1".."EQ_Slider10" → 1..10, else 0.
int EqBandOf(std::string_view name);

// A set buffer's value: the first 4 bytes as a 32-bit integer or float. A float that is not
// finite is refused.
struct SetValue {
    ValueForm form = ValueForm::Int;
    int32_t i = 0;
    float f = 0;
    double AsDouble() const { return form == ValueForm::Float ? double(f) : double(i); }
};
std::optional<SetValue> DecodeSetValue(ValueForm form, const void* buffer);
// The second buffer's channel (−1 all, 0.. a channel; anything below −1 refused).
std::optional<int32_t> DecodeChannel(const void* buffer);
// The surround record {selector, channel, reserved}: selector 4 names "XearSurrHP_Enable".
struct SurroundRecord {
    int32_t selector = 0, channel = 0, reserved = 0;
};
std::optional<SurroundRecord> DecodeSurroundRecord(const void* buffer);
// The property a surround record addresses ("XearSurrHP_Enable" for 4), empty when unknown.
std::string_view SurroundProperty(int32_t selector);

// Writes text as a terminated UTF-16 string into a buffer of bufferBytes (cut to fit).
void EncodeText(std::string_view text, void* buffer, std::size_t bufferBytes);
// Text of a number as the library writes it: integers plain, floats with six decimals.
std::string NumberText(double value, ValueForm form);

// Reads a UTF-16 decimal text (an integer or a floating-point number, spaces around allowed) from
// the first maxChars characters of buffer; nothing when there is no terminator within them, when
// anything but the number is there, or when the number is not finite.
std::optional<double> ParseNumberText(const char16_t* buffer, std::size_t maxChars);
// Narrow copy of a terminated UTF-16 text of at most maxChars characters (non-ASCII becomes '?');
// nothing without a terminator.
std::optional<std::string> NarrowText(const char16_t* buffer, std::size_t maxChars);

// "GetSupportFeature": items split at ","; with at least 7 items, items 0, 4 and 6 as decimal
// integers (each must be one, within 32 bits), else nothing.
std::optional<std::array<int64_t, 3>> ParseFeatureText(std::string_view text);

// The voice-changer feature bit of feature value 1 of the capture endpoint.
inline constexpr int64_t kFeatureVoiceChanger = 0x20000;

}  // namespace dravik::osconf
