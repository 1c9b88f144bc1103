// The real chip's stand-in on Linux: the headset's sink and source on the desktop's sound server
// (PulseAudio, or PipeWire through its PulseAudio protocol), spoken to with libpulse.
//
// Endpoints are the sinks and sources whose "device.vendor.id"/"device.product.id" properties
// (set from udev for USB cards by PulseAudio's and PipeWire's ALSA monitors; test sinks carry
// them in their properties) name a headset of DRAVIK_AUDIOCHIP_USB_IDS ("vvvv:pppp,…", set by
// the program from its device table). Monitor sources and our own sinks are never endpoints.
//
// What each property does:
//   microphone volume and mute     the source's own volume and mute
//   microphone monitor (AA…)       a module-loopback from the headset's source to its sink, at the
//                                  stored monitor volume; muted = not loaded
//   equaliser (Enable_EQ_GFX, EQ…) a module-ladspa-sink with swh-plugins' "mbeq" in front of the
//                                  headset's sink; the headset's streams move to it and it is the
//                                  default sink while it is on (the previous default comes back)
//   voice changer (…MAGICVOICE…)   the source → module-loopback → module-ladspa-sink with
//                                  rubberband's pitch shifter → a null sink whose monitor is
//                                  offered, through module-remap-source, as "dravik_voice_mic"
//                                  (the default source while it runs, when the headset's was)
//   the others (noise cancelling,  remembered only; there is no effect behind them
//   reverb, surround, echo)
// Every value set is remembered in the library's store. What we load into the server is unloaded
// at ConfLibUnInit and when the headset goes away; a keeper thread follows the server's sink and
// source events and reconnects when the server goes away, and then everything remembered is
// applied again. Modules an earlier run left behind (after a crash) are unloaded at start.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "Backend.h"
#include "PulseClient.h"

namespace dravik::osconf {
namespace {

constexpr const char* kEqPlugin = "mbeq_1197";
constexpr const char* kVoicePlugin = "ladspa-rubberband";
constexpr const char* kOurPrefix = "dravik_";
// Semitones of the four voices (MagicVoice_Selection 0..3).
constexpr int kVoiceSemitones[4] = {5, -5, 9, -9};
// How long the equaliser's bands must rest before the running filter is made anew.
constexpr std::chrono::milliseconds kEqSettle{25};

std::string Lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool PluginInstalled(const std::string& plugin) {
    std::string path = Env("LADSPA_PATH");
    if (path.empty())
        path = "/usr/lib/ladspa:/usr/local/lib/ladspa:/usr/lib/x86_64-linux-gnu/ladspa";
    for (const auto& dir : SplitList(path, ':')) {
        struct stat st {};
        if (::stat((dir + "/" + plugin + ".so").c_str(), &st) == 0)
            return true;
    }
    return false;
}

class PulseBackend : public Backend {
  public:
    ~PulseBackend() override { Shutdown(); }

    int Init() override {
        for (const auto& id : SplitList(Env("DRAVIK_AUDIOCHIP_USB_IDS"), ','))
            ids_.insert(Lower(id));
        store_.Open(StoreFileFor("pulse"));
        if (!pa_.Start({[this] { Note(lost_); }, [this] { Note(resync_); }}))
            return 1;
        std::lock_guard lock(mu_);
        if (!Connect())
            return 1;
        RefreshEndpoints();
        UnloadOurModules();
        ApplyEffects();
        keeper_ = std::thread([this] { Keep(); });
        return 0;
    }

    void Shutdown() override {
        {
            std::lock_guard lock(keeperMu_);
            stopping_ = true;
        }
        keeperCv_.notify_all();
        if (keeper_.joinable())
            keeper_.join();
        std::lock_guard lock(mu_);
        if (pa_.Ready())
            TearDownAll();
        pa_.Disconnect();
    }

    std::vector<EndpointDesc> Enumerate() override {
        std::lock_guard lock(mu_);
        if (pa_.Ready())
            RefreshEndpoints();
        std::vector<EndpointDesc> out;
        for (const auto& e : endpoints_)
            out.push_back(e.desc);
        return out;
    }

