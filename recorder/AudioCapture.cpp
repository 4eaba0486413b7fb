/*
 * Streams sound from PulseAudio into an AudioMixer, for up to two sources: 0 for the default
 * monitor, 1 for the default source. start() brings up a loop thread and a context, and
 * openStream() connects each stream asked for. From then on the loop thread calls onRead(), which
 * stamps each chunk in host-clock seconds and pushes it to the mixer. The loop lock guards the
 * PulseAudio objects, so the caller's thread holds it while touching them. The mixer must outlive
 * the capture until stop(), and a second start() needs a stop() first.
 */
#include "recorder/AudioCapture.h"

#include "recorder/AudioMixer.h"
#include "recorder/PartWriter.h"
#include "recorder/TakeClock.h"

#include <pulse/pulseaudio.h>

namespace vantrel {

namespace {

void contextStateChanged(pa_context*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}
// Runs on the loop thread and wakes openStream(), which sleeps in pa_threaded_mainloop_wait()
// until the stream's state changes.
void streamStateChanged(pa_stream*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

// Waits (with the loop locked) until the context is ready or failed, at most `seconds`.
bool waitForContext(pa_threaded_mainloop* loop, pa_context* ctx, double seconds, std::string& error) {
    const double deadline = hostClockNow() + seconds;
    for (;;) {
        const pa_context_state_t st = pa_context_get_state(ctx);
        if (st == PA_CONTEXT_READY) return true;
        // Not good means failed, terminated or never connected, none of which can still become
        // ready, so waiting on is pointless.
        if (!PA_CONTEXT_IS_GOOD(st)) {
            error = pa_strerror(pa_context_errno(ctx));
            return false;
        }
        if (hostClockNow() > deadline) {
            error = "the sound server did not answer";
            return false;
        }
        // The loop thread needs the lock to dispatch the server's replies; were it held through
        // the sleep, the state could never advance. Polling every 5 ms also lets the deadline be
        // checked when no state change arrives.
        pa_threaded_mainloop_unlock(loop);
        struct timespec ts {
            0, 5'000'000
        };
        nanosleep(&ts, nullptr);
        pa_threaded_mainloop_lock(loop);
    }
}

}  // namespace

AudioCapture::~AudioCapture() { stop(); }

// Called on the loop thread with the loop locked. It empties the stream chunk by chunk, since one
// call may cover several fragments.
void AudioCapture::onRead(pa_stream* s, size_t, void* user) {
    auto* tag = static_cast<StreamTag*>(user);
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(s) > 0) {
        // No bytes means nothing was peeked, so there is nothing to drop. A null `data` with bytes
        // above zero is a hole: it is still pushed, as silence, and still dropped.
        if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0) return;
        // The first sample of this chunk was captured `latency` ago: the latency
        // covers what still waits in the server and in this stream, this chunk included.
        pa_usec_t latency = 0;
        int negative = 0;
        double delay = 0;
        // The latency is an unsigned count of microseconds with its sign apart. 30000 gives a
        // delay of 0.03 s, so the chunk is stamped 0.03 s before now; without timing data yet, the
        // delay stays 0.
        if (pa_stream_get_latency(s, &latency, &negative) == 0) delay = (negative ? -1.0 : 1.0) * double(latency) / 1e6;
        const double hostStart = hostClockNow() - delay;
        // A frame is one float for each channel: with two channels, 3840 bytes make 480 frames.
        const int frames = int(bytes / (sizeof(float) * MovieSettings::channels));
        tag->self->mixer_->push(tag->source, hostStart, static_cast<const float*>(data), frames);
        pa_stream_drop(s);
    }
}

