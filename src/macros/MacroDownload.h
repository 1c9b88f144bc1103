#pragma once
// Sends the macros a page's keys use to the device as one macro block.
#include <cstdint>
#include <vector>

#include "macros/MacroBlock.h"

namespace dravik {

class DeviceLink;
class CMacroLibrary;

enum class MacroDevice { Mouse, Keyboard };

// The events of the used macros, in order, from the library's files in the device's form (an
// unreadable or missing file is a macro without events). damaged, when given, receives the
// library numbers of used macros whose file or some of whose events could not be read.
std::vector<std::vector<MacroEvent>> CollectMacroEvents(const CMacroLibrary& library,
                                                        const std::vector<int>& used,
                                                        std::vector<int>* damaged = nullptr);

// Download of the used macros:
//   0   nothing to send (no macros used, empty library), or sent and acknowledged, or the device
//       behind the receiver did not answer before anything was read;
//   -1  the device could not be reached, its information block could not be read, or a write
//       failed (the device keeps whatever it had);
//   k>0 the macros do not fit (see MacroBlock); nothing was sent.
// The whole block is built and checked before the first byte goes out.
// damaged: as for CollectMacroEvents, filled whenever the block was built.
int32_t DownloadMacros(DeviceLink& link, const CMacroLibrary& library, const std::vector<int>& used,
                       MacroDevice device, std::vector<int>* damaged = nullptr);

// Sends a built block: BeginSession, WriteMacroData from address 0, EndSession. 0 when every
// command succeeded, -1 otherwise.
int32_t SendMacroBlock(DeviceLink& link, const std::vector<uint8_t>& block);

}  // namespace dravik