    std::optional<std::string> Get(const EndpointDesc& ep, const PropertyInfo& info,
                                   const std::string& name, int32_t channel) override {
        std::lock_guard lock(mu_);
        if (name == "GetSupportFeature") {
            int64_t f1 = 0;
            if (ep.flow == Flow::Capture)
                f1 = (PluginInstalled(kVoicePlugin) ? kFeatureVoiceChanger : 0) | 0x4;
            else
                f1 = PluginInstalled(kEqPlugin) ? 0x1 : 0;
            return std::to_string(f1) + ",0,0,0,1,0,0";
        }
        if (auto range = VolumeRangeText(name))
            return range;
        if (name == "VolumeScalarControl" || name == "VolumeControl" || name == "MuteControl") {
            const PaObject* src = Live(ep);
            if (!src)
                return std::nullopt;
            if (name == "MuteControl")
                return NumberText(src->mute ? 1 : 0, ValueForm::Int);
            const double scalar = ScalarOf(src->volume, channel);
            if (name == "VolumeControl")
                return NumberText(ScalarToDb(scalar), ValueForm::Float);
            return NumberText(scalar, ValueForm::Float);
        }
        if (name == "AAVolumeControl")
            return NumberText(ScalarToDb(Stored(ep, "AAVolumeScalarControl").value_or(0)),
                              ValueForm::Float);
        auto v = Stored(ep, name);
        if (!v)
            return std::nullopt;
        return NumberText(*v, info.getForm);
    }

    bool Set(const EndpointDesc& ep, const PropertyInfo&, const std::string& name,
             const SetValue& value, int32_t channel) override {
        std::lock_guard lock(mu_);
        if (!pa_.Ready())
            return false;
        const EndpointEntry* entry = Find(ep.key);
        if (!entry)
            return false;
        if (name == "VolumeScalarControl" || name == "VolumeControl") {
            const double scalar = name == "VolumeControl" ? DbToScalar(value.AsDouble())
                                                          : std::clamp(value.AsDouble(), 0.0, 1.0);
            if (!SetSourceVolume(*entry, scalar, channel))
                return false;
            store_.Put(ep.key, "VolumeScalarControl", NumberText(scalar, ValueForm::Float));
            return true;
        }
        if (name == "MuteControl") {
            const bool mute = value.AsDouble() != 0;
            if (!SetSourceMute(*entry, mute))
                return false;
            store_.Put(ep.key, name, NumberText(mute ? 1 : 0, ValueForm::Int));
            return true;
        }
        std::string key = name;
        double v = value.AsDouble();
        if (name == "AAVolumeControl") {
            key = "AAVolumeScalarControl";
            v = DbToScalar(v);
        } else if (name == "AAVolumeScalarControl") {
            v = std::clamp(v, 0.0, 1.0);
        } else if (name == "MagicVoice_Selection" && (v < 0 || v > 3)) {
            return false;
        } else if (name == "Enable_MAGICVOICE" && v != 0 && !PluginInstalled(kVoicePlugin)) {
            return false;
        }
        const auto old = store_.Get(ep.key, key);
        store_.Put(ep.key, key,
                   NumberText(v, key == "AAVolumeScalarControl" ? ValueForm::Float : value.form));
        if (EqBandOf(key) != 0 && modules_.eq != PA_INVALID_INDEX) {
            // The running filter is made anew once the bands have settled (a preset sets ten in
            // a row): the keeper does it shortly after the last one.
            {
                std::lock_guard klock(keeperMu_);
                eqDue_ = std::chrono::steady_clock::now() + kEqSettle;
            }
            keeperCv_.notify_all();
            return true;
        }
        auto apply = [&]() -> bool {
            if (key == "Enable_EQ_GFX" || EqBandOf(key) != 0)
                return ApplyEq();
            if (key == "AAMuteControl" || key == "AAVolumeScalarControl")
                return ApplyMonitor();
            if (key == "Enable_MAGICVOICE" || key == "MagicVoice_Selection")
                return ApplyVoice();
            return true;  // remembered only
        };
        if (apply())
            return true;
        // The effect could not be made: the value is refused and the old one restored.
        store_.Put(ep.key, key, old.value_or(std::string()));
        apply();
        return false;
    }

  private:
    struct EndpointEntry {
        EndpointDesc desc;
        PaObject object;
    };

    // Called on libpulse's thread: only notes what happened for the keeper.
    void Note(bool& flag) {
        {
            std::lock_guard lock(keeperMu_);
            flag = true;
        }
        keeperCv_.notify_all();
    }