// Needs the loop locked and the context ready. Returns a running stream owned by the caller, or
// nullptr with the reason in `error` and nothing left to release.
pa_stream* AudioCapture::openStream(const char* device, int source, std::string& error) {
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, MovieSettings::sampleRate, MovieSettings::channels};
    pa_stream* s = pa_stream_new(context_, source == 0 ? "system audio" : "microphone", &spec, nullptr);
    if (!s) {
        error = pa_strerror(pa_context_errno(context_));
        return nullptr;
    }
    // The callback keeps this address for the stream's life, so the tag lives in the object and
    // not on the stack.
    tags_[source] = StreamTag{this, source};
    pa_stream_set_state_callback(s, streamStateChanged, loop_);
    pa_stream_set_read_callback(s, onRead, &tags_[source]);
    // A small record fragment (about 20 ms) keeps the stamps of the chunks close
    // to the moment they were captured.
    pa_buffer_attr attr{};
    // The largest value leaves the maximum buffer length to the server.
    attr.maxlength = uint32_t(-1);
    attr.fragsize = uint32_t(pa_usec_to_bytes(20'000, &spec));
    const auto flags =
        pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
    if (pa_stream_connect_record(s, device, &attr, flags) < 0) {
        error = pa_strerror(pa_context_errno(context_));
        pa_stream_unref(s);
        return nullptr;
    }
    const double deadline = hostClockNow() + 3;
    for (;;) {
        const pa_stream_state_t st = pa_stream_get_state(s);
        if (st == PA_STREAM_READY) return s;
        if (!PA_STREAM_IS_GOOD(st) || hostClockNow() > deadline) {
            error = PA_STREAM_IS_GOOD(st) ? "the sound server did not answer" : pa_strerror(pa_context_errno(context_));
            // Audio may already be arriving on a stream that is being given up; without its
            // callback nothing more of it reaches the mixer.
            pa_stream_set_read_callback(s, nullptr, nullptr);
            pa_stream_disconnect(s);
            pa_stream_unref(s);
            return nullptr;
        }
        // Gives up the lock while asleep and holds it again on return, so the state is read under
        // the lock in each round.
        pa_threaded_mainloop_wait(loop_);
    }
}

AudioCapture::Result AudioCapture::start(AudioMixer& mixer, bool systemAudio, bool microphone) {
    Result result;
    if (!systemAudio && !microphone) return result;
    mixer_ = &mixer;
    loop_ = pa_threaded_mainloop_new();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "vantrel-recorder");
    pa_context_set_state_callback(context_, contextStateChanged, loop_);
    pa_threaded_mainloop_lock(loop_);
    if (pa_threaded_mainloop_start(loop_) < 0 ||
        pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        !waitForContext(loop_, context_, 3, result.serverError)) {
        if (result.serverError.empty()) result.serverError = pa_strerror(pa_context_errno(context_));
        pa_threaded_mainloop_unlock(loop_);
        // stop() takes the lock itself and must end the loop thread unlocked, hence the unlock
        // before it. It copes with the half-built state, as the streams are still null.
        stop();
        return result;
    }
    result.serverReached = true;
    if (systemAudio) {
        // Each stream fails on its own: without a microphone, system audio still runs, and the
        // reverse.
        streams_[0] = openStream("@DEFAULT_MONITOR@", 0, result.systemAudioError);
        result.systemAudio = streams_[0] != nullptr;
    }
    if (microphone) {
        streams_[1] = openStream("@DEFAULT_SOURCE@", 1, result.microphoneError);
        result.microphone = streams_[1] != nullptr;
    }
    pa_threaded_mainloop_unlock(loop_);
    return result;
}

// Does nothing when not started or already stopped, so the destructor can call it again.
void AudioCapture::stop() {
    if (!loop_) return;
    pa_threaded_mainloop_lock(loop_);
    for (auto& s : streams_) {
        if (!s) continue;
        // Callbacks go first, so that disconnecting cannot call back into an object being torn
        // down.
        pa_stream_set_read_callback(s, nullptr, nullptr);
        pa_stream_set_state_callback(s, nullptr, nullptr);
        pa_stream_disconnect(s);
        pa_stream_unref(s);
        s = nullptr;
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pa_threaded_mainloop_unlock(loop_);
    // Joins the loop thread, which may need the lock to finish; holding it here would deadlock.
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}

bool AudioCapture::serverAvailable(std::string& error) {
    // Uses a loop and context of its own, so a probe leaves a running capture alone. Both are torn
    // down whether or not the server answered.
    pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
    pa_context* ctx = pa_context_new(pa_threaded_mainloop_get_api(loop), "vantrel-recorder probe");
    pa_context_set_state_callback(ctx, contextStateChanged, loop);
    pa_threaded_mainloop_lock(loop);
    bool ok = pa_threaded_mainloop_start(loop) >= 0 &&
              pa_context_connect(ctx, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
              waitForContext(loop, ctx, 3, error);
    pa_context_set_state_callback(ctx, nullptr, nullptr);
    pa_context_disconnect(ctx);
    pa_context_unref(ctx);
    pa_threaded_mainloop_unlock(loop);
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
    return ok;
}

}  // namespace vantrel
