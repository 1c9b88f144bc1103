/*
 * Drives the headset's audio through AudioChipLibrary. Start loads and initialises the library,
 * builds the device list, picks one playback and one capture endpoint, reads their feature values,
 * creates properties the chip lacks and copies the chip's microphone, monitor and voice-changer
 * state into the AudioMirror. The two chosen endpoints are the state every later call shares. The
 * editor operations pass them to the library and change the mirror only after a successful set.
 * PrepareChipEnvironment has to run before Start, since the library reads its variables at
 * ConfLibInit.
 */
#include "audiochip/HeadsetAudio.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "PropertyCodec.h"
#include "platform/Trace.h"

namespace dravik::audiochip {

namespace {
// The record passed with "VirtualSurroundEffectControl"; its second value, −1, is the all-channels
// value named for channels.
const std::array<int32_t, 3> kSurroundRecord = {4, -1, 0};
// Index i holds band i + 1, so band numbers must be checked against 1..10 before indexing.
const char16_t* const kBands[10] = {u"EQ_Slider1", u"EQ_Slider2", u"EQ_Slider3", u"EQ_Slider4",
                                    u"EQ_Slider5", u"EQ_Slider6", u"EQ_Slider7", u"EQ_Slider8",
                                    u"EQ_Slider9", u"EQ_Slider10"};
}  // namespace

// Each identity becomes four lowercase hex digits a side, e.g. vendor 0x1234, product 0xab →
// "1234:00ab", joined by commas; the 16-byte buffer holds these nine characters. An empty list
// sets an empty string, and overwrite flag 0 keeps a value already set.
void PrepareChipEnvironment(const std::vector<UsbIdentity>& headsets, bool emulated) {
    std::string ids;
    for (const auto& h : headsets) {
        char one[16];
        std::snprintf(one, sizeof one, "%04x:%04x", h.vendorId, h.productId);
        ids += (ids.empty() ? "" : ",") + std::string(one);
    }
    ::setenv("DRAVIK_AUDIOCHIP_USB_IDS", ids.c_str(), 0);
    if (emulated)
        ::setenv(OSCONF_BACKEND_ENV, "emulated", 0);
}

// lround before the clamp rounds half away from zero: 0.005 → 0.5 → 1, −0.2 → −20 → 0, 1.5 → 150 →
// 100, and NaN gives 0.
int LevelFromScalar(double scalar) {
    if (!std::isfinite(scalar))
        return 0;
    return static_cast<int>(std::clamp<long>(std::lround(scalar * 100.0), 0, 100));
}

HeadsetAudio::HeadsetAudio(MessageHandler onMessage) : onMessage_(std::move(onMessage)) {}

// An endpoint not found reads as unsupported even though its zeroed feature values would also give
// false.
bool HeadsetAudio::VoiceChangerSupported() const {
    return capture_.found && (capture_.feature[0] & osconf::kFeatureVoiceChanger) != 0;
}

// Both endpoints are reset first, so a repeated Start never keeps an earlier choice or earlier
// feature values. Each failure returns before any later step runs.
StartResult HeadsetAudio::Start(AudioMirror& mirror, const std::filesystem::path& library) {
    playback_ = {};
    capture_ = {};
    // 2. Load and bind; initialise.
    if (!lib_.Load(library))
        return StartResult::LibraryNotFound;
    if (const int r = lib_.Init(); r != 0) {
        platform::Trace("ConfLibInit failed (%d)", r);
        if (onMessage_)
            onMessage_(kInitFailedMessage);
        return StartResult::InitFailed;  // no audio call after a failed init
    }
    // 3. The device list; without playback endpoints, stop.
    lib_.CreateDeviceList();
    if (lib_.DeviceCount(Flow::Playback) == 0)
        return StartResult::NoPlayback;
    // 4. Endpoints and their features (capture first).
    ChooseEndpoints();
    ReadFeatures(capture_);
    ReadFeatures(playback_);
    // 5, 6.
    CreateMissingValues();
    ReadState(mirror);
    return StartResult::Started;
}

// The type priority is the outer loop: the first endpoint of the best-ranked type in state 1 wins.
// For example, endpoints of types 7 and 12, both in state 1, give type 12, because 12 precedes 7
// in {1, 12, 7, 4}. The capture side takes the first endpoint of type 2 whatever its state.
// Endpoints the library fails to return are skipped. The trace prints type 0 when nothing was
// found, since the record stays zeroed.
void HeadsetAudio::ChooseEndpoints() {
    const int playbackCount = lib_.DeviceCount(Flow::Playback);
    for (uint32_t type : kPlaybackTypePriority) {
        for (int i = 0; i < playbackCount && !playback_.found; ++i) {
            auto d = lib_.DeviceById(Flow::Playback, i);
            if (d && d->word[1] == type && d->word[3] == 1) {
                playback_.found = true;
                playback_.record = *d;
            }
        }
        if (playback_.found)
            break;
    }
    const int captureCount = lib_.DeviceCount(Flow::Capture);
    for (int i = 0; i < captureCount && !capture_.found; ++i) {
        auto d = lib_.DeviceById(Flow::Capture, i);
        if (d && d->word[1] == kCaptureType) {
            capture_.found = true;
            capture_.record = *d;
        }
    }
    platform::Trace("audio endpoints: playback %s (type %u), capture %s",
                    playback_.found ? "found" : "not found", playback_.Type(),
                    capture_.found ? "found" : "not found");
}

// A failure to read the text or to parse it shows the message and keeps the previous values, which
// after Start's reset are zeros.
void HeadsetAudio::ReadFeatures(Endpoint& ep) {
    if (!ep.found)
        return;
    auto text = lib_.GetSupportFeature(ep);
    auto values = text ? osconf::ParseFeatureText(*text) : std::nullopt;
    if (!values) {
        if (onMessage_)
            onMessage_(kFeatureFailedMessage);
        return;  // the values stay as they were
    }
    ep.feature = *values;
}

// Only an absent value is written; an existing one is never overwritten with the default.
void HeadsetAudio::Create(const Endpoint& ep, const char16_t* name, int32_t value,
                          std::optional<int32_t> channel) {
    if (!ep.found)
        return;
    if (!lib_.GetNumber(ep, name, channel))
        lib_.SetInt(ep, name, value, channel);
}

// Some capture properties are only read here, their results discarded, not created;
// "Enable_MAGICVOICE" is read only when the feature bit is set. Calls on an endpoint not found
// return without reaching the library, so the order of the calls is what the chip sees.
void HeadsetAudio::CreateMissingValues() {
    if (playback_.found &&
        !lib_.GetWithRecord(playback_, u"VirtualSurroundEffectControl", kSurroundRecord))
        lib_.SetWithRecord(playback_, u"VirtualSurroundEffectControl", 0, kSurroundRecord);
    Create(capture_, u"Enable_ENC_LFX", 0);
    Create(capture_, u"ENC_SELFCALIB", 0);
    Create(capture_, u"VolumeControl", 0, -1);
    Create(playback_, u"Enable_EQ_GFX", 0);
    for (const char16_t* band : kBands)
        Create(playback_, band, 0);
    Create(playback_, u"Enable_RFX_GFX", 0);
    Create(playback_, u"RFX_ENVIRONMENT", 0);
    Create(playback_, u"RFX_ROOMSIZE", 0);
    if (capture_.found) {
        lib_.GetNumber(capture_, u"MuteControl");
        lib_.GetNumber(capture_, u"VolumeScalarControl", -1);
    }
    Create(capture_, u"AAVolumeControl", 0, 0);
    if (capture_.found) {
        lib_.GetNumber(capture_, u"AAMuteControl");
        lib_.GetNumber(capture_, u"AAVolumeScalarControl", 0);
        if (VoiceChangerSupported())
            lib_.GetNumber(capture_, u"Enable_MAGICVOICE");
    }
    Create(capture_, u"MagicVoice_Selection", 0);
}

// Only the capture endpoint feeds the mirror. A failed read leaves its field as it was, so the
// mirror's defaults remain. A mute value of 0 means enabled. The monitor values are read only when
// "GetAAMaxVol" can be read.
void HeadsetAudio::ReadState(AudioMirror& mirror) {
    if (!capture_.found)
        return;
    // Read as the chip's start-up expects; their values are not used.
    lib_.GetNumber(capture_, u"GetMaxVol");
    lib_.GetNumber(capture_, u"GetMinVol");
    lib_.GetNumber(capture_, u"GetVolStep");
    if (auto mute = lib_.GetNumber(capture_, u"MuteControl"))
        mirror.micInEnabled = *mute == 0;
    if (auto v = lib_.GetNumber(capture_, u"VolumeScalarControl", -1))
        mirror.micInValue = LevelFromScalar(*v);
    if (lib_.GetNumber(capture_, u"GetAAMaxVol")) {
        lib_.GetNumber(capture_, u"GetAAMinVol");
        lib_.GetNumber(capture_, u"GetAAVolStep");
        if (auto mute = lib_.GetNumber(capture_, u"AAMuteControl"))
            mirror.monitorEnabled = *mute == 0;
        if (auto v = lib_.GetNumber(capture_, u"AAVolumeScalarControl", 0))
            mirror.monitorValue = LevelFromScalar(*v);
    }
    if (VoiceChangerSupported())
        if (auto on = lib_.GetNumber(capture_, u"Enable_MAGICVOICE"))
            mirror.voiceChangerEnabled = *on != 0;
    // Only the exact values 0..3 map to voices 1..4, e.g. 2 → voice 3; 4 or 2.5 leave voice
    // unchanged.
    if (auto sel = lib_.GetNumber(capture_, u"MagicVoice_Selection")) {
        const double s = *sel;
        if (s == 0 || s == 1 || s == 2 || s == 3)
            mirror.voice = static_cast<int>(s) + 1;
    }
}

// The clamp runs before the set, so 150 is sent as 1.0 and stored as 100, and 37 is sent as 0.37.
// The read-back result is discarded.
bool HeadsetAudio::SetMicInLevel(AudioMirror& mirror, int value) {
    value = std::clamp(value, 0, 100);
    if (!lib_.SetFloat(capture_, u"VolumeScalarControl", value / 100.0, -1))
        return false;
    lib_.GetNumber(capture_, u"VolumeControl", -1);
    mirror.micInValue = value;
    return true;
}

// enabled = true sends "MuteControl" = 0.
bool HeadsetAudio::SetMicInEnabled(AudioMirror& mirror, bool enabled) {
    if (!lib_.SetInt(capture_, u"MuteControl", enabled ? 0 : 1))
        return false;
    mirror.micInEnabled = enabled;
    return true;
}

bool HeadsetAudio::SetMonitorLevel(AudioMirror& mirror, int value) {
    value = std::clamp(value, 0, 100);
    if (!lib_.SetFloat(capture_, u"AAVolumeScalarControl", value / 100.0, 0))
        return false;
    lib_.GetNumber(capture_, u"AAVolumeControl", 0);
    mirror.monitorValue = value;
    return true;
}

bool HeadsetAudio::SetMonitorEnabled(AudioMirror& mirror, bool enabled) {
    if (!lib_.SetInt(capture_, u"AAMuteControl", enabled ? 0 : 1))
        return false;
    mirror.monitorEnabled = enabled;
    return true;
}

// The "Enable_MICECHO" result is ignored, so the mirror changes once the voice changer itself was
// set.
bool HeadsetAudio::SetVoiceChanger(AudioMirror& mirror, bool on) {
    if (!lib_.SetInt(capture_, u"Enable_MAGICVOICE", on ? 1 : 0))
        return false;
    if (on)
        lib_.SetInt(capture_, u"Enable_MICECHO", 0);
    mirror.voiceChangerEnabled = on;
    return true;
}

// The range is checked before any call, so 0 or 5 never reaches the library.
bool HeadsetAudio::SetVoice(AudioMirror& mirror, int voice) {
    if (voice < 1 || voice > 4)
        return false;
    if (!lib_.SetInt(capture_, u"MagicVoice_Selection", voice - 1))
        return false;
    mirror.voice = voice;
    return true;
}

// The call is evaluated before ok, so every band is still sent after an earlier failure; the
// result is false if any set failed. Band values are passed unchecked.
bool HeadsetAudio::ApplyEqualiser(const std::array<int, 10>& bands) {
    bool ok = lib_.SetInt(playback_, u"Enable_EQ_GFX", 1);
    for (int i = 0; i < 10; ++i)
        ok = lib_.SetInt(playback_, kBands[i], bands[i]) && ok;
    return ok;
}

// Only the band number is checked; the value goes to the library as given.
bool HeadsetAudio::SetEqBand(int band, int value) {
    if (band < 1 || band > 10)
        return false;
    return lib_.SetInt(playback_, kBands[band - 1], value);
}

bool HeadsetAudio::SetEqEnabled(bool on) {
    return lib_.SetInt(playback_, u"Enable_EQ_GFX", on ? 1 : 0);
}

}  // namespace dravik::audiochip
