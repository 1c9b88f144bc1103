/*
 * Wraps libpulse's threaded main loop so that callers on other threads can make blocking requests.
 * Each request takes the loop lock and sends an operation whose static callback fills a Reply on
 * the caller's stack and signals the loop. Wait then sleeps on the loop until the operation leaves
 * the running state. Start must come first, then Connect; until Connect sets ready_, every request
 * returns empty, PA_INVALID_INDEX or false. ContextState and ServerEvent run on libpulse's thread
 * and pass on only a lost connection and sinks or sources coming and going.
 */
#include "PulseClient.h"

#include <cctype>

namespace dravik::osconf {
namespace {

// Normalises an id property to four lower-case hex digits with no prefix: "0X1B" is lower-cased to
// "0x1b", stripped to "1b" and padded to "001b". A missing property gives an empty string, not
// "0000".
std::string HexId(const char* text) {
    if (!text)
        return std::string();
    std::string s = text;
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s.rfind("0x", 0) == 0)
        s = s.substr(2);
    while (s.size() < 4)
        s = "0" + s;
    return s;
}

// Serves both pa_sink_info and pa_source_info, whose fields used here have the same names; ids
// absent from the proplist come out empty.
template <class Info>
PaObject ObjectOf(const Info* i) {
    PaObject o;
    o.index = i->index;
    o.name = i->name ? i->name : "";
    o.vendor = HexId(pa_proplist_gets(i->proplist, "device.vendor.id"));
    o.product = HexId(pa_proplist_gets(i->proplist, "device.product.id"));
    if (const char* f = pa_proplist_gets(i->proplist, "device.form_factor"))
        o.formFactor = f;
    o.volume = i->volume;
    o.mute = i->mute != 0;
    // Only a port the server reports as unplugged counts; having no active port, or unknown
    // availability, leaves the object available.
    o.unavailable = i->active_port && i->active_port->available == PA_PORT_AVAILABLE_NO;
    return o;
}

// What a request's callbacks fill in; they signal the main loop so that the waiter looks.
template <class T>
struct Reply {
    // The loop to signal, since the callback reaches only this Reply through its userdata pointer.
    pa_threaded_mainloop* ml;
    T value{};
};

template <class T>
void Signal(Reply<T>* r) {
    pa_threaded_mainloop_signal(r->ml, 0);
}

}  // namespace

// Holds the loop lock for a scope so that every early return unlocks; copying is deleted so that
// one lock is never released twice.
class PulseClient::Lock {
  public:
    explicit Lock(pa_threaded_mainloop* m) : m_(m) { pa_threaded_mainloop_lock(m_); }
    ~Lock() { pa_threaded_mainloop_unlock(m_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

  private:
    pa_threaded_mainloop* m_;
};

// Nothing to undo when Start never created a loop. The context is dropped under the lock while the
// loop thread still runs; only then is the thread stopped, which libpulse requires to happen
// without the lock held.
PulseClient::~PulseClient() {
    if (!ml_)
        return;
    Disconnect();
    pa_threaded_mainloop_stop(ml_);
    pa_threaded_mainloop_free(ml_);
}

bool PulseClient::Start(Handlers handlers) {
    handlers_ = std::move(handlers);
    ml_ = pa_threaded_mainloop_new();
    // False when the loop cannot be created or its thread cannot start; in the first case ml_
    // stays null and Connect, Disconnect and the destructor do nothing.
    return ml_ && pa_threaded_mainloop_start(ml_) >= 0;
}

void PulseClient::ContextState(pa_context* c, void* self) {
    auto* client = static_cast<PulseClient*>(self);
    // Reports a loss only for the current context, and only once after it became ready: ready_ is
    // cleared before the handler runs. A failure while Connect is still waiting leaves lost
    // silent, because ready_ is still false then.
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(c)) && c == client->ctx_ && client->ready_) {
        client->ready_ = false;
        if (client->handlers_.lost)
            client->handlers_.lost();
    }
    // Signals on every state change so that Connect's wait loop rechecks the state.
    pa_threaded_mainloop_signal(client->ml_, 0);
}

void PulseClient::ServerEvent(pa_context*, pa_subscription_event_type_t type, uint32_t,
                              void* self) {
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    // Only sinks and sources appearing or disappearing reach changed; CHANGE events, such as a
    // volume or mute update, stop here.
    if ((facility != PA_SUBSCRIPTION_EVENT_SINK && facility != PA_SUBSCRIPTION_EVENT_SOURCE) ||
        kind == PA_SUBSCRIPTION_EVENT_CHANGE)
        return;
    auto* client = static_cast<PulseClient*>(self);
    if (client->handlers_.changed)
        client->handlers_.changed();
}

