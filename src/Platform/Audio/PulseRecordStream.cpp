/*
 * Opens a PulseAudio record stream and hands its float samples on with capture times. open() goes
 * through connection, source lookup and stream start on the calling thread, while the static
 * callbacks run on the loop's own thread under the same lock and wake open() when a state changes.
 * ready_ divides the two phases: until it is set, samples are dropped and state changes only wake
 * open(); afterwards samples reach data_ and failures reach reportLost(). close() takes down
 * whatever open() managed to build, so it serves failed starts and the destructor alike.
 */
#include "Platform/Audio/PulseRecordStream.h"

#include "Platform/Base/HostClock.h"

#include <pulse/pulseaudio.h>

#include <ctime>

namespace vantrel {

namespace {

// Lives on open()'s stack while a query runs and is filled by the callbacks with the loop locked.
// `done` means the query has ended, `found` that it listed a source.
struct SourceLookup {
    pa_threaded_mainloop* loop;
    bool done = false;
    bool found = false;
    std::string name;
};

void onServerInfo(pa_context*, const pa_server_info* info, void* user) {
    auto* q = static_cast<SourceLookup*>(user);
    if (info && info->default_source_name) q->name = info->default_source_name;
    q->done = true;
    pa_threaded_mainloop_signal(q->loop, 0);
}

// A known name brings one call with eol 0 and then a closing one with eol above 0. An unknown name
// brings only a negative eol, so `done` is set while `found` stays false.
void onSourceInfo(pa_context*, const pa_source_info* info, int eol, void* user) {
    auto* q = static_cast<SourceLookup*>(user);
    if (eol == 0 && info) {
        q->found = true;
        return;
    }
    q->done = true;
    pa_threaded_mainloop_signal(q->loop, 0);
}

// Runs `op` to its end with the loop locked; false when it did not finish in time.
bool await(pa_threaded_mainloop* loop, pa_operation* op, const SourceLookup& q, double deadline) {
    if (!op) return false;
    // The lock has to be let go between checks, or the loop thread could not run the callback that
    // sets q.done. It is held again whenever q.done is read.
    while (!q.done && hostClockNow() < deadline) {
        pa_threaded_mainloop_unlock(loop);
        timespec ts{0, 2'000'000};
        nanosleep(&ts, nullptr);
        pa_threaded_mainloop_lock(loop);
    }
    // Once cancelled, the operation no longer calls back, so nothing writes to the caller's lookup
    // after its stack frame is gone. For a finished operation the cancel changes nothing.
    pa_operation_cancel(op);
    pa_operation_unref(op);
    return q.done;
}

}  // namespace

std::unique_ptr<PulseRecordStream> PulseRecordStream::open(const Options& options, Data data, Lost lost,
                                                           Failure* failure) {
    auto fail = [&](Failure::Kind kind, std::string detail) -> std::unique_ptr<PulseRecordStream> {
        if (failure) *failure = Failure{kind, std::move(detail)};
        return nullptr;
    };
    std::unique_ptr<PulseRecordStream> s(new PulseRecordStream());
    s->data_ = std::move(data);
    s->lost_ = std::move(lost);
    s->channels_ = options.channels;
    // One deadline is shared by all steps: time spent connecting is taken from what the lookups
    // and the stream start have left.
    const double deadline = hostClockNow() + options.seconds;

    s->loop_ = pa_threaded_mainloop_new();
    if (!s->loop_) return fail(Failure::Kind::noServer, "out of memory");
    s->context_ = pa_context_new(pa_threaded_mainloop_get_api(s->loop_), "Vantrel");
    pa_context_set_state_callback(s->context_, onContextState, s.get());
    // Locked before the thread starts, so the callbacks cannot run until this function waits or
    // lets go of the lock.
    pa_threaded_mainloop_lock(s->loop_);
    // The lock must be released before close(), which stops the loop thread and would otherwise
    // wait for a thread that needs this lock. `detail` is already a copy of the error text, so it
    // outlives the context.
    auto unlockAndFail = [&](Failure::Kind kind, std::string detail) {
        pa_threaded_mainloop_unlock(s->loop_);
        s->close();
        return fail(kind, std::move(detail));
    };
    if (pa_threaded_mainloop_start(s->loop_) < 0 ||
        pa_context_connect(s->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return unlockAndFail(Failure::Kind::noServer, pa_strerror(pa_context_errno(s->context_)));
    for (;;) {
        const pa_context_state_t st = pa_context_get_state(s->context_);
        if (st == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(st))
            return unlockAndFail(Failure::Kind::noServer, pa_strerror(pa_context_errno(s->context_)));
        if (hostClockNow() > deadline) return unlockAndFail(Failure::Kind::noServer, pa_strerror(PA_ERR_TIMEOUT));
        pa_threaded_mainloop_wait(s->loop_);
    }

    // Which source: the one asked for, or the server's default; it must exist.
    SourceLookup query{s->loop_};
    if (options.source.empty()) {
        if (!await(s->loop_, pa_context_get_server_info(s->context_, onServerInfo, &query), query, deadline) ||
            query.name.empty())
            return unlockAndFail(Failure::Kind::noDevice, "no default source");
        s->source_ = query.name;
    } else {
        s->source_ = options.source;
    }
    SourceLookup exists{s->loop_};
    if (!await(s->loop_, pa_context_get_source_info_by_name(s->context_, s->source_.c_str(), onSourceInfo, &exists),
               exists, deadline) ||
        !exists.found)
        return unlockAndFail(Failure::Kind::noDevice, "no source named " + s->source_);

    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, uint32_t(options.sampleRate), uint8_t(options.channels)};
    s->stream_ = pa_stream_new(s->context_, "microphone", &spec, nullptr);
    if (!s->stream_) return unlockAndFail(Failure::Kind::busy, pa_strerror(pa_context_errno(s->context_)));
    pa_stream_set_state_callback(s->stream_, onStreamState, s.get());
    pa_stream_set_read_callback(s->stream_, onRead, s.get());
    // A small fragment (about 20 ms) keeps each chunk's stamp close to the
    // moment it was captured.
    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    // At 48000 Hz mono, 20 ms are 960 frames of 4 bytes, so 3840 bytes.
    attr.fragsize = uint32_t(pa_usec_to_bytes(20'000, &spec));
    // The timing flags keep the figures behind pa_stream_get_latency() fresh for onRead().
    // DONT_MOVE keeps the server from shifting the stream to another source, so source_ stays true
    // and a vanished source ends the stream.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                         PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(s->stream_, s->source_.c_str(), &attr, flags) < 0)
        return unlockAndFail(Failure::Kind::busy, pa_strerror(pa_context_errno(s->context_)));
    for (;;) {
        const pa_stream_state_t st = pa_stream_get_state(s->stream_);
        if (st == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(st))
            return unlockAndFail(Failure::Kind::busy, pa_strerror(pa_context_errno(s->context_)));
        if (hostClockNow() > deadline) return unlockAndFail(Failure::Kind::busy, "the source did not start");
        pa_threaded_mainloop_wait(s->loop_);
    }
    // Set under the lock, so a callback sees either the starting phase or the running one.
    s->ready_ = true;
    pa_threaded_mainloop_unlock(s->loop_);
    return s;
}

PulseRecordStream::~PulseRecordStream() { close(); }

// Does nothing on a second call, because loop_ is null by then. It must not run on the loop
// thread, which cannot stop itself, so the data and lost callbacks must not destroy this object.
void PulseRecordStream::close() {
    if (!loop_) return;
    pa_threaded_mainloop_lock(loop_);
    ready_ = false;
    if (stream_) {
        // Callbacks are detached before disconnecting, so that a deliberate end does not come back
        // as a lost source.
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    // Stopping waits for the loop thread to finish, and that thread may need the lock to get
    // there.
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}

void PulseRecordStream::onRead(pa_stream* s, size_t, void* user) {
    auto* self = static_cast<PulseRecordStream*>(user);
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(s) > 0) {
        // Zero bytes means the buffer is empty, and then there is nothing to drop. A null pointer
        // with a size is a hole, which must be dropped or the next peek would return it again.
        if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0) return;
        if (!data) {  // a hole in the stream: nothing to hand on
            pa_stream_drop(s);
            continue;
        }
        // The first sample of this chunk was captured `latency` ago: the latency
        // covers what still waits in the server and in this stream, this chunk included.
        pa_usec_t latency = 0;
        int negative = 0;
        // Without timing data yet, the delay stays 0 and the chunk is stamped with the present
        // time. A latency of 30000 microseconds puts its start 0.03 s before now.
        double delay = 0;
        if (pa_stream_get_latency(s, &latency, &negative) == 0) delay = (negative ? -1.0 : 1.0) * double(latency) / 1e6;
        const double hostStart = hostClockNow() - delay;
        // A frame holds one float per channel: 7680 bytes in stereo are 7680 / (4 * 2) = 960
        // frames.
        const size_t frames = bytes / (sizeof(float) * size_t(self->channels_));
        if (self->ready_ && self->data_) self->data_(static_cast<const float*>(data), frames, hostStart);
        pa_stream_drop(s);
    }
}

void PulseRecordStream::onStreamState(pa_stream* s, void* user) {
    auto* self = static_cast<PulseRecordStream*>(user);
    const pa_stream_state_t st = pa_stream_get_state(s);
    if (self->loop_) pa_threaded_mainloop_signal(self->loop_, 0);
    if (self->ready_ && (st == PA_STREAM_FAILED || st == PA_STREAM_TERMINATED))
        self->reportLost("the source " + self->source_ + " went away");
}

void PulseRecordStream::onContextState(pa_context* c, void* user) {
    auto* self = static_cast<PulseRecordStream*>(user);
    if (self->loop_) pa_threaded_mainloop_signal(self->loop_, 0);
    if (self->ready_ && !PA_CONTEXT_IS_GOOD(pa_context_get_state(c))) self->reportLost("the sound server went away");
}

// A server that quits can fail both the context and the stream; the flag lets only the first
// reason through.
void PulseRecordStream::reportLost(const std::string& reason) {
    if (lostReported_) return;
    lostReported_ = true;
    if (lost_) lost_(reason);
}

}  // namespace vantrel
