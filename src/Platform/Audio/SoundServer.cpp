/*
 * Tries one PulseAudio connection on the calling thread and reports how it ended. A private main
 * loop is turned by hand, and between turns the context's state, the time limit and `stopped` are
 * checked. Each way out of the wait passes through the same cleanup, context before loop.
 */
#include "Platform/Audio/SoundServer.h"

#include <pulse/pulseaudio.h>

#include <chrono>

namespace vantrel {

SoundServer::Answer SoundServer::reach(double timeLimitSeconds, const std::function<bool()>& stopped) {
    Answer answer;
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) return {false, "out of memory"};
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Vantrel");
    if (!context) {
        pa_mainloop_free(loop);
        return {false, "out of memory"};
    }
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        answer.error = pa_strerror(pa_context_errno(context));
    } else {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeLimitSeconds);
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY) {
                answer.reached = true;
                break;
            }
            // The state is looked at before the time limit, so a connection that is ready counts
            // even when the limit has just passed.
            if (!PA_CONTEXT_IS_GOOD(state)) {
                answer.error = pa_strerror(pa_context_errno(context));
                break;
            }
            if (std::chrono::steady_clock::now() > deadline || (stopped && stopped())) {
                answer.error = "it did not answer";
                break;
            }
            // The poll sleeps at most 50,000 microseconds, so `stopped` and the deadline are
            // looked at about every 50 ms even when the server stays silent.
            if (pa_mainloop_prepare(loop, 50'000) < 0 || pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0) {
                answer.error = "the connection broke";
                break;
            }
        }
        pa_context_disconnect(context);
    }
    pa_context_unref(context);
    pa_mainloop_free(loop);
    return answer;
}

}  // namespace vantrel