    bool Connect() {  // mu_ held
        modules_ = {};
        return pa_.Connect();
    }

    // The keeper: when the server goes away, reconnect (every 100 ms) and apply everything
    // remembered again; when a sink or source comes or goes, bring our modules in line (the
    // headset gone: ours unloaded; back: applied again).
    void Keep() {
        std::unique_lock klock(keeperMu_);
        for (;;) {
            auto woken = [this] {
                return stopping_ || lost_ || resync_ ||
                       (eqDue_ && std::chrono::steady_clock::now() >= *eqDue_);
            };
            if (eqDue_)
                keeperCv_.wait_until(klock, *eqDue_, woken);
            else  // until there is work, or a time at which there will be
                keeperCv_.wait(klock, [&] { return woken() || eqDue_; });
            if (stopping_)
                return;
            if (!woken())
                continue;
            if (!lost_) {
                resync_ = false;
                eqDue_.reset();
                klock.unlock();
                {
                    std::lock_guard lock(mu_);
                    if (pa_.Ready()) {
                        RefreshEndpoints();
                        ApplyEffects();
                    }
                }
                klock.lock();
                continue;
            }
            klock.unlock();
            bool back = false;
            {
                std::lock_guard lock(mu_);
                if (Connect()) {
                    RefreshEndpoints();
                    UnloadOurModules();
                    ReapplyLevels();
                    ApplyEffects();
                    back = true;
                }
            }
            klock.lock();
            if (back)
                lost_ = false;
            else
                keeperCv_.wait_for(klock, std::chrono::milliseconds(100),
                                   [this] { return stopping_; });
        }
    }

    bool Matches(const PaObject& o) const {
        return !o.monitor && o.name.rfind(kOurPrefix, 0) != 0 && !o.vendor.empty() &&
               ids_.count(o.vendor + ":" + o.product) != 0;
    }

    void RefreshEndpoints() {  // mu_ held
        endpoints_.clear();
        if (!pa_.Ready())
            return;
        for (const auto& o : pa_.Sinks()) {
            if (!Matches(o))
                continue;
            EndpointEntry e;
            e.object = o;
            e.desc.flow = Flow::Playback;
            const std::string n = Lower(o.name);
            e.desc.type = n.find("iec958") != n.npos || n.find("hdmi") != n.npos ? 7
                          : o.formFactor == "speaker"                            ? 4
                                                                                 : 1;
            e.desc.state = o.unavailable ? 0 : 1;
            e.desc.key =
                "pulse/" + o.vendor + ":" + o.product + "/playback/" + std::to_string(e.desc.type);
            endpoints_.push_back(e);
        }
        for (const auto& o : pa_.Sources()) {
            if (!Matches(o))
                continue;
            EndpointEntry e;
            e.object = o;
            e.desc.flow = Flow::Capture;
            e.desc.type = 2;
            e.desc.state = o.unavailable ? 0 : 1;
            e.desc.key = "pulse/" + o.vendor + ":" + o.product + "/capture/2";
            endpoints_.push_back(e);
        }
    }

    const EndpointEntry* Find(const std::string& key) const {
        for (const auto& e : endpoints_)
            if (e.desc.key == key)
                return &e;
        return nullptr;
    }
    // The endpoint's first active entry of a flow (the effects' playback and capture side).
    const EndpointEntry* First(Flow flow, uint32_t type) const {
        for (const auto& e : endpoints_)
            if (e.desc.flow == flow && e.desc.type == type)
                return &e;
        return nullptr;
    }

    // The live sink or source behind an endpoint, freshly read.
    const PaObject* Live(const EndpointDesc& ep) {
        if (!pa_.Ready())
            return nullptr;
        RefreshEndpoints();
        const EndpointEntry* e = Find(ep.key);
        return e ? &e->object : nullptr;
    }

    static double ScalarOf(const pa_cvolume& v, int32_t channel) {
        pa_volume_t raw =
            channel >= 0 && channel < v.channels ? v.values[channel] : pa_cvolume_avg(&v);
        return double(raw) / double(PA_VOLUME_NORM);
    }

