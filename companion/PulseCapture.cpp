/*
 * Captures the default sink's monitor from a PulseAudio-compatible server and feeds the samples to
 * a SoundAnalyzer. Open starts a threaded main loop and connects. Start records that a stream is
 * wanted and builds one once the context is ready. Stop and Close undo this under the loop's lock.
 * One retry timer with a doubling delay handles lost connections and failed streams, and a
 * server-event subscription makes the stream follow a new default sink.
 */
#include "PulseCapture.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <string>

#include "SoundAnalyzer.h"
#include "platform/Trace.h"

namespace dravik::companion {
namespace {

using platform::Trace;

// The retry delay starts at half a second and doubles up to two seconds: 0.5, 1, 2, 2 seconds and
// so on.
constexpr pa_usec_t kFirstRetryUs = 500'000;
constexpr pa_usec_t kLastRetryUs = 2'000'000;

// Everything below runs on the threaded main loop's thread, or under its lock.
class PulseCapture : public FrameSource {
  public:
    ~PulseCapture() override { Close(); }

    void Open() override {
        if (loop_)
            return;
        loop_ = pa_threaded_mainloop_new();
        // On failure loop_ stays null, which turns Start, Stop and Close into no-ops.
        if (!loop_ || pa_threaded_mainloop_start(loop_) < 0) {
            Trace("audio companion: the sound server's event loop cannot be started");
            if (loop_)
                pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
            return;
        }
        // Connect creates objects the loop thread also uses, so it runs under the loop's lock.
        pa_threaded_mainloop_lock(loop_);
        Connect();
        pa_threaded_mainloop_unlock(loop_);
    }

    void Start(FrameSink sink) override {
        if (!loop_)
            return;
        pa_threaded_mainloop_lock(loop_);
        // Made under the lock because OnRead pushes into it on the loop's thread. wantStream_
        // becomes true only after the analyzer exists, so every CreateStream finds one.
        analyzer_ = std::make_unique<SoundAnalyzer>(std::move(sink));
        wantStream_ = true;
        // If the context is not ready yet, OnContextState creates the stream on READY, because
        // wantStream_ is set.
        if (ctx_ && pa_context_get_state(ctx_) == PA_CONTEXT_READY)
            CreateStream();
        pa_threaded_mainloop_unlock(loop_);
    }

    void Stop() override {
        if (!loop_)
            return;
        pa_threaded_mainloop_lock(loop_);
        // Cleared so that a pending retry or a later READY does not bring the stream back.
        wantStream_ = false;
        DropStream();
        pa_threaded_mainloop_unlock(loop_);
    }

    void Close() override {
        if (!loop_)
            return;
        pa_threaded_mainloop_lock(loop_);
        wantStream_ = false;
        CancelRetry();
        DropStream();
        DropContext();
        // The lock is released first, since pa_threaded_mainloop_stop must not be called with it
        // held. The analyzer is reset only after the loop thread has ended, so no read callback
        // can reach it.
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
        analyzer_.reset();
    }

    std::string Describe() const override {
        return "the sound server's default monitor (@DEFAULT_MONITOR@)";
    }

  private:
    pa_mainloop_api* Api() { return pa_threaded_mainloop_get_api(loop_); }

