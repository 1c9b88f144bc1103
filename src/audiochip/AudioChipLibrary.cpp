/*
 * Binds the chip library at run time and funnels every property call through one guarded path.
 * Load opens the shared object and fills one function-pointer member per entry point, rejecting
 * the library if any name is missing. Init runs ConfLibInit, and only its success makes Usable()
 * true. Every property call passes through Property, which refuses an unusable library or an
 * endpoint not found and counts the calls that reach PropertyControl. The getters and setters
 * share the zeroed value buffers: the first carries the value or the returned text, the second the
 * channel or the surround record, so each call clears them first.
 */
#include "audiochip/AudioChipLibrary.h"

#include <dlfcn.h>

#include <cmath>
#include <cstring>

#include "PropertyCodec.h"
#include "platform/Folders.h"
#include "platform/Trace.h"

namespace dravik::audiochip {

// Built from the program folder, so the result is absolute whenever ProgramFolder returns an
// absolute path, which Load insists on.
std::filesystem::path AudioChipLibrary::DefaultPath() {
    return platform::ProgramFolder() / "SDK" / "osConfLib.so";
}

AudioChipLibrary::~AudioChipLibrary() {
    Unload();
}

// Does nothing when no library is loaded, so it may run before any Load or twice. ConfLibUnInit
// runs only after a successful Init, and initialised_ is reset before the close so Usable() turns
// false.
void AudioChipLibrary::Unload() {
    if (!handle_)
        return;
    if (initialised_ && confLibUnInit_)
        confLibUnInit_();
    initialised_ = false;
    ::dlclose(handle_);
    handle_ = nullptr;
}

// Unload runs first, so a second Load replaces the earlier library; on any failure handle_ stays
// null and Loaded() is false.
bool AudioChipLibrary::Load(const std::filesystem::path& file) {
    Unload();
    // dlopen resolves a relative path against the current directory and searches the loader's path
    // for a bare file name; only an absolute path is accepted.
    if (!file.is_absolute()) {
        platform::Trace("audio chip library: %s is not an absolute path", file.c_str());
        return false;
    }
    // Kept loaded for the whole run (RTLD_NODELETE): what the library holds, the emulated chip's
    // store among it, outlives a page that lets it go.
    void* h = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    // With RTLD_NOW an unresolved dependency makes dlopen itself fail. dlerror may return null,
    // hence the empty-string fallback in the trace.
    if (!h) {
        const char* why = ::dlerror();
        platform::Trace("audio chip library not found: %s (%s)", file.c_str(), why ? why : "");
        return false;
    }
    bool all = true;
    // Casts dlsym's result to the slot's own function-pointer type, deduced from the member
    // declared after osConfLib.h. It keeps going after a miss, so every missing name is traced,
    // not only the first.
    auto resolve = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(h, name));
        if (!slot) {
            platform::Trace("audio chip library: entry point %s missing", name);
            all = false;
        }
    };
    resolve(confLibInit_, "ConfLibInit");
    resolve(createDeviceList_, "CreateDeviceList");
    resolve(getDeviceCount_, "GetDeviceCount");
    resolve(getDeviceById_, "GetDeviceById");
    resolve(propertyControl_, "PropertyControl");
    resolve(registerCallback_, "RegisterCallbackFunction");
    resolve(confLibUnInit_, "ConfLibUnInit");
    resolve(showAsioPanel_, "ShowAsioPanel");
    resolve(playTestSound_, "PlayTestSound");
    resolve(stopTestSound_, "StopTestSound");
    resolve(closeTestSound_, "CloseTestSound");
    // handle_ is set only after all eleven names resolved; with RTLD_NODELETE this dlclose drops
    // the reference but the object stays mapped.
    if (!all) {
        ::dlclose(h);
        return false;
    }
    handle_ = h;
    return true;
}

// Returns -1 without a loaded library. initialised_ follows the latest result, so a failing second
// Init makes the library unusable again.
int AudioChipLibrary::Init() {
    if (!handle_)
        return -1;
    const int r = confLibInit_();
    initialised_ = r == 0;
    return r;
}

bool AudioChipLibrary::CreateDeviceList() {
    return Usable() && createDeviceList_() == 0;
}

// A nonzero return and a negative count both give 0, so callers can loop from 0 to count − 1
// without further checks.
int AudioChipLibrary::DeviceCount(Flow flow) {
    if (!Usable())
        return 0;
    int count = 0;
    if (getDeviceCount_(static_cast<int>(flow), &count) != 0 || count < 0)
        return 0;
    return count;
}

// The record starts zeroed and is returned by value only when the library reports 0.
std::optional<OsConfDevice> AudioChipLibrary::DeviceById(Flow flow, int index) {
    if (!Usable())
        return std::nullopt;
    OsConfDevice d{};
    if (getDeviceById_(static_cast<int>(flow), index, &d) != 0)
        return std::nullopt;
    return d;
}