    bool SetSourceVolume(const EndpointEntry& e, double scalar, int32_t channel) {
        pa_cvolume v = e.object.volume;
        if (v.channels == 0)
            pa_cvolume_init(&v), v.channels = 2;
        const auto raw = static_cast<pa_volume_t>(std::lround(scalar * PA_VOLUME_NORM));
        if (channel >= 0 && channel < v.channels)
            v.values[channel] = raw;
        else
            pa_cvolume_set(&v, v.channels, raw);
        return pa_.SetSourceVolume(e.object.index, v);
    }

    bool SetSourceMute(const EndpointEntry& e, bool mute) {
        return pa_.SetSourceMute(e.object.index, mute);
    }

    // After the server came back: the remembered microphone level and mute.
    void ReapplyLevels() {
        for (const auto& e : endpoints_) {
            if (e.desc.flow != Flow::Capture)
                continue;
            if (auto v = store_.GetNumber(e.desc.key, "VolumeScalarControl"))
                SetSourceVolume(e, *v, -1);
            if (auto m = store_.GetNumber(e.desc.key, "MuteControl"))
                SetSourceMute(e, *m != 0);
        }
    }

    // ---- modules ------------------------------------------------------------------------
    uint32_t LoadModule(const std::string& name, const std::string& args) {
        return pa_.LoadModule(name, args);
    }

    void UnloadModule(uint32_t& index) {
        if (index == PA_INVALID_INDEX)
            return;
        pa_.UnloadModule(index);
        index = PA_INVALID_INDEX;
    }

    // Everything of ours out of the server, the defaults given back.
    void TearDownAll() {
        const EndpointEntry* src = First(Flow::Capture, 2);
        TearDownVoice(src ? src->object.name : std::string());
        UnloadModule(modules_.monitor);
        if (modules_.eq != PA_INVALID_INDEX) {
            const EndpointEntry* sink = First(Flow::Playback, 1);
            if (sink)
                MoveStreams({SinkIndex(modules_.eqSink)}, sink->object.index);
            if (Defaults().sink == modules_.eqSink && !modules_.previousSink.empty())
                SetDefaultSink(modules_.previousSink);
            UnloadModule(modules_.eq);
        }
        UnloadOurModules();
    }

    // Modules an earlier run of ours left behind (their arguments carry our names).
    void UnloadOurModules() {
        if (!pa_.Ready())
            return;
        std::vector<PaModule> modules = pa_.Modules();
        // Loopbacks and remaps first, then the filter sinks, then the null sinks.
        std::stable_sort(modules.begin(), modules.end(), [](auto& a, auto& b) {
            auto rank = [](const PaModule& m) {
                return m.name == "module-null-sink" ? 2 : m.name == "module-ladspa-sink" ? 1 : 0;
            };
            return rank(a) < rank(b);
        });
        for (const auto& m : modules)
            if (m.argument.find(kOurPrefix) != std::string::npos)
                pa_.UnloadModule(m.index);
        modules_ = {};
    }

    PaDefaults Defaults() { return pa_.Defaults(); }
    uint32_t SinkIndex(const std::string& name) { return pa_.SinkIndex(name); }

    bool OwnedByUs(uint32_t module) const {
        return module != PA_INVALID_INDEX &&
               (module == modules_.eq || module == modules_.monitor ||
                module == modules_.voiceLoop || module == modules_.voiceFx ||
                module == modules_.voiceOut || module == modules_.voiceMic);
    }

    // Streams on any of `from` (not our own) go to sink `to`.
    void MoveStreams(const std::set<uint32_t>& from, uint32_t to) {
        if (to == PA_INVALID_INDEX)
            return;
        for (const auto& in : pa_.SinkInputs())
            if (from.count(in.sink) && !OwnedByUs(in.ownerModule))
                pa_.MoveSinkInput(in.index, to);
    }

    void SetDefaultSink(const std::string& name) { pa_.SetDefaultSink(name); }
    void SetDefaultSource(const std::string& name) { pa_.SetDefaultSource(name); }

    std::optional<double> Stored(const EndpointDesc& ep, const std::string& name) const {
        if (auto v = store_.GetNumber(ep.key, name))
            return v;
        if (name == "AAVolumeScalarControl")
            return 0.5;
        if (name == "AAMuteControl")
            return 1;
        if (name == "Enable_MAGICVOICE" || name == "Enable_MICECHO")
            return 0;
        return std::nullopt;
    }
    double StoredOr(const EndpointEntry* e, const std::string& name, double fallback) const {
        if (!e)
            return fallback;
        return Stored(e->desc, name).value_or(fallback);
    }