    void Connect() {
        ctx_ = pa_context_new(Api(), "Dravik music lighting");
        if (!ctx_) {
            Lost("the client context cannot be made");
            return;
        }
        pa_context_set_state_callback(ctx_, &PulseCapture::OnContextState, this);
        // PA_CONTEXT_NOAUTOSPAWN means no server is started for us; a missing one goes through
        // Lost and the retry.
        if (pa_context_connect(ctx_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            Lost(pa_strerror(pa_context_errno(ctx_)));
    }

    // The server is not there or went away: say why once, and try again later.
    void Lost(const char* why) {
        // outage_ limits a run of failures to one trace until a successful connection clears it.
        if (!outage_) {
            outage_ = true;
            Trace(everConnected_ ? "audio companion: sound server lost (%s); reconnecting"
                                 : "audio companion: no sound server (%s); waiting for one",
                  why);
        }
        DropStream();
        ScheduleRetry();
    }

    void ScheduleRetry() {
        CancelRetry();
        timeval at;
        // The delay is read before doubling, so the first retry waits 500 ms.
        pa_timeval_add(pa_gettimeofday(&at), retryUs_);
        retryUs_ = std::min(retryUs_ * 2, kLastRetryUs);
        retry_ = Api()->time_new(Api(), &at, &PulseCapture::OnRetry, this);
    }

    void CancelRetry() {
        if (retry_)
            Api()->time_free(retry_);
        retry_ = nullptr;
    }

    static void OnRetry(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
        auto* c = static_cast<PulseCapture*>(self);
        c->CancelRetry();
        // A context that is missing or not ready is thrown away and made anew. Otherwise only a
        // wanted stream that is absent or not in a good state is remade.
        if (!c->ctx_ || pa_context_get_state(c->ctx_) != PA_CONTEXT_READY) {
            c->DropContext();
            c->Connect();
        } else if (c->wantStream_ &&
                   (!c->stream_ || !PA_STREAM_IS_GOOD(pa_stream_get_state(c->stream_)))) {
            c->CreateStream();
        }
    }

    static void OnContextState(pa_context* ctx, void* self) {
        auto* c = static_cast<PulseCapture*>(self);
        switch (pa_context_get_state(ctx)) {
            case PA_CONTEXT_READY:
                if (c->outage_ || !c->everConnected_)
                    Trace("audio companion: sound server connected (%s)",
                          pa_context_get_server(ctx) ? pa_context_get_server(ctx) : "?");
                c->outage_ = false;
                c->everConnected_ = true;
                c->retryUs_ = kFirstRetryUs;
                // The subscription and the server-info query let OnServerInfo learn the current
                // default sink and notice later changes.
                pa_context_set_subscribe_callback(ctx, &PulseCapture::OnServerEvent, c);
                Unref(pa_context_subscribe(ctx, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr));
                Unref(pa_context_get_server_info(ctx, &PulseCapture::OnServerInfo, c));
                if (c->wantStream_)
                    c->CreateStream();
                break;
            case PA_CONTEXT_FAILED:
            case PA_CONTEXT_TERMINATED:
                // The context is dropped by the retry, outside its own callback.
                c->Lost(pa_strerror(pa_context_errno(ctx)));
                break;
            default:
                break;
        }
    }

    static void OnServerEvent(pa_context* ctx, pa_subscription_event_type_t type, uint32_t,
                              void* self) {
        if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER)
            Unref(pa_context_get_server_info(ctx, &PulseCapture::OnServerInfo, self));
    }

    static void OnServerInfo(pa_context*, const pa_server_info* info, void* self) {
        auto* c = static_cast<PulseCapture*>(self);
        const std::string sink = info && info->default_sink_name ? info->default_sink_name : "";
        if (sink == c->defaultSink_)
            return;
        // Follows only when a sink was already known and a stream exists. The first info after
        // connecting just records the sink, because DropContext cleared defaultSink_. Example:
        // while capturing sink A, the default becomes B, so the stream is rebuilt on
        // @DEFAULT_MONITOR@.
        const bool follow = !c->defaultSink_.empty() && c->stream_;
        c->defaultSink_ = sink;
        if (follow) {
            Trace("audio companion: the default sink is now %s; following", sink.c_str());
            c->DropStream();
            c->CreateStream();
        }
    }

    void CreateStream() {
        DropStream();
        // Mono, native-endian float samples at kSampleRate, the form that Push takes.
        const pa_sample_spec format = {PA_SAMPLE_FLOAT32NE, uint32_t(kSampleRate), 1};
        stream_ = pa_stream_new(ctx_, "Music lighting", &format, nullptr);
        if (!stream_) {
            Trace("audio companion: no capture stream (%s)", pa_strerror(pa_context_errno(ctx_)));
            ScheduleRetry();
            return;
        }
        pa_stream_set_state_callback(stream_, &PulseCapture::OnStreamState, this);
        pa_stream_set_read_callback(stream_, &PulseCapture::OnRead, this);
        // One hop per fragment: the server wakes us once per analysis step, no more.
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        // One hop of 512 floats is 2048 bytes. The fields set to -1 leave their choice to the
        // server, and PA_STREAM_ADJUST_LATENCY asks it to honour the fragment size.
        attr.fragsize = uint32_t(kHop * sizeof(float));
        attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
        // Reset so the analysis window does not join audio from before this stream.
        analyzer_->Reset();
        if (pa_stream_connect_record(stream_, "@DEFAULT_MONITOR@", &attr,
                                     PA_STREAM_ADJUST_LATENCY) < 0) {
            Trace("audio companion: capture cannot start (%s)",
                  pa_strerror(pa_context_errno(ctx_)));
            DropStream();
            ScheduleRetry();
        }
    }

    void DropStream() {
        if (!stream_)
            return;
        // Callbacks are detached before disconnecting so none runs for a stream being released.
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }

    void DropContext() {
        DropStream();
        if (!ctx_)
            return;
        pa_context_set_state_callback(ctx_, nullptr, nullptr);
        pa_context_set_subscribe_callback(ctx_, nullptr, nullptr);
        pa_context_disconnect(ctx_);
        pa_context_unref(ctx_);
        ctx_ = nullptr;
        // Cleared so the next connection's first server info counts as learning the sink, not as a
        // change.
        defaultSink_.clear();
    }

    static void OnStreamState(pa_stream* s, void* self) {
        auto* c = static_cast<PulseCapture*>(self);
        if (pa_stream_get_state(s) == PA_STREAM_FAILED) {
            Trace("audio companion: capture stream failed (%s)",
                  pa_strerror(pa_context_errno(c->ctx_)));
            // Dropped and made anew by the retry, outside its own callback.
            c->ScheduleRetry();
        } else if (pa_stream_get_state(s) == PA_STREAM_READY) {
            const char* source = pa_stream_get_device_name(s);
            Trace("audio companion: capturing %s", source ? source : "?");
        }
    }

    static void OnRead(pa_stream* s, size_t, void* self) {
        auto* c = static_cast<PulseCapture*>(self);
        while (pa_stream_readable_size(s) > 0) {
            const void* data = nullptr;
            size_t bytes = 0;
            // A failed or empty peek ends this callback without dropping anything.
            if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0)
                return;
            // A hole (data lost by the server) is skipped; the window carries on.
            if (data)
                c->analyzer_->Push(static_cast<const float*>(data), bytes / sizeof(float));
            pa_stream_drop(s);
        }
    }

    // Operations are not waited on; their results come through the callbacks, so the handle is
    // only released.
    static void Unref(pa_operation* op) {
        if (op)
            pa_operation_unref(op);
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* ctx_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* retry_ = nullptr;
    pa_usec_t retryUs_ = kFirstRetryUs;
    bool wantStream_ = false;
    bool outage_ = false;
    bool everConnected_ = false;
    std::string defaultSink_;
    std::unique_ptr<SoundAnalyzer> analyzer_;
};

}  // namespace

std::unique_ptr<FrameSource> MakePulseCapture() {
    return std::make_unique<PulseCapture>();
}

}  // namespace dravik::companion
