#pragma once
// The headset's audio through the chip library: the start-up sequence (load, init, endpoint
// choice, features, missing values created, state read into the audio mirror) and the
// operations the headset's equaliser, microphone and voice-changer editors make. The headset page
// owns one and wires it to its controls and profile; nothing here touches a page.
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audiochip/AudioChipLibrary.h"

namespace dravik::audiochip {

// The audio part of the headset's mirror (its SystemSetStages keys in the profile).
struct AudioMirror {
    bool micInEnabled = true;          // "MicInSelect": microphone on = not muted
    int micInValue = 0;                // "MicInValue" 0..100
    bool monitorEnabled = false;       // "MicMoniterSelect"
    int monitorValue = 0;              // "MicMoniterValue" 0..100
    bool voiceChangerEnabled = false;  // "MagicEnable"
    int voice = 1;                     // "MagicType" 1..4
};

enum class StartResult {
    LibraryNotFound,  // no audio function is available; the page still opens
    InitFailed,       // "ConfLibInit called failed!" was shown; no further call is made
    NoPlayback,       // the library lists no playback endpoint
    Started,
};

// Message texts (shown in the program's message box by the page).
inline constexpr const char* kInitFailedMessage = "ConfLibInit called failed!";
inline constexpr const char* kFeatureFailedMessage = "UpdateAPOAvailable failed!";

// Endpoint type priority of the playback side, and the capture side's type.
inline constexpr std::array<uint32_t, 4> kPlaybackTypePriority = {1, 12, 7, 4};
inline constexpr uint32_t kCaptureType = 2;

class HeadsetAudio {
  public:
    using MessageHandler = std::function<void(const std::string& text)>;

    explicit HeadsetAudio(MessageHandler onMessage = {});

    StartResult Start(AudioMirror& mirror,
                      const std::filesystem::path& library = AudioChipLibrary::DefaultPath());

    const Endpoint& Playback() const { return playback_; }
    const Endpoint& Capture() const { return capture_; }
    // Feature value 1 of the capture endpoint has bit 0x20000.
    bool VoiceChangerSupported() const;
    AudioChipLibrary& Library() { return lib_; }

    // The editors' operations. Each returns whether the library took the value; on success the
    // mirror is updated (the caller then rewrites SystemSetStages and saves the profile), on
    // failure the mirror is left as it was.
    // Microphone level v (0..100): "VolumeScalarControl" = v / 100, channel −1; then
    // "VolumeControl" is read back.
    bool SetMicInLevel(AudioMirror& mirror, int value);
    // Microphone on/off: "MuteControl" = !enabled.
    bool SetMicInEnabled(AudioMirror& mirror, bool enabled);
    // Monitor level: "AAVolumeScalarControl" = v / 100, channel 0; "AAVolumeControl" read back.
    bool SetMonitorLevel(AudioMirror& mirror, int value);
    bool SetMonitorEnabled(AudioMirror& mirror, bool enabled);
    // "Enable_MAGICVOICE"; switching on also sets "Enable_MICECHO" = 0 (switching off leaves it).
    bool SetVoiceChanger(AudioMirror& mirror, bool on);
    // Voice 1..4: "MagicVoice_Selection" = voice − 1; 0 or out of range does nothing (false).
    bool SetVoice(AudioMirror& mirror, int voice);
    // Equaliser: "Enable_EQ_GFX" = 1 then "EQ_Slider1".."EQ_Slider10" (a preset or a custom
    // equaliser); one band (1..10); the enable alone.
    bool ApplyEqualiser(const std::array<int, 10>& bands);
    bool SetEqBand(int band, int value);
    bool SetEqEnabled(bool on);

  private:
    void ChooseEndpoints();
    void ReadFeatures(Endpoint& ep);
    void CreateMissingValues();
    void ReadState(AudioMirror& mirror);
    // Reads the property; writes the default only when the read fails.
    void Create(const Endpoint& ep, const char16_t* name, int32_t value,
                std::optional<int32_t> channel = std::nullopt);

    MessageHandler onMessage_;
    AudioChipLibrary lib_;
    Endpoint playback_, capture_;
};

// What the library reads at ConfLibInit, set once at start before any thread runs (it changes
// the environment; a value the user set is kept): the headsets' USB identities
// (DRAVIK_AUDIOCHIP_USB_IDS, "vvvv:pppp,…") by which it finds their sound cards, and with
// emulated = true (--demo) the emulated back end (DRAVIK_AUDIOCHIP_BACKEND=emulated).
struct UsbIdentity {
    uint16_t vendorId = 0, productId = 0;
};
void PrepareChipEnvironment(const std::vector<UsbIdentity>& headsets, bool emulated);

// Level 0..100 from a scalar 0..1: rounded, not truncated (0.29 × 100 is 28.999…).
int LevelFromScalar(double scalar);

}  // namespace dravik::audiochip
