/*
 * Plays rendered sound through libpulse, whose threaded mainloop asks for data by calling onWrite,
 * which passes the request to write. connect brings up the loop and the context, and start then
 * opens a stream on them. The calling threads and the mainloop thread share the stream, the render
 * function and the scratch buffer under the mainloop lock. The frame counts are atomics, so
 * playedFrames can work out the clock from the last write's stamp without taking that lock.
 */
#include "Platform/Audio/PulseAudioOutput.h"

#include "Platform/Core/RealtimePriority.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vantrel {

namespace {

// Seconds on the steady clock, so changes to the wall clock move neither the deadlines nor the
// playback clock.
double hostNow() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

const pa_sample_spec kSpec{PA_SAMPLE_FLOAT32LE, uint32_t(AudioOutput::kSampleRate), uint8_t(AudioOutput::kChannels)};

}  // namespace

void PulseAudioOutput::onState(void* user) {
    pa_threaded_mainloop_signal(static_cast<PulseAudioOutput*>(user)->loop_, 0);
}

std::unique_ptr<PulseAudioOutput> PulseAudioOutput::connect(double seconds) {
    std::unique_ptr<PulseAudioOutput> o(new PulseAudioOutput());
    o->loop_ = pa_threaded_mainloop_new();
    // The early returns leave a half-built object to the destructor, which checks each handle for
    // null.
    if (!o->loop_) return nullptr;
    o->context_ = pa_context_new(pa_threaded_mainloop_get_api(o->loop_), "Vantrel");
    if (!o->context_) return nullptr;
    pa_context_set_state_callback(
        o->context_, [](pa_context*, void* user) { onState(user); }, o.get());
    const double deadline = hostNow() + seconds;
    pa_threaded_mainloop_lock(o->loop_);
    bool ready = false;
    if (pa_threaded_mainloop_start(o->loop_) >= 0 &&
        pa_context_connect(o->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        for (;;) {
            const pa_context_state_t st = pa_context_get_state(o->context_);
            if (st == PA_CONTEXT_READY) {
                ready = true;
                break;
            }
            // The state advances on the mainloop thread, which needs the lock, so each round
            // releases it for 2 ms before looking again.
            if (!PA_CONTEXT_IS_GOOD(st) || hostNow() > deadline) break;
            pa_threaded_mainloop_unlock(o->loop_);
            struct timespec ts {
                0, 2'000'000
            };
            nanosleep(&ts, nullptr);
            pa_threaded_mainloop_lock(o->loop_);
        }
    }
    pa_threaded_mainloop_unlock(o->loop_);
    if (!ready) return nullptr;
    return o;
}

PulseAudioOutput::~PulseAudioOutput() {
    stop();
    // The loop's thread is stopped first, without the lock held, so the context can then be
    // released with no callback running.
    if (loop_) pa_threaded_mainloop_stop(loop_);
    if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    if (loop_) pa_threaded_mainloop_free(loop_);
}

bool PulseAudioOutput::start(Render render) {
    // A second start keeps the running stream and drops the new render function.
    if (running_) return true;
    pa_threaded_mainloop_lock(loop_);
    render_ = std::move(render);
    stream_ = pa_stream_new(context_, "preview", &kSpec, nullptr);
    bool ok = false;
    if (stream_) {
        pa_stream_set_state_callback(
            stream_, [](pa_stream*, void* user) { onState(user); }, this);
        pa_stream_set_write_callback(stream_, onWrite, this);
        pa_buffer_attr attr{};
        attr.maxlength = uint32_t(-1);
        // 40 ms at 48000 frames of 8 bytes is 15360 bytes, or 1920 frames; minreq's 10 ms is 480
        // frames.
        attr.tlength = uint32_t(pa_usec_to_bytes(40'000, &kSpec));
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(pa_usec_to_bytes(10'000, &kSpec));
        attr.fragsize = uint32_t(-1);
        const auto flags =
            pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
        if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) >= 0) {
            const double deadline = hostNow() + 2;
            for (;;) {
                const pa_stream_state_t st = pa_stream_get_state(stream_);
                if (st == PA_STREAM_READY) {
                    ok = true;
                    break;
                }
                if (!PA_STREAM_IS_GOOD(st) || hostNow() > deadline) break;
                pa_threaded_mainloop_unlock(loop_);
                struct timespec ts {
                    0, 2'000'000
                };
                nanosleep(&ts, nullptr);
                pa_threaded_mainloop_lock(loop_);
            }
        }
    }
    running_ = ok;
    if (!ok) disconnectStream();
    pa_threaded_mainloop_unlock(loop_);
    return ok;
}

void PulseAudioOutput::disconnectStream() {
    if (!stream_) return;
    // Callers hold the mainloop lock. The callbacks go first so that disconnecting cannot call
    // back into this object.
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

void PulseAudioOutput::stop() {
    if (!loop_) return;
    pa_threaded_mainloop_lock(loop_);
    disconnectStream();
    running_ = false;
    // What was rendered counts as heard: the next run starts from it.
    playedAtStamp_ = rendered_.load();
    stamp_ = hostNow();
    pa_threaded_mainloop_unlock(loop_);
}

void PulseAudioOutput::onWrite(pa_stream*, size_t bytes, void* user) {
    static_cast<PulseAudioOutput*>(user)->write(bytes);
}

void PulseAudioOutput::write(size_t bytes) {
    const size_t frameBytes = sizeof(float) * kChannels;
    // Rounds down to whole stereo frames: 3840 bytes give 480 frames.
    const size_t frames = bytes / frameBytes;
    if (frames == 0) return;
    // Done here because the priority applies to the calling thread; the loop's thread outlives
    // single streams, so once is enough.
    if (!threadRaised_) {
        threadRaised_ = true;
        RealtimePriority::raise(RealtimePriority::currentThread());
    }
    scratch_.assign(frames * kChannels, 0.0f);
    if (render_) render_(scratch_.data(), frames);
    pa_stream_write(stream_, scratch_.data(), frames * frameBytes, nullptr, 0, PA_SEEK_RELATIVE);
    const uint64_t rendered = rendered_.load() + frames;
    rendered_ = rendered;
    pa_usec_t latency = 0;
    int negative = 0;
    uint64_t played = playedAtStamp_.load();
    if (pa_stream_get_latency(stream_, &latency, &negative) == 0) {
        // Latency is in microseconds: with 48000 frames rendered and 40000 reported, 1920 are
        // still unheard and 46080 count as played.
        const auto behind = negative ? 0 : uint64_t(double(latency) * kSampleRate / 1e6);
        played = rendered > behind ? rendered - behind : 0;
    }
    // The clock never runs backwards, whatever the server's estimate does.
    playedAtStamp_ = std::max(played, playedFrames());
    stamp_ = hostNow();
}

uint64_t PulseAudioOutput::playedFrames() const {
    const uint64_t base = playedAtStamp_.load();
    if (!running_) return base;
    const double since = std::max(0.0, hostNow() - stamp_.load());
    // From a base of 46080, 10 ms later gives 46560; the cap at rendered frames holds the clock
    // when writes stall.
    return std::min(rendered_.load(), base + uint64_t(since * kSampleRate));
}

}  // namespace vantrel
