// The emulated chip: endpoints and a store of values keyed by (endpoint, property, channel), no
// sound at all. It serves the emulated headset of --demo and the tests of the program's binding.
// A property never set fails its get, as on a chip that holds no value yet. The store lives as
// long as the process (the library stays loaded), so it survives the headset's unplug and replug
// and a new ConfLibInit; with DRAVIK_AUDIOCHIP_STATE naming a file it is kept there instead.
// Environment knobs, read at ConfLibInit:
//   DRAVIK_AUDIOCHIP_EMULATED_ENDPOINTS  the endpoint list, "flow:type[:state],…" with flow
//                                        playback or capture (default "playback:1,capture:2")
//   DRAVIK_AUDIOCHIP_EMULATED_FEATURES   the "GetSupportFeature" text (default
//                                        "131072,0,0,0,0,0,0": the voice changer is there)
//   DRAVIK_AUDIOCHIP_EMULATED_REFUSE     property names whose sets are refused
//   DRAVIK_AUDIOCHIP_EMULATED_INIT       "fail": ConfLibInit fails
#include <algorithm>
#include <cstdlib>

#include "Backend.h"

namespace dravik::osconf {
namespace {

ValueStore& ProcessStore() {
    static ValueStore store;
    return store;
}

class EmulatedBackend : public Backend {
  public:
    int Init() override {
        if (Env("DRAVIK_AUDIOCHIP_EMULATED_INIT") == "fail")
            return 1;
        if (const std::string file = Env("DRAVIK_AUDIOCHIP_STATE"); !file.empty())
            ProcessStore().Open(StoreFileFor("emulated"));
        refused_ = SplitList(Env("DRAVIK_AUDIOCHIP_EMULATED_REFUSE"), ',');
        features_ = Env("DRAVIK_AUDIOCHIP_EMULATED_FEATURES");
        if (features_.empty())
            features_ = std::to_string(kFeatureVoiceChanger) + ",0,0,0,0,0,0";
        std::string list = Env("DRAVIK_AUDIOCHIP_EMULATED_ENDPOINTS");
        if (list.empty())
            list = "playback:1,capture:2";
        int n = 0;
        for (const auto& item : SplitList(list, ',')) {
            auto parts = SplitList(item, ':');
            if (parts.size() < 2 || (parts[0] != "playback" && parts[0] != "capture"))
                continue;
            EndpointDesc ep;
            ep.flow = parts[0] == "playback" ? Flow::Playback : Flow::Capture;
            ep.type = static_cast<uint32_t>(std::strtoul(parts[1].c_str(), nullptr, 10));
            ep.state = parts.size() > 2 ? std::strtoul(parts[2].c_str(), nullptr, 10) : 1;
            ep.key = "emulated/" + parts[0] + "-" + parts[1] + "-" + std::to_string(n++);
            endpoints_.push_back(ep);
        }
        return 0;
    }

    void Shutdown() override {}

    std::vector<EndpointDesc> Enumerate() override { return endpoints_; }

    std::optional<std::string> Get(const EndpointDesc& ep, const PropertyInfo& info,
                                   const std::string& name, int32_t channel) override {
        if (name == "GetSupportFeature")
            return features_;
        if (auto range = VolumeRangeText(name))
            return range;
        auto v = ProcessStore().GetNumber(ep.key, StoreName(info, name, channel));
        if (!v)
            return std::nullopt;  // never set
        return NumberText(*v, info.getForm);
    }

    bool Set(const EndpointDesc& ep, const PropertyInfo& info, const std::string& name,
             const SetValue& value, int32_t channel) override {
        if (std::find(refused_.begin(), refused_.end(), name) != refused_.end())
            return false;
        double v = value.AsDouble();
        if (name == "VolumeScalarControl" || name == "AAVolumeScalarControl")
            v = std::clamp(v, 0.0, 1.0);
        ProcessStore().Put(ep.key, StoreName(info, name, channel), NumberText(v, value.form));
        return true;
    }

  private:
    // The store's key of a property: with its channel where the property has one.
    static std::string StoreName(const PropertyInfo& info, const std::string& name,
                                 int32_t channel) {
        if (info.second == SecondForm::None)
            return name;
        return name + "@" + std::to_string(channel);
    }

    std::vector<std::string> refused_;
    std::string features_;
    std::vector<EndpointDesc> endpoints_;
};

}  // namespace

std::unique_ptr<Backend> MakeEmulatedBackend() {
    return std::make_unique<EmulatedBackend>();
}

}  // namespace dravik::osconf
