#pragma once
// How the mouse turns a DPI stage's stored code into DPI and back. Each sensor family has its
// own coding; the information block names the sensor and, for the linear codings, the step and
// base. Conversions never divide by zero and never overflow: a step of 0 keeps the old code.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "profiles/ProfileRecords.h"
#include "protocol/CommandSet.h"

namespace dravik {

inline constexpr uint16_t kSensor8925 = 0x8925;
inline constexpr uint16_t kSensor3104 = 0x3104;
inline constexpr uint16_t kSensor3325 = 0x3325;
inline constexpr int kDpiTextMax = 10000;
inline constexpr int kMouseStageCount = 7;

struct DpiCoding {
    uint16_t sensor = 0;
    uint8_t step = 0;
    uint16_t base = 0;
    uint16_t codeLimit = 0;  // sensor 0x3104: highest code + 10

    static DpiCoding From(const DeviceInfoBlock& info) {
        return {info.SensorId(), info.DpiStep(), info.DpiBase(), info.DpiCodeLimit()};
    }
};

int CodeToDpi(const DpiCoding& coding, int code);
// The code for dpi; oldCode when the coding cannot convert (a linear step of 0).
int DpiToCode(const DpiCoding& coding, int dpi, int oldCode);
// The slider range the sensor fixes; nullopt where the layout's own range holds.
std::optional<std::pair<int, int>> SliderRangeOf(const DpiCoding& coding);
// The decimal number at the start of text (empty text and anything without digits count as 0),
// clamped to 0..10000; a number too long for any integer type reads as 10000.
int ParseDpiText(const std::string& text);

// The code a stage shows: byte 2 for sensor 0x8925 (one-byte codes), else bytes 2-3.
int StageCode(const DpiStage& stage, uint16_t sensor);
// Stores code in the stage: 0x8925 both code bytes = the code's low byte; every other sensor the
// 16-bit code, little-endian, in bytes 2-3.
void StoreStageCode(DpiStage& stage, uint16_t sensor, int code);

}  // namespace dravik
