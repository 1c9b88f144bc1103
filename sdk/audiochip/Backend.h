#pragma once
// What lies behind the library's entry points: a list of endpoints and named properties on them.
// Two back ends: the desktop's sound server (PulseBackend, libpulse) and an in-process emulation
// (EmulatedBackend) for the emulated headset and for tests. Calls come in under the library's
// one lock, so a back end need not lock against the entry points.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PropertyCodec.h"

namespace dravik::osconf {

struct EndpointDesc {
    Flow flow = Flow::Playback;
    uint32_t type = 0;
    uint32_t state = 0;
    std::string key;  // stable identity of the endpoint in the value store
};

// The library's remembered values ("key/property" → text), kept in one file, written whole to a
// temporary file and renamed over the old one at every change.
class ValueStore {
  public:
    void Open(const std::string& file);
    std::optional<std::string> Get(const std::string& endpointKey, std::string_view name) const;
    std::optional<double> GetNumber(const std::string& endpointKey, std::string_view name) const;
    void Put(const std::string& endpointKey, std::string_view name, const std::string& value);
    const std::map<std::string, std::string>& All() const { return values_; }

  private:
    void Save() const;
    std::string file_;
    std::map<std::string, std::string> values_;
};

// The store's file: $DRAVIK_AUDIOCHIP_STATE ("-": none, values live for the run only), else
// $XDG_CONFIG_HOME/Dravik/audiochip-<backend>.state
// (~/.config when XDG_CONFIG_HOME is unset).
std::string StoreFileFor(const std::string& backend);

class Backend {
  public:
    virtual ~Backend() = default;
    virtual int Init() = 0;  // 0 on success
    virtual void Shutdown() = 0;
    virtual std::vector<EndpointDesc> Enumerate() = 0;
    // storeName: the property's name (for the surround record: the property it addresses).
    virtual std::optional<std::string> Get(const EndpointDesc& ep, const PropertyInfo& info,
                                           const std::string& storeName, int32_t channel) = 0;
    virtual bool Set(const EndpointDesc& ep, const PropertyInfo& info, const std::string& storeName,
                     const SetValue& value, int32_t channel) = 0;
};

std::unique_ptr<Backend> MakeEmulatedBackend();
std::unique_ptr<Backend> MakePulseBackend();

// Shared helpers.
std::string Env(const char* name);
std::vector<std::string> SplitList(const std::string& text, char sep);
// The volume range both back ends report: "GetMaxVol" 0 dB, "GetMinVol" −60 dB, "GetVolStep"
// 0.5 dB (the same for the monitor's "GetAA…"); nothing for other names.
std::optional<std::string> VolumeRangeText(const std::string& name);
// 20·log10(scalar), −60 dB at the bottom, and back.
double ScalarToDb(double scalar);
double DbToScalar(double db);

}  // namespace dravik::osconf