    // Brings the loaded modules in line with the remembered values; false when one that is
    // wanted cannot be loaded.
    bool ApplyEffects() {
        if (!pa_.Ready())
            return false;
        bool ok = ApplyEq();
        ok = ApplyMonitor() && ok;
        ok = ApplyVoice() && ok;
        return ok;
    }

    // mbeq's fifteen bands (50 Hz … 20 kHz) from our ten, an octave apart from 31.25 Hz: each
    // gain interpolated on a log-frequency scale between the two bands around it; beyond the
    // last band, the last band's gain.
    static std::string EqControls(const std::array<double, 10>& bands) {
        static const double kMbeq[15] = {50,   100,  156,  220,  311,  440,   622,  880,
                                         1250, 1750, 2500, 3500, 5000, 10000, 20000};
        std::string out;
        for (double f : kMbeq) {
            const double x = std::clamp(std::log2(f / 31.25), 0.0, 9.0);
            const int i = std::min(8, static_cast<int>(x));
            const double gain = bands[i] + (x - i) * (bands[i + 1] - bands[i]);
            if (!out.empty())
                out += ",";
            out += std::to_string(std::lround(std::clamp(gain, -70.0, 30.0)));
        }
        return out;
    }

    bool ApplyEq() {
        const EndpointEntry* sink = First(Flow::Playback, 1);
        const bool wanted = sink && StoredOr(sink, "Enable_EQ_GFX", 0) != 0;
        const auto defaults = Defaults();
        if (!wanted) {
            if (modules_.eq != PA_INVALID_INDEX) {
                if (sink)
                    MoveStreams({SinkIndex(modules_.eqSink)}, sink->object.index);
                if (defaults.sink == modules_.eqSink && !modules_.previousSink.empty())
                    SetDefaultSink(modules_.previousSink);
                UnloadModule(modules_.eq);
                modules_.eqControls.clear();
                modules_.eqSink.clear();
            }
            return true;
        }
        std::array<double, 10> bands{};
        for (int i = 0; i < 10; ++i)
            bands[i] = StoredOr(sink, "EQ_Slider" + std::to_string(i + 1), 0);
        const std::string controls = EqControls(bands);
        if (modules_.eq != PA_INVALID_INDEX && controls == modules_.eqControls)
            return true;
        // The new filter first, the streams moved over, then the old one unloaded: no gap.
        const std::string name = std::string(kOurPrefix) + "eq_" + std::to_string(++counter_);
        const uint32_t module =
            LoadModule("module-ladspa-sink",
                       "sink_name=" + name + " sink_master=" + sink->object.name +
                           " plugin=" + kEqPlugin + " label=mbeq control=" + controls +
                           " sink_properties=\"device.description='Headset equaliser'\"");
        if (module == PA_INVALID_INDEX)
            return false;
        std::set<uint32_t> from{sink->object.index};
        if (modules_.eq != PA_INVALID_INDEX)
            from.insert(SinkIndex(modules_.eqSink));
        const uint32_t oldModule = modules_.eq;
        const std::string oldSink = modules_.eqSink;
        modules_.eq = module;
        modules_.eqSink = name;
        modules_.eqControls = controls;
        MoveStreams(from, SinkIndex(name));
        if (oldSink.empty() || defaults.sink != oldSink)
            modules_.previousSink = defaults.sink;  // given back when the equaliser goes
        SetDefaultSink(name);
        uint32_t old = oldModule;
        UnloadModule(old);
        return true;
    }

    bool SetMonitorVolume(double scalar) {
        for (const auto& in : pa_.SinkInputs()) {
            if (in.ownerModule != modules_.monitor)
                continue;
            pa_cvolume v = in.volume;
            pa_cvolume_set(&v, v.channels ? v.channels : 2,
                           static_cast<pa_volume_t>(std::lround(scalar * PA_VOLUME_NORM)));
            return pa_.SetSinkInputVolume(in.index, v);
        }
        return false;
    }