void PulseClient::DropContext() {  // main loop locked
    if (ctx_) {
        // The callbacks are removed before disconnecting, so a deliberate disconnect neither calls
        // lost nor signals through a client that may be gone.
        pa_context_set_state_callback(ctx_, nullptr, nullptr);
        pa_context_set_subscribe_callback(ctx_, nullptr, nullptr);
        pa_context_disconnect(ctx_);
        pa_context_unref(ctx_);
        ctx_ = nullptr;
    }
    ready_ = false;
}

void PulseClient::Disconnect() {
    if (!ml_)
        return;
    Lock l(ml_);
    DropContext();
}

bool PulseClient::Connect() {
    if (!ml_)
        return false;
    Lock l(ml_);
    // Any previous context is dropped first, so calling Connect again replaces the connection
    // rather than adding a second one.
    DropContext();
    ctx_ = pa_context_new(pa_threaded_mainloop_get_api(ml_), "Dravik audio chip");
    if (!ctx_)
        return false;
    pa_context_set_state_callback(ctx_, &PulseClient::ContextState, this);
    if (pa_context_connect(ctx_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        DropContext();
        return false;
    }
    // pa_threaded_mainloop_wait releases the lock while sleeping, which lets the loop thread run
    // ContextState and signal. The loop ends on READY or on any failed or terminated state.
    for (;;) {
        const auto s = pa_context_get_state(ctx_);
        if (s == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(s)) {
            DropContext();
            return false;
        }
        pa_threaded_mainloop_wait(ml_);
    }
    // ready_ is set before subscribing so that a loss from here on is reported through lost.
    ready_ = true;
    pa_context_set_subscribe_callback(ctx_, &PulseClient::ServerEvent, this);
    // The subscription's operation is released without waiting, so Connect's result does not
    // depend on whether the server accepted it.
    if (pa_operation* op = pa_context_subscribe(
            ctx_, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE),
            nullptr, nullptr))
        pa_operation_unref(op);
    return true;
}

void PulseClient::OperationState(pa_operation*, void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseClient*>(self)->ml_, 0);
}

// Main loop locked. A request ends done, or cancelled when the connection ends.
bool PulseClient::Wait(pa_operation* op) {
    if (!op)
        return false;
    pa_operation_set_state_callback(op, &PulseClient::OperationState, this);
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(ml_);
    const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
    pa_operation_unref(op);
    return done;
}

template <class Request>
bool PulseClient::RunSuccess(Request request) {
    // ready_ is read before the lock is taken; a connection lost after that shows up as a
    // cancelled operation, which Wait reports as false.
    if (!ready_)
        return false;
    Lock l(ml_);
    Reply<bool> r{ml_};
    // A lambda without captures converts with unary + to the plain function pointer libpulse
    // expects, and Wait does not return while the operation that may write into r is still
    // running.
    auto done = [](pa_context*, int success, void* ud) {
        auto* reply = static_cast<Reply<bool>*>(ud);
        reply->value = success != 0;
        Signal(reply);
    };
    // True only when the operation completed and the server passed a nonzero success; a completed
    // request with success 0 gives false.
    return Wait(request(+done, &r)) && r.value;
}

std::vector<PaObject> PulseClient::Sinks() {
    Reply<std::vector<PaObject>> r{ml_};
    if (!ready_)
        return {};
    Lock l(ml_);
    auto listed = [](pa_context*, const pa_sink_info* i, int eol, void* ud) {
        auto* reply = static_cast<Reply<std::vector<PaObject>>*>(ud);
        // libpulse calls this once per sink with eol 0, then once more with a nonzero eol at the
        // end of the list or on error; only the per-sink calls add an entry.
        if (eol == 0 && i)
            reply->value.push_back(ObjectOf(i));
        Signal(reply);
    };
    // Wait's result is not checked, so whatever sinks arrived before a cancellation are returned.
    Wait(pa_context_get_sink_info_list(ctx_, +listed, &r));
    return r.value;
}

std::vector<PaObject> PulseClient::Sources() {
    Reply<std::vector<PaObject>> r{ml_};
    if (!ready_)
        return {};
    Lock l(ml_);
    auto listed = [](pa_context*, const pa_source_info* i, int eol, void* ud) {
        auto* reply = static_cast<Reply<std::vector<PaObject>>*>(ud);
        if (eol == 0 && i) {
            PaObject o = ObjectOf(i);
            // A source that monitors a sink carries that sink's index; other sources carry
            // PA_INVALID_INDEX.
            o.monitor = i->monitor_of_sink != PA_INVALID_INDEX;
            reply->value.push_back(o);
        }
        Signal(reply);
    };
    Wait(pa_context_get_source_info_list(ctx_, +listed, &r));
    return r.value;
}

