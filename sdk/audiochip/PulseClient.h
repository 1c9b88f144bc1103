#pragma once
// One connection to the sound server (libpulse's threaded main loop and a context) with the
// synchronous requests the real back end makes: lists of sinks, sources, modules and streams,
// the defaults, module loads, volumes, mutes and moves. Each request waits for the server's
// answer, or for the connection's end. Not thread-safe: one caller at a time (the back end's
// lock). The handlers run on libpulse's thread: they must only note what happened.
#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dravik::osconf {

// One sink or source as the server lists it.
struct PaObject {
    uint32_t index = PA_INVALID_INDEX;
    std::string name;
    std::string vendor, product;  // device.vendor.id / device.product.id, lower-case hex
    std::string formFactor;
    bool monitor = false;
    bool unavailable = false;  // the active port is known to be unplugged
    pa_cvolume volume{};
    bool mute = false;
};

struct PaSinkInput {
    uint32_t index = 0, sink = 0, ownerModule = PA_INVALID_INDEX;
    pa_cvolume volume{};
};

struct PaModule {
    uint32_t index = 0;
    std::string name, argument;
};

struct PaDefaults {
    std::string sink, source;
};

class PulseClient {
  public:
    struct Handlers {
        std::function<void()> lost;     // the connection ended
        std::function<void()> changed;  // a sink or source came or went
    };

    PulseClient() = default;
    ~PulseClient();
    PulseClient(const PulseClient&) = delete;
    PulseClient& operator=(const PulseClient&) = delete;

    // Starts libpulse's thread; false when it cannot.
    bool Start(Handlers handlers);
    // (Re)connects to the server of the environment (PULSE_SERVER, the session's), never
    // spawning one; waits until ready or refused.
    bool Connect();
    void Disconnect();
    bool Ready() const { return ready_; }

    std::vector<PaObject> Sinks();
    std::vector<PaObject> Sources();
    std::vector<PaModule> Modules();
    std::vector<PaSinkInput> SinkInputs();
    PaDefaults Defaults();
    uint32_t SinkIndex(const std::string& name);  // PA_INVALID_INDEX when there is none

    // PA_INVALID_INDEX when the server refuses it.
    uint32_t LoadModule(const std::string& name, const std::string& args);
    bool UnloadModule(uint32_t index);
    bool SetSourceVolume(uint32_t source, const pa_cvolume& volume);
    bool SetSourceMute(uint32_t source, bool mute);
    bool SetSinkInputVolume(uint32_t input, const pa_cvolume& volume);
    bool MoveSinkInput(uint32_t input, uint32_t sink);
    bool SetDefaultSink(const std::string& name);
    bool SetDefaultSource(const std::string& name);

  private:
    class Lock;
    static void ContextState(pa_context* c, void* self);
    static void ServerEvent(pa_context*, pa_subscription_event_type_t type, uint32_t, void* self);
    static void OperationState(pa_operation*, void* self);
    void DropContext();
    bool Wait(pa_operation* op);
    template <class Request>
    bool RunSuccess(Request request);

    pa_threaded_mainloop* ml_ = nullptr;
    pa_context* ctx_ = nullptr;
    std::atomic<bool> ready_{false};
    Handlers handlers_;
};

}  // namespace dravik::osconf
