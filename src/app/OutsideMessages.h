#pragma once
// Messages that arrive from another process (the instance socket). Such a message never carries
// a pointer: only the fixed list below, whose parameters are plain values, may cross the process
// boundary, each parameter within its range. Everything else from outside is dropped and traced.
// The list is named in docs/decisions.md ("Messages from outside").
#include <cstdint>
#include <optional>
#include <string>

#include "platform/InstancePacket.h"
#include "ui/Messages.h"

namespace dravik {

struct OutsideMessageRule {
    const char* name;  // the registered name it travels by
    uint64_t wMin, wMax;
    int64_t lMin, lMax;
};

// The allow-list, in the order docs/decisions.md names it.
extern const OutsideMessageRule kOutsideMessages[];
extern const size_t kOutsideMessageCount;

struct OutsideMessage {
    uint32_t id = 0;  // this process's id of the message
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// The message to hand to the main window, or nothing (and a trace line "instance message
// dropped: ...") when the packet is not a listed message with its parameters in range.
std::optional<OutsideMessage> AdmitOutsideMessage(const platform::InstancePacket& packet);

// Admits the packet and posts what passes to the main window.
void ForwardOutsideMessage(ui::HWND main, const platform::InstancePacket& packet);

}  // namespace dravik
