#include "Platform/Audio/NullAudioOutput.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

NullAudioOutput::NullAudioOutput(Scheduler& scheduler, double interval) : scheduler_(scheduler), interval_(interval) {}

bool NullAudioOutput::start(Render render) {
    if (running_) return true;
    render_ = std::move(render);
    framesAtStart_ = rendered_.load();
    startedAt_ = scheduler_.now();
    running_ = true;
    pull();
    task_ = scheduler_.every(interval_, [this] { pull(); });
    return true;
}

// What was rendered counts as heard: the next run starts from it, as with
// the sound server's stream.
void NullAudioOutput::stop() {
    task_.reset();
    running_ = false;
}

// Counted from the start rather than added up per pull, so the clock does not
// drift from the scheduler's however the pulls fall.
uint64_t NullAudioOutput::heardBy(double now) const {
    const double elapsed = std::max(0.0, now - startedAt_.load());
    return framesAtStart_.load() + uint64_t(std::floor(elapsed * kSampleRate + 1e-6));
}

uint64_t NullAudioOutput::playedFrames() const {
    if (!running_) return rendered_.load();
    return std::min(rendered_.load(), heardBy(scheduler_.now()));
}

void NullAudioOutput::pull() {
    const uint64_t target = heardBy(scheduler_.now() + interval_);
    const uint64_t have = rendered_.load();
    if (target <= have) return;
    const size_t n = size_t(target - have);
    scratch_.assign(n * kChannels, 0.0f);
    if (render_) render_(scratch_.data(), n);
    rendered_.store(target);
}

}  // namespace vantrel
