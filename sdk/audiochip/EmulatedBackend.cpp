// The emulated chip: endpoints and values held in the library's store, no sound at all. It serves
// the emulated headset of --demo and the tests of the program's binding. Environment knobs, read
// at ConfLibInit:
//   DRAVIK_AUDIOCHIP_EMULATED_ENDPOINTS  the endpoint list, "flow:type[:state],…" with flow
//                                        playback or capture (default
//                                        "playback:4,playback:1,capture:2")
//   DRAVIK_AUDIOCHIP_EMULATED_FEATURES   the capture endpoint's "GetSupportFeature" text
//   DRAVIK_AUDIOCHIP_EMULATED_REFUSE     property names whose sets are refused
//   DRAVIK_AUDIOCHIP_EMULATED_INIT       "fail": ConfLibInit fails
#include <algorithm>

#include "Backend.h"

namespace dravik::osconf {
namespace {

class EmulatedBackend : public Backend {
  public:
    int Init() override {
        if (Env("DRAVIK_AUDIOCHIP_EMULATED_INIT") == "fail")
            return 1;
        store_.Open(StoreFileFor("emulated"));
        refused_ = SplitList(Env("DRAVIK_AUDIOCHIP_EMULATED_REFUSE"), ',');
        features_ = Env("DRAVIK_AUDIOCHIP_EMULATED_FEATURES");
        if (features_.empty())
            features_ = std::to_string(kFeatureVoiceChanger | 0x1) + ",0,0,0,1,0,1";
        std::string list = Env("DRAVIK_AUDIOCHIP_EMULATED_ENDPOINTS");
        if (list.empty())
            list = "playback:4,playback:1,capture:2";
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
                                   const std::string& name, int32_t) override {
        if (name == "GetSupportFeature")
            return ep.flow == Flow::Capture ? features_ : std::string("1,0,0,0,1,0,1");
        if (name == "GetMaxVol" || name == "GetAAMaxVol")
            return NumberText(0.0, ValueForm::Float);
        if (name == "GetMinVol" || name == "GetAAMinVol")
            return NumberText(-60.0, ValueForm::Float);
        if (name == "GetVolStep" || name == "GetAAVolStep")
            return NumberText(0.5, ValueForm::Float);
        if (name == "VolumeControl" || name == "AAVolumeControl") {
            const std::string scalar =
                name == "VolumeControl" ? "VolumeScalarControl" : "AAVolumeScalarControl";
            return NumberText(ScalarToDb(Number(ep, scalar).value_or(0)), ValueForm::Float);
        }
        auto v = Number(ep, name);
        if (!v)
            return std::nullopt;
        return NumberText(*v, info.getForm);
    }

    bool Set(const EndpointDesc& ep, const PropertyInfo&, const std::string& name,
             const SetValue& value, int32_t) override {
        if (std::find(refused_.begin(), refused_.end(), name) != refused_.end())
            return false;
        if (name == "VolumeControl" || name == "AAVolumeControl") {
            const std::string scalar =
                name == "VolumeControl" ? "VolumeScalarControl" : "AAVolumeScalarControl";
            store_.Put(ep.key, scalar, NumberText(DbToScalar(value.AsDouble()), ValueForm::Float));
            return true;
        }
        double v = value.AsDouble();
        if (name == "VolumeScalarControl" || name == "AAVolumeScalarControl")
            v = std::clamp(v, 0.0, 1.0);
        store_.Put(ep.key, name, NumberText(v, value.form));
        return true;
    }

  private:
    // A stored value, else the chip's power-on value for the values a chip has of itself.
    std::optional<double> Number(const EndpointDesc& ep, const std::string& name) const {
        if (auto v = store_.GetNumber(ep.key, name))
            return v;
        if (name == "VolumeScalarControl")
            return 0.8;
        if (name == "AAVolumeScalarControl")
            return 0.5;
        if (name == "AAMuteControl")
            return 1;
        if (name == "MuteControl" || name == "Enable_MAGICVOICE" || name == "Enable_MICECHO")
            return 0;
        return std::nullopt;
    }

    ValueStore store_;
    std::vector<EndpointDesc> endpoints_;
    std::vector<std::string> refused_;
    std::string features_;
};

}  // namespace

std::unique_ptr<Backend> MakeEmulatedBackend() {
    return std::make_unique<EmulatedBackend>();
}

}  // namespace dravik::osconf
