/*
 * Converts a DPI stage's stored code to DPI and back for each sensor family, fixes slider ranges,
 * parses typed DPI and reads or writes the code bytes of a stage. Sensors 0x8925 and 0x3104 follow
 * fixed piecewise curves. 0x3325 is linear in step and base up to code 48, then adds 200 per code,
 * and any other sensor is linear.
 */
#include "devices/MouseDpiCoding.h"

#include <algorithm>
#include <cctype>

namespace dravik {

// Examples: on 0x8925, code 10 gives 550 and code 100 gives 5100. On 0x3104, code 52 gives 2900
// and large codes stop at 8000. On 0x3325 with step 50 and base 100, code 49 gives 2400 + 9800 +
// 100 - 9600 = 2700.
int CodeToDpi(const DpiCoding& c, int code) {
    switch (c.sensor) {
        case kSensor8925:
            return code < 100 ? 50 + 50 * code : 100 * code - 4900;
        case kSensor3104:
            if (code <= 0)
                return 200;
            if (code == 1)
                return 400;
            if (code <= 52)
                return 50 * code + 300;
            return std::min(100 * code - 2400, 8000);
        case kSensor3325:
            if (code <= 48)
                return c.step * code + c.base;
            return 48 * c.step + 200 * code + c.base - 9600;
        default:
            return c.step * code + c.base;
    }
}

// This mostly inverts CodeToDpi. On 0x8925, 5100 gives (2550 - 50) / 50 + 50 = 100. On 0x3104,
// 2900 gives -100 / 100 + 54 = 53.
int DpiToCode(const DpiCoding& c, int d, int oldCode) {
    switch (c.sensor) {
        case kSensor8925:
            return d > 5000 ? (d / 2 - 50) / 50 + 50 : (d - 50) / 50;
        case kSensor3104:
            if (d <= 350)
                return 0;
            if (d < 450)
                return 1;
            if (d <= 2600)
                return (d - 400) / 50 + 2;
            return (d - 3000) / 100 + 54;
        case kSensor3325:
            if (d > 5000)
                return (d - c.base - 5000) / 200 + 48;
            return c.step ? (d - c.base) / c.step : oldCode;
        default:
            return c.step ? (d - c.base) / c.step : oldCode;
    }
}

// With a codeLimit below 10, std::max keeps the range at {0, 0}.
std::optional<std::pair<int, int>> SliderRangeOf(const DpiCoding& c) {
    if (c.sensor == kSensor8925)
        return std::pair{0, 149};
    if (c.sensor == kSensor3104)
        return std::pair{0, std::max(0, static_cast<int>(c.codeLimit) - 10)};
    return std::nullopt;
}

// Reading stops at the first character that is not a digit, and signs are not read: "12a" gives 12
// and "-5" gives 0.
int ParseDpiText(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    int value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kDpiTextMax)
            return kDpiTextMax;  // stop before the number can grow past any width
    }
    return value;
}

int StageCode(const DpiStage& stage, uint16_t sensor) {
    // Only the low byte holds the code on 0x8925.
    return sensor == kSensor8925 ? (stage.dpiX & 0xFF) : stage.dpiX;
}

void StoreStageCode(DpiStage& stage, uint16_t sensor, int code) {
    // On 0x8925 the low byte is copied into both bytes, so code 0x12 is stored as 0x1212.
    if (sensor == kSensor8925) {
        const uint16_t b = static_cast<uint16_t>(code & 0xFF);
        stage.dpiX = static_cast<uint16_t>(b | b << 8);
    } else {
        stage.dpiX = static_cast<uint16_t>(code);
    }
}

}  // namespace dravik
