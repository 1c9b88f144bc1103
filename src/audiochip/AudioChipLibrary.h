#pragma once
// The program's binding to the audio chip library: loads <program folder>/SDK/osConfLib.so by
// its absolute path, resolves the eleven entry points (one missing = the library is not found)
// and offers the calls the program makes, with their value buffers. Care taken here:
//  - "GetSupportFeature" reads into a dedicated, zeroed 2048-byte buffer whose last character is
//    forced to a terminator, so a text the library does not end cannot be read past the buffer;
//  - a text that is not a plain finite number reads as a failed get; a non-finite value is never
//    set;
//  - after a failed ConfLibInit no further call reaches the library (Usable() is false);
//  - a call on an endpoint that was not found never reaches the library.
// All calls are made on one thread (the UI thread).
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "osConfLib.h"

namespace dravik::audiochip {

enum class Flow : int { Playback = OSCONF_FLOW_PLAYBACK, Capture = OSCONF_FLOW_CAPTURE };

// One chosen endpoint: the record as the library filled it and the three feature values.
struct Endpoint {
    bool found = false;
    OsConfDevice record{};
    std::array<int64_t, 3> feature{};
    uint32_t Type() const { return record.word[1]; }
    uint32_t State() const { return record.word[3]; }
};

class AudioChipLibrary {
  public:
    AudioChipLibrary() = default;
    ~AudioChipLibrary();
    AudioChipLibrary(const AudioChipLibrary&) = delete;
    AudioChipLibrary& operator=(const AudioChipLibrary&) = delete;

    // <program folder>/SDK/osConfLib.so.
    static std::filesystem::path DefaultPath();

    // Loads the library and resolves all eleven names; false ("library not found") when the
    // file is missing, does not load, or lacks an entry point.
    bool Load(const std::filesystem::path& file = DefaultPath());
    bool Loaded() const { return handle_ != nullptr; }
    // "ConfLibInit"; its result (0 = success). Only after a success is the library Usable().
    int Init();
    bool Usable() const { return handle_ && initialised_; }

    bool CreateDeviceList();
    // Number of endpoints of a flow (0 when the call fails).
    int DeviceCount(Flow flow);
    std::optional<OsConfDevice> DeviceById(Flow flow, int index);

    // Property calls. channel: the second buffer's 32-bit channel (−1 all, 0 channel 0), or none.
    std::optional<double> GetNumber(const Endpoint& ep, const char16_t* name,
                                    std::optional<int32_t> channel = std::nullopt);
    bool SetInt(const Endpoint& ep, const char16_t* name, int32_t value,
                std::optional<int32_t> channel = std::nullopt);
    bool SetFloat(const Endpoint& ep, const char16_t* name, double value,
                  std::optional<int32_t> channel = std::nullopt);
    // A set with the surround record {selector, channel, reserved} as the second buffer.
    bool SetWithRecord(const Endpoint& ep, const char16_t* name, int32_t value,
                       const std::array<int32_t, 3>& record);
    std::optional<double> GetWithRecord(const Endpoint& ep, const char16_t* name,
                                        const std::array<int32_t, 3>& record);
    // "GetSupportFeature" as text (the dedicated 2048-byte buffer).
    std::optional<std::string> GetSupportFeature(const Endpoint& ep);

    // Calls made so far that reached "PropertyControl" (tests check the mends with it).
    int PropertyCalls() const { return propertyCalls_; }

  private:
    void Unload();
    void ClearBuffers();
    // A set with the 32-bit value (4 bytes at value) and the channel, if any.
    bool SetValue(const Endpoint& ep, const char16_t* name, const void* value,
                  std::optional<int32_t> channel);
    int Property(const Endpoint& ep, const char16_t* name, void* first, void* second, int set);

    void* handle_ = nullptr;
    bool initialised_ = false;
    int propertyCalls_ = 0;

    decltype(&::ConfLibInit) confLibInit_ = nullptr;
    decltype(&::CreateDeviceList) createDeviceList_ = nullptr;
    decltype(&::GetDeviceCount) getDeviceCount_ = nullptr;
    decltype(&::GetDeviceById) getDeviceById_ = nullptr;
    decltype(&::PropertyControl) propertyControl_ = nullptr;
    decltype(&::RegisterCallbackFunction) registerCallback_ = nullptr;
    decltype(&::ConfLibUnInit) confLibUnInit_ = nullptr;
    decltype(&::ShowAsioPanel) showAsioPanel_ = nullptr;
    decltype(&::PlayTestSound) playTestSound_ = nullptr;
    decltype(&::StopTestSound) stopTestSound_ = nullptr;
    decltype(&::CloseTestSound) closeTestSound_ = nullptr;

    // The five 1024-byte value buffers (the headset's) and the feature
    // buffer; aligned for the 32-bit values written into them.
    alignas(8) std::array<std::array<unsigned char, OSCONF_VALUE_BUFFER_BYTES>, 5> buffers_{};
    alignas(8) std::array<unsigned char, 2048> featureBuffer_{};
};

}  // namespace dravik::audiochip
