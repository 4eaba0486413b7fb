#include "Platform/Audio/NullAudioOutput.h"

#include <cmath>

namespace vantrel {

NullAudioOutput::NullAudioOutput(Scheduler& scheduler, double interval) : scheduler_(scheduler), interval_(interval) {}

bool NullAudioOutput::start(Render render) {
    render_ = std::move(render);
    startedAt_ = scheduler_.now();
    framesAtStart_ = frames_.load();
    task_ = scheduler_.every(interval_, [this] { pull(); });
    return true;
}

void NullAudioOutput::stop() {
    if (task_) pull();
    task_.reset();
}

// Counted from the start rather than added up per pull, so the clock does not
// drift from the scheduler's however the pulls fall.
void NullAudioOutput::pull() {
    const double elapsed = std::max(0.0, scheduler_.now() - startedAt_);
    const auto target = framesAtStart_ + uint64_t(std::floor(elapsed * kSampleRate + 1e-6));
    const uint64_t have = frames_.load();
    if (target <= have) return;
    const size_t n = size_t(target - have);
    scratch_.assign(n * kChannels, 0.0f);
    if (render_) render_(scratch_.data(), n);
    frames_.store(target);
}

}  // namespace vantrel
