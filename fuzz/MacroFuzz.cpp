// Feeds arbitrary bytes as a macro file: reading the events must not crash; events that are
// accepted write back to the same events and encode into a block of exactly the computed size.
#include <cstddef>
#include <cstdint>
#include <string>

#include "macros/MacroBlock.h"
#include "macros/MacroEvent.h"
#include "platform/JsonFile.h"

using namespace dravik;

#define CHECK(cond)           \
    do {                      \
        if (!(cond))          \
            __builtin_trap(); \
    } while (0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Json::Value doc =
        platform::ParseJsonText(std::string(reinterpret_cast<const char*>(data), size));
    const auto events = MacroEventsFromDocument(doc);
    if (!events)
        return 0;
    Json::Value written(Json::objectValue);
    written["Events"] = Json::Value(Json::arrayValue);
    for (const MacroEvent& e : *events)
        written["Events"].append(MacroEventToJson(e));
    const auto again =
        MacroEventsFromDocument(platform::ParseJsonText(platform::FormatStyledJson(written)));
    CHECK(again && *again == *events);

    const MacroBlock block = BuildMacroBlock({*events, *events}, 65535, 0);
    const size_t total = 16 + 12 + 8 * events->size();
    if (total > 65535) {
        CHECK(block.result > 0 && block.bytes.empty());
        return 0;
    }
    CHECK(block.result == 0 && block.bytes.size() == total);
    CHECK(block.bytes[2] == (total & 0xFF) && block.bytes[3] == (total >> 8));
    return 0;
}
