// The eleven entry points of the audio chip library. One lock serialises them; the back end is
// chosen at ConfLibInit from DRAVIK_AUDIOCHIP_BACKEND ("pulse", the default, or "emulated").
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Backend.h"
#include "osConfLib.h"

using namespace dravik::osconf;

namespace {

// lists[0] holds playback endpoints and lists[1] capture ones; generation rises at each list
// rebuild and at ConfLibUnInit, so device records handed out earlier stop resolving.
struct Library {
    std::mutex mutex;
    std::unique_ptr<Backend> backend;
    std::vector<EndpointDesc> lists[2];
    uint32_t generation = 0;
    OsConfCallback callback = nullptr;
    void* callbackContext = nullptr;
};

Library& Lib() {
    static Library lib;
    return lib;
}

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kNotInitialised = 2;
constexpr int kBadArgument = 3;

int FlowIndex(int flow) {
    return flow == OSCONF_FLOW_PLAYBACK ? 0 : flow == OSCONF_FLOW_CAPTURE ? 1 : -1;
}

// The endpoint a record names, when it comes from the current list.
const EndpointDesc* Resolve(Library& lib, const OsConfDevice& d) {
    // A record from GetDeviceById packs the flow into the high 16 bits of word[0] and the list
    // index into the low 16 (capture, index 3: 0x00010003), the endpoint type into word[1] and the
    // generation into word[2]; a record from an older list, or whose type no longer matches,
    // yields null.
    const uint32_t flow = d.word[0] >> 16, index = d.word[0] & 0xFFFF;
    if (flow > 1 || d.word[2] != lib.generation || index >= lib.lists[flow].size())
        return nullptr;
    const EndpointDesc& ep = lib.lists[flow][index];
    return ep.type == d.word[1] ? &ep : nullptr;
}

}  // namespace

extern "C" {

int ConfLibInit(void) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    // A second call while a back end exists keeps it and succeeds.
    if (lib.backend)
        return kOk;
    const std::string choice = Env(OSCONF_BACKEND_ENV);
    std::unique_ptr<Backend> backend;
    if (choice == "emulated")
        backend = MakeEmulatedBackend();
    else if (choice.empty() || choice == "pulse")
        backend = MakePulseBackend();
    else
        return kBadArgument;
    // On a failed Init the back end is dropped and the library stays uninitialised, so a later
    // ConfLibInit tries again.
    if (!backend || backend->Init() != 0)
        return kFailed;
    lib.backend = std::move(backend);
    return kOk;
}

int ConfLibUnInit(void) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (lib.backend)
        lib.backend->Shutdown();
    lib.backend.reset();
    lib.lists[0].clear();
    lib.lists[1].clear();
    // Raising the generation here keeps earlier records refused even after a new init rebuilds a
    // list of the same shape.
    ++lib.generation;
    return kOk;
}

int CreateDeviceList(void) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (!lib.backend)
        return kNotInitialised;
    lib.lists[0].clear();
    lib.lists[1].clear();
    // Enumerate's order sets each endpoint's index; any flow other than Playback goes to the
    // capture list.
    for (auto& ep : lib.backend->Enumerate())
        lib.lists[ep.flow == Flow::Playback ? 0 : 1].push_back(ep);
    ++lib.generation;
    return kOk;
}

int GetDeviceCount(int flow, int* count) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    const int f = FlowIndex(flow);
    // count is zeroed only once the arguments are valid, and stays zero when no back end is
    // loaded.
    if (!count || f < 0)
        return kBadArgument;
    *count = 0;
    if (!lib.backend)
        return kNotInitialised;
    *count = static_cast<int>(lib.lists[f].size());
    return kOk;
}

int GetDeviceById(int flow, int index, OsConfDevice* device) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    const int f = FlowIndex(flow);
    if (!device || f < 0 || index < 0)
        return kBadArgument;
    // The record is cleared before the remaining checks, so a failure after this point leaves it
    // all zero.
    std::memset(device, 0, sizeof *device);
    if (!lib.backend)
        return kNotInitialised;
    if (static_cast<std::size_t>(index) >= lib.lists[f].size())
        return kBadArgument;
    const EndpointDesc& ep = lib.lists[f][index];
    device->word[0] = (uint32_t(f) << 16) | uint32_t(index);
    device->word[1] = ep.type;
    device->word[2] = lib.generation;
    device->word[3] = ep.state;
    return kOk;
}

int PropertyControl(OsConfDevice device, const char16_t* name, void** first, void** second,
                    int set) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    if (!lib.backend)
        return kNotInitialised;
    const EndpointDesc* ep = Resolve(lib, device);
    const PropertyInfo* info = FindProperty(name);
    if (!ep || !info || !first || !*first || !PropertyAllowedOn(*info, ep->flow))
        return kBadArgument;
    // A null second pointer and a pointer to null both mean no second buffer.
    const void* secondBuffer = second ? *second : nullptr;
    std::string storeName(info->name);
    int32_t channel = -1;
    // Without a channel buffer, channel stays −1; a surround-record property needs its record,
    // since a null buffer fails decoding, and is stored under the property its selector addresses
    // (selector 4: "XearSurrHP_Enable").
    if (info->second == SecondForm::Channel && secondBuffer) {
        auto c = DecodeChannel(secondBuffer);
        if (!c)
            return kBadArgument;
        channel = *c;
    } else if (info->second == SecondForm::SurroundRecord) {
        auto r = DecodeSurroundRecord(secondBuffer);
        if (!r)
            return kBadArgument;
        storeName = std::string(SurroundProperty(r->selector));
        channel = r->channel;
    }
    if (set) {
        // The buffer is read in the property's set form; a set form other than Int or Float fails
        // decoding and is refused here.
        auto value = DecodeSetValue(info->setForm, *first);
        if (!value)
            return kBadArgument;
        return lib.backend->Set(*ep, *info, storeName, *value, channel) ? kOk : kFailed;
    }
    if (info->getForm == ValueForm::None)
        return kBadArgument;
    auto text = lib.backend->Get(*ep, *info, storeName, channel);
    if (!text)
        return kFailed;
    // The text goes into *first as UTF-16, cut to fit OSCONF_VALUE_BUFFER_BYTES with its
    // terminator.
    EncodeText(*text, *first, OSCONF_VALUE_BUFFER_BYTES);
    return kOk;
}

int RegisterCallbackFunction(OsConfCallback callback, void* context) {
    Library& lib = Lib();
    std::lock_guard lock(lib.mutex);
    // A later call replaces the earlier callback and context.
    lib.callback = callback;
    lib.callbackContext = context;
    return kOk;
}

// Not used by the program: present so that the binding finds all eleven names.
int ShowAsioPanel(void) {
    return kFailed;
}
int PlayTestSound(OsConfDevice) {
    return kFailed;
}
int StopTestSound(OsConfDevice) {
    return kOk;
}
int CloseTestSound(OsConfDevice) {
    return kOk;
}

}  // extern "C"
