/*
 * Checks and sends the recoil block. BuildCheckedShootBlock checks the slot count and each slot's
 * event count, builds the block and checks its length. SendShootBlock writes the block as Shoot
 * configuration data and maps the outcome to ShootSend.
 */
#include "recoil/ShootDownload.h"

#include "macros/MacroBlock.h"
#include "platform/Trace.h"
#include "protocol/CommandSequences.h"
#include "recoil/ShootPattern.h"

namespace dravik::recoil {

std::vector<uint8_t> BuildCheckedShootBlock(const std::vector<std::vector<MacroEvent>>& slots) {
    if (slots.size() != kShootSlotCount)
        return {};
    size_t events = 0;
    for (const auto& slot : slots) {
        // A slot must be empty or hold exactly kShootEventsPerSlot events; a partial pattern
        // refuses the whole block.
        if (!slot.empty() && slot.size() != kShootEventsPerSlot)
            return {};
        events += slot.size();
    }
    MacroBlock block = BuildShootBlock(slots);
    // The header, 6 bytes per slot and 4 per event: one full slot of N events and three empty
    // slots give the header plus 24 plus 4N.
    const size_t expected = kMacroBlockHeaderBytes + 6 * slots.size() + 4 * events;
    if (block.result != 0 || block.bytes.size() != expected) {
        platform::Trace("recoil block refused: %d, %zu bytes\n", block.result, block.bytes.size());
        return {};
    }
    return std::move(block.bytes);
}

ShootSend SendShootBlock(DeviceLink& link, const std::vector<uint8_t>& block) {
    // Empty or oversized blocks are refused before the link is touched.
    if (block.empty() || block.size() > kMacroBlockMaxBytes)
        return ShootSend::BadBlock;
    const ConfigurationWrite write = WriteConfiguration(
        link, ConfigurationData::Shoot, block.data(), static_cast<uint32_t>(block.size()));
    // A skipped write means the device was not reached.
    if (write.skipped)
        return ShootSend::Unreachable;
    if (write.result != kResultSuccess) {
        platform::Trace("recoil patterns not sent: %d\n", write.result);
        return ShootSend::Failed;
    }
    return ShootSend::Sent;
}

}  // namespace dravik::recoil