    bool ApplyMonitor() {
        const EndpointEntry* src = First(Flow::Capture, 2);
        const EndpointEntry* sink = First(Flow::Playback, 1);
        const bool wanted = src && sink && StoredOr(src, "AAMuteControl", 1) == 0;
        if (!wanted) {
            UnloadModule(modules_.monitor);
            return true;
        }
        if (modules_.monitor == PA_INVALID_INDEX) {
            modules_.monitor = LoadModule(
                "module-loopback", "source=" + src->object.name + " sink=" + sink->object.name +
                                       " source_dont_move=true sink_dont_move=true latency_msec=40"
                                       " sink_input_properties=\"media.name='dravik_monitor'\"");
            if (modules_.monitor == PA_INVALID_INDEX)
                return false;
        }
        return SetMonitorVolume(StoredOr(src, "AAVolumeScalarControl", 0.5));
    }

    void TearDownVoice(const std::string& sourceName) {
        if (modules_.voiceMic != PA_INVALID_INDEX && Defaults().source == "dravik_voice_mic" &&
            !sourceName.empty())
            SetDefaultSource(sourceName);
        UnloadModule(modules_.voiceMic);
        UnloadModule(modules_.voiceLoop);
        UnloadModule(modules_.voiceFx);
        UnloadModule(modules_.voiceOut);
        modules_.voice = -1;
    }

    bool ApplyVoice() {
        const EndpointEntry* src = First(Flow::Capture, 2);
        const bool wanted = src && StoredOr(src, "Enable_MAGICVOICE", 0) != 0;
        const int voice =
            std::clamp(static_cast<int>(StoredOr(src, "MagicVoice_Selection", 0)), 0, 3);
        const std::string srcName = src ? src->object.name : std::string();
        if (!wanted) {
            TearDownVoice(srcName);
            return true;
        }
        if (modules_.voice == voice && modules_.voiceMic != PA_INVALID_INDEX)
            return true;
        const bool wasDefault =
            Defaults().source == srcName || Defaults().source == "dravik_voice_mic";
        TearDownVoice(srcName);
        modules_.voiceOut = LoadModule(
            "module-null-sink",
            "sink_name=dravik_voice_out sink_properties=\"device.description='Voice changer'\"");
        if (modules_.voiceOut != PA_INVALID_INDEX)
            modules_.voiceFx = LoadModule(
                "module-ladspa-sink",
                std::string("sink_name=dravik_voice_fx sink_master=dravik_voice_out plugin=") +
                    kVoicePlugin + " label=rubberband-pitchshifter-stereo control=0," +
                    std::to_string(kVoiceSemitones[voice]) + ",0,3,1,0");
        if (modules_.voiceFx != PA_INVALID_INDEX)
            modules_.voiceLoop = LoadModule(
                "module-loopback", "source=" + srcName +
                                       " sink=dravik_voice_fx source_dont_move=true "
                                       "sink_dont_move=true latency_msec=40"
                                       " sink_input_properties=\"media.name='dravik_voice'\"");
        if (modules_.voiceLoop != PA_INVALID_INDEX)
            modules_.voiceMic = LoadModule(
                "module-remap-source",
                "master=dravik_voice_out.monitor source_name=dravik_voice_mic "
                "source_properties=\"device.description='Headset microphone (voice changer)'\"");
        if (modules_.voiceMic == PA_INVALID_INDEX) {
            TearDownVoice(srcName);
            return false;
        }
        modules_.voice = voice;
        if (wasDefault)
            SetDefaultSource("dravik_voice_mic");
        return true;
    }

    std::mutex mu_;  // one caller of the client and of the state below at a time
    PulseClient pa_;
    std::set<std::string> ids_;
    std::vector<EndpointEntry> endpoints_;
    ValueStore store_;
    struct Modules {
        uint32_t eq = PA_INVALID_INDEX;
        std::string eqSink, eqControls, previousSink;
        uint32_t monitor = PA_INVALID_INDEX;
        uint32_t voiceOut = PA_INVALID_INDEX, voiceFx = PA_INVALID_INDEX,
                 voiceLoop = PA_INVALID_INDEX, voiceMic = PA_INVALID_INDEX;
        int voice = -1;
    } modules_;
    unsigned counter_ = 0;

    std::thread keeper_;
    std::mutex keeperMu_;
    std::condition_variable keeperCv_;
    bool stopping_ = false;
    bool lost_ = false;
    bool resync_ = false;
    std::optional<std::chrono::steady_clock::time_point> eqDue_;
};

}  // namespace

std::unique_ptr<Backend> MakePulseBackend() {
    return std::make_unique<PulseBackend>();
}

}  // namespace dravik::osconf
