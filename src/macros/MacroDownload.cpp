/*
 * Turns the library macros that a key plan uses into a device block and writes it over the link.
 * DownloadMacros checks the link and receiver and reads the device's information block for its
 * capacity. CollectMacroEvents then loads each used macro in device-number order, and the block is
 * built and checked before SendMacroBlock wraps the write in a begin/end session.
 */
#include "macros/MacroDownload.h"

#include "hid/DeviceLink.h"
#include "macros/MacroLibrary.h"
#include "platform/Trace.h"
#include "protocol/CommandSet.h"

namespace dravik {

std::vector<std::vector<MacroEvent>> CollectMacroEvents(const CMacroLibrary& library,
                                                        const std::vector<int>& used,
                                                        std::vector<int>* damaged) {
    std::vector<std::vector<MacroEvent>> out;
    out.reserve(used.size());
    for (int macro : used) {
        MacroDeviceRead read;
        // A negative number skips the load and leaves a default read. That read counts as damaged
        // and adds an empty macro, so every position still matches its device number.
        if (macro >= 0)
            read = library.LoadMacroForDevice(static_cast<size_t>(macro));
        if (damaged && (!read.readable || read.unreadableEvents > 0)) {
            platform::Trace("macro %d: %zu events could not be read\n", macro,
                            read.unreadableEvents);
            damaged->push_back(macro);
        }
        out.push_back(std::move(read.events));
    }
    return out;
}

int32_t SendMacroBlock(DeviceLink& link, const std::vector<uint8_t>& block) {
    if (!link.IsOpen() || block.empty())
        return -1;
    if (link.ReceiverMode() && !QueryReceiverLink(link))
        return -1;
    const int32_t begin = BeginSession(link);
    const int32_t written =
        begin == kResultSuccess
            ? WriteMacroData(link, block.data(), static_cast<uint32_t>(block.size()))
            : begin;
    // EndSession runs even when the session or the write failed, and a failure of any one of the
    // three commands reports -1.
    const int32_t end = EndSession(link);
    if (begin != kResultSuccess || written != kResultSuccess || end != kResultSuccess) {
        platform::Trace("macro download failed: %d %d %d\n", begin, written, end);
        return -1;
    }
    return 0;
}

int32_t DownloadMacros(DeviceLink& link, const CMacroLibrary& library, const std::vector<int>& used,
                       MacroDevice device, std::vector<int>* damaged) {
    if (!link.IsOpen())
        return used.empty() || library.Count() == 0 ? 0 : -1;
    if (link.ReceiverMode() && !QueryReceiverLink(link))
        return 0;
    DeviceInfoBlock info;
    const bool infoRead = ReadDeviceInfo(link, info) == kResultSuccess;
    // The information block is read before this check, so an empty plan returns 0 whatever the
    // read gave.
    if (library.Count() == 0 || used.empty())
        return 0;
    if (!infoRead)
        return -1;
    const MacroBlock block =
        BuildMacroBlock(CollectMacroEvents(library, used, damaged), info.MacroCapacity(),
                        device == MacroDevice::Mouse ? kMouseMacroEventLimit : 0);
    if (block.result != 0)
        return block.result;
    return SendMacroBlock(link, block.bytes);
}

}  // namespace dravik