void AudioChipLibrary::ClearBuffers() {
    for (auto& b : buffers_)
        b.fill(0);
}

// The library receives the address of a local pointer to each buffer, not the buffer itself, and a
// null second argument when there is no second buffer. Callers pass set = 0 for reads and 1 for
// writes.
int AudioChipLibrary::Property(const Endpoint& ep, const char16_t* name, void* first, void* second,
                               int set) {
    if (!Usable() || !ep.found)
        return -1;  // never a call on an endpoint that was not found
    // Counted before the call, so a call the library rejects still counts.
    ++propertyCalls_;
    void* firstPtr = first;
    void* secondPtr = second;
    return propertyControl_(ep.record, name, &firstPtr, second ? &secondPtr : nullptr, set);
}

// The channel goes into the first four bytes of the second buffer, e.g. −1 for all channels;
// without a channel the second argument is null. The library answers in UTF-16 text in the first
// buffer, which ParseNumberText turns into the number.
std::optional<double> AudioChipLibrary::GetNumber(const Endpoint& ep, const char16_t* name,
                                                  std::optional<int32_t> channel) {
    ClearBuffers();
    void* second = nullptr;
    if (channel) {
        std::memcpy(buffers_[1].data(), &*channel, sizeof(int32_t));
        second = buffers_[1].data();
    }
    if (Property(ep, name, buffers_[0].data(), second, 0) != 0)
        return std::nullopt;
    // The last character is forced to a terminator: the text is read within the buffer.
    auto* text = reinterpret_cast<char16_t*>(buffers_[0].data());
    text[osconf::kValueBufferChars - 1] = 0;
    return osconf::ParseNumberText(text, osconf::kValueBufferChars);
}

// Copies exactly four bytes from value, so callers must pass a 32-bit int or float; sets are
// binary while gets come back as text.
bool AudioChipLibrary::SetValue(const Endpoint& ep, const char16_t* name, const void* value,
                                std::optional<int32_t> channel) {
    ClearBuffers();
    std::memcpy(buffers_[0].data(), value, 4);
    void* second = nullptr;
    if (channel) {
        std::memcpy(buffers_[1].data(), &*channel, sizeof(int32_t));
        second = buffers_[1].data();
    }
    return Property(ep, name, buffers_[0].data(), second, 1) == 0;
}

bool AudioChipLibrary::SetInt(const Endpoint& ep, const char16_t* name, int32_t value,
                              std::optional<int32_t> channel) {
    return SetValue(ep, name, &value, channel);
}

bool AudioChipLibrary::SetFloat(const Endpoint& ep, const char16_t* name, double value,
                                std::optional<int32_t> channel) {
    // Both checks are needed: NaN fails the first, while 1e39 is finite as a double but becomes
    // infinite as a float and fails the second.
    const float f = static_cast<float>(value);
    if (!std::isfinite(value) || !std::isfinite(f))
        return false;  // never handed to the library
    return SetValue(ep, name, &f, channel);
}

// The record's three 32-bit values, 12 bytes, fill the start of the second buffer, and the value
// fills the first.
bool AudioChipLibrary::SetWithRecord(const Endpoint& ep, const char16_t* name, int32_t value,
                                     const std::array<int32_t, 3>& record) {
    ClearBuffers();
    std::memcpy(buffers_[0].data(), &value, sizeof value);
    std::memcpy(buffers_[1].data(), record.data(), sizeof record);
    return Property(ep, name, buffers_[0].data(), buffers_[1].data(), 1) == 0;
}

std::optional<double> AudioChipLibrary::GetWithRecord(const Endpoint& ep, const char16_t* name,
                                                      const std::array<int32_t, 3>& record) {
    ClearBuffers();
    std::memcpy(buffers_[1].data(), record.data(), sizeof record);
    if (Property(ep, name, buffers_[0].data(), buffers_[1].data(), 0) != 0)
        return std::nullopt;
    auto* text = reinterpret_cast<char16_t*>(buffers_[0].data());
    text[osconf::kValueBufferChars - 1] = 0;
    return osconf::ParseNumberText(text, osconf::kValueBufferChars);
}

// Uses only the 2048-byte feature buffer, so chars is 1024 and text[1023] becomes the terminator
// before NarrowText converts the text.
std::optional<std::string> AudioChipLibrary::GetSupportFeature(const Endpoint& ep) {
    featureBuffer_.fill(0);
    if (Property(ep, u"GetSupportFeature", featureBuffer_.data(), nullptr, 0) != 0)
        return std::nullopt;
    constexpr std::size_t chars = sizeof featureBuffer_ / sizeof(char16_t);
    auto* text = reinterpret_cast<char16_t*>(featureBuffer_.data());
    text[chars - 1] = 0;
    return osconf::NarrowText(text, chars);
}

}  // namespace dravik::audiochip