std::vector<PaModule> PulseClient::Modules() {
    Reply<std::vector<PaModule>> r{ml_};
    if (!ready_)
        return {};
    Lock l(ml_);
    auto listed = [](pa_context*, const pa_module_info* i, int eol, void* ud) {
        auto* reply = static_cast<Reply<std::vector<PaModule>>*>(ud);
        if (eol == 0 && i)
            reply->value.push_back(
                {i->index, i->name ? i->name : "", i->argument ? i->argument : ""});
        Signal(reply);
    };
    Wait(pa_context_get_module_info_list(ctx_, +listed, &r));
    return r.value;
}

std::vector<PaSinkInput> PulseClient::SinkInputs() {
    Reply<std::vector<PaSinkInput>> r{ml_};
    if (!ready_)
        return {};
    Lock l(ml_);
    auto listed = [](pa_context*, const pa_sink_input_info* i, int eol, void* ud) {
        auto* reply = static_cast<Reply<std::vector<PaSinkInput>>*>(ud);
        if (eol == 0 && i)
            reply->value.push_back({i->index, i->sink, i->owner_module, i->volume});
        Signal(reply);
    };
    Wait(pa_context_get_sink_input_info_list(ctx_, +listed, &r));
    return r.value;
}

PaDefaults PulseClient::Defaults() {
    Reply<PaDefaults> r{ml_};
    if (!ready_)
        return {};
    Lock l(ml_);
    // Server information arrives in one call with no end-of-list call; a null reply leaves both
    // names empty.
    auto listed = [](pa_context*, const pa_server_info* i, void* ud) {
        auto* reply = static_cast<Reply<PaDefaults>*>(ud);
        if (i) {
            reply->value.sink = i->default_sink_name ? i->default_sink_name : "";
            reply->value.source = i->default_source_name ? i->default_source_name : "";
        }
        Signal(reply);
    };
    Wait(pa_context_get_server_info(ctx_, +listed, &r));
    return r.value;
}

uint32_t PulseClient::SinkIndex(const std::string& name) {
    // Fetches a fresh sink list on each call and returns the index of the first sink whose name
    // matches exactly.
    for (const auto& o : Sinks())
        if (o.name == name)
            return o.index;
    return PA_INVALID_INDEX;
}

uint32_t PulseClient::LoadModule(const std::string& name, const std::string& args) {
    // Starts at PA_INVALID_INDEX, so a request that cannot be sent or is cancelled returns it.
    Reply<uint32_t> r{ml_, PA_INVALID_INDEX};
    if (!ready_)
        return PA_INVALID_INDEX;
    Lock l(ml_);
    auto loaded = [](pa_context*, uint32_t index, void* ud) {
        auto* reply = static_cast<Reply<uint32_t>*>(ud);
        reply->value = index;
        Signal(reply);
    };
    Wait(pa_context_load_module(ctx_, name.c_str(), args.c_str(), +loaded, &r));
    return r.value;
}

bool PulseClient::UnloadModule(uint32_t index) {
    // The request lambda captures by reference; RunSuccess calls it before returning, while index
    // and this are still alive.
    return RunSuccess([&](pa_context_success_cb_t cb, void* ud) {
        return pa_context_unload_module(ctx_, index, cb, ud);
    });
}

bool PulseClient::SetSourceVolume(uint32_t source, const pa_cvolume& volume) {
    return RunSuccess([&](pa_context_success_cb_t cb, void* ud) {
        return pa_context_set_source_volume_by_index(ctx_, source, &volume, cb, ud);
    });
}

bool PulseClient::SetSourceMute(uint32_t source, bool mute) {
    return RunSuccess([&](pa_context_success_cb_t cb, void* ud) {
        return pa_context_set_source_mute_by_index(ctx_, source, mute ? 1 : 0, cb, ud);
    });
}

bool PulseClient::SetSinkInputVolume(uint32_t input, const pa_cvolume& volume) {
    return RunSuccess([&](pa_context_success_cb_t cb, void* ud) {
        return pa_context_set_sink_input_volume(ctx_, input, &volume, cb, ud);
    });
}

bool PulseClient::MoveSinkInput(uint32_t input, uint32_t sink) {
    return RunSuccess([&](pa_context_success_cb_t cb, void* ud) {
        return pa_context_move_sink_input_by_index(ctx_, input, sink, cb, ud);
    });
}

// name.c_str() stays valid for the whole request, because name outlives the RunSuccess call that
// waits for the answer.
bool PulseClient::SetDefaultSink(const std::string& name) {
    return RunSuccess([&](pa_context_success_cb_t cb, void* ud) {
        return pa_context_set_default_sink(ctx_, name.c_str(), cb, ud);
    });
}

bool PulseClient::SetDefaultSource(const std::string& name) {
    return RunSuccess([&](pa_context_success_cb_t cb, void* ud) {
        return pa_context_set_default_source(ctx_, name.c_str(), cb, ud);
    });
}

}  // namespace dravik::osconf
