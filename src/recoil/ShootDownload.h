#pragma once
// Sending the four recoil patterns to the mouse: one block in the macro block's layout with an
// entry per slot, written with WriteShootData in a session.
#include <cstdint>
#include <vector>

#include "macros/MacroEvent.h"

namespace dravik {
class DeviceLink;
}

namespace dravik::recoil {

enum class ShootSend {
    Sent,
    Unreachable,  // the link is closed or the device behind the receiver does not answer
    Failed,       // the information block or the data write failed
    BadBlock,     // the patterns do not make a block the mouse can take; nothing was sent
};

// The block for the four slots, checked: 16 header bytes, four offsets, then per slot a 4-byte
// header and its events; every slot holds a whole pattern or nothing. Empty when a check fails.
std::vector<uint8_t> BuildCheckedShootBlock(const std::vector<std::vector<MacroEvent>>& slots);

// ReadDeviceInfo, BeginSession, WriteShootData with the whole block, EndSession.
ShootSend SendShootBlock(DeviceLink& link, const std::vector<uint8_t>& block);

}  // namespace dravik::recoil
