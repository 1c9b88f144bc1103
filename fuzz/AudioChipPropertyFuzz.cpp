// The audio chip library's property calls with names, value buffers and device records from the
// input (through the entry points, on the emulated back end), and the program's readers of the
// texts the library returns: decimal numbers and the feature list.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "PropertyCodec.h"
#include "osConfLib.h"

using namespace dravik::osconf;

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

bool Initialised() {
    static const bool ok = [] {
        ::setenv(OSCONF_BACKEND_ENV, "emulated", 1);
        ::setenv("DRAVIK_AUDIOCHIP_STATE", "-", 1);  // the store in memory only
        return ConfLibInit() == 0 && CreateDeviceList() == 0;
    }();
    return ok;
}

// A terminator within the buffer's units.
bool Terminated(const char16_t* text, std::size_t units) {
    for (std::size_t i = 0; i < units; ++i)
        if (text[i] == 0)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Check(Initialised());
    FuzzedDataProvider in(data, size);
    const int flow = in.ConsumeBool() ? OSCONF_FLOW_CAPTURE : OSCONF_FLOW_PLAYBACK;
    const int set = in.ConsumeBool() ? 1 : 0;
    OsConfDevice device{};
    Check(GetDeviceById(flow, 0, &device) == 0);
    if (in.ConsumeBool())
        device.word[in.ConsumeIntegralInRange<int>(0, 3)] = in.ConsumeIntegral<uint32_t>();

    // The name: as given, or a full array with no terminator at all.
    std::array<char16_t, 80> name{};
    const std::string text = in.ConsumeRandomLengthString(80);
    const bool unterminated = in.ConsumeBool();
    for (std::size_t i = 0; i < name.size(); ++i)
        name[i] =
            i < text.size() ? static_cast<unsigned char>(text[i]) : (unterminated ? u'x' : u'\0');

    alignas(8) std::array<uint8_t, OSCONF_VALUE_BUFFER_BYTES> first{};
    const auto firstBytes = in.ConsumeBytes<uint8_t>(16);
    if (!firstBytes.empty())
        std::memcpy(first.data(), firstBytes.data(), firstBytes.size());
    alignas(8) std::array<uint8_t, 16> second{};
    const auto secondBytes = in.ConsumeBytes<uint8_t>(second.size());
    if (!secondBytes.empty())
        std::memcpy(second.data(), secondBytes.data(), secondBytes.size());
    void* firstPtr = first.data();
    void* secondPtr = in.ConsumeBool() ? second.data() : nullptr;
    void** secondArg = in.ConsumeBool() ? &secondPtr : nullptr;

    const int r = PropertyControl(device, name.data(), &firstPtr, secondArg, set);
    if (r == 0 && !set) {
        const auto* reply = reinterpret_cast<const char16_t*>(first.data());
        Check(Terminated(reply, kValueBufferChars));
        const PropertyInfo* info = FindProperty(name.data());
        Check(info != nullptr);
        if (info->getForm == ValueForm::Text)
            Check(NarrowText(reply, kValueBufferChars).has_value());
        else
            Check(ParseNumberText(reply, kValueBufferChars).has_value());
    }

    // The program's readers on what is left: a text of char16_t units with or without a
    // terminator, and a feature list.
    const auto rest = in.ConsumeRemainingBytes<uint8_t>();
    std::vector<char16_t> units(rest.size() / 2);
    if (!units.empty())
        std::memcpy(units.data(), rest.data(), units.size() * 2);
    if (auto v = ParseNumberText(units.data(), units.size()))
        Check(std::isfinite(*v));
    NarrowText(units.data(), units.size());
    const std::string feature(rest.begin(), rest.end());
    if (auto values = ParseFeatureText(feature))
        for (int64_t v : *values)
            Check(v >= INT32_MIN && v <= UINT32_MAX);
    return 0;
}
