#include "app/OutsideMessages.h"

#include <strings.h>

#include "app/RegisteredMessageTable.h"
#include "platform/Folders.h"
#include "platform/RegisteredMessages.h"
#include "platform/Trace.h"
#include "ui/Window.h"

namespace dravik {

// Registered messages travel by name (ids are per process); plain message numbers never come in
// from outside: in this program they are window-system and internal messages, some of which carry
// pointers (menu commands, hook records).
const OutsideMessageRule kOutsideMessages[] = {
    // A second copy of the program wakes the first (wParam 0, lParam 1).
    {platform::kProductIdentity, 0, 1, 0, 1},
    // Light control: another program took it, an instance announces its state, a request to set
    // it (wParam 1, lParam on/off), the music lighting's data query.
    {kGuidMessageNames[0], 0, 1, 0, 1},
    {kGuidMessageNames[1], 0, 1, 0, 1},
    {kGuidMessageNames[2], 0, 1, 0, 1},
    {kGuidMessageNames[3], 0, 0xFFFF, 0, 0xFFFF},
    // Game events: wParam the event (0 start, 1 end, 2 kill), lParam the light mode to show.
    {kGameMessageNames[0], 0, 2, 0, 20},
    {kGameMessageNames[1], 0, 2, 0, 20},
    {kGameMessageNames[2], 0, 2, 0, 20},
    {kGameMessageNames[3], 0, 2, 0, 20},
};
const size_t kOutsideMessageCount = sizeof kOutsideMessages / sizeof kOutsideMessages[0];

namespace {

std::optional<OutsideMessage> Drop(const platform::InstancePacket& p, const char* why) {
    const std::string name = p.name.empty() ? std::to_string(p.id) : p.name;
    platform::Trace("instance message dropped: %s (%s, wParam %llu lParam %lld)", why, name.c_str(),
                    static_cast<unsigned long long>(p.wParam), static_cast<long long>(p.lParam));
    return std::nullopt;
}

}  // namespace

std::optional<OutsideMessage> AdmitOutsideMessage(const platform::InstancePacket& p) {
    if (p.kind != platform::InstancePacket::Kind::Message)
        return Drop(p, "a data packet");
    if (p.name.empty())
        return Drop(p, "a plain message number");
    for (const OutsideMessageRule& rule : kOutsideMessages) {
        if (::strcasecmp(rule.name, p.name.c_str()) != 0)
            continue;
        if (p.wParam < rule.wMin || p.wParam > rule.wMax || p.lParam < rule.lMin ||
            p.lParam > rule.lMax)
            return Drop(p, "a parameter out of range");
        // Listed names are registered at start-up, so this finds the id and registers nothing.
        const uint32_t id = platform::RegisterMessage(rule.name);
        if (!id)
            return Drop(p, "not registered");
        return OutsideMessage{id, p.wParam, p.lParam};
    }
    return Drop(p, "not a message that may come from outside");
}

void ForwardOutsideMessage(ui::HWND main, const platform::InstancePacket& p) {
    const std::string name = p.name.empty() ? std::to_string(p.id) : p.name;
    platform::Trace("instance message %s wParam %llu lParam %lld", name.c_str(),
                    static_cast<unsigned long long>(p.wParam), static_cast<long long>(p.lParam));
    if (auto m = AdmitOutsideMessage(p))
        ui::PostMessage(main, m->id, m->wParam, m->lParam);
}

}  // namespace dravik
