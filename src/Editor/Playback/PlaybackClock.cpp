#include "Editor/Playback/PlaybackClock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vantrel {

void PlaybackClock::start(double now) {
    last_ = now;
    value_ = 0;
    paceFrom_ = heardFrom_ = std::nullopt;
    skip_ = 0;
}

double PlaybackClock::read(double now, std::optional<double> heard) {
    const double passed = std::max(0.0, now - last_);
    last_ = std::max(last_, now);
    const double free = value_ + passed;
    if (!heard || !std::isfinite(*heard)) {
        value_ = free;
        paceFrom_ = heardFrom_ = std::nullopt;
        return value_;
    }
    // Towards the sound's clock by at most kSlew of the time passed: a small
    // difference is gone at once, a large one in a few seconds.
    const double most = kSlew * passed;
    value_ = std::max(value_, free + std::clamp(*heard - free, -most, most));

    // A sound whose timing has settled runs at the host's pace; one still
    // settling (a server's first estimates) is only followed, never skipped.
    if (!paceFrom_) {
        paceFrom_ = now;
        heardFrom_ = heard;
    } else if (now - *paceFrom_ >= kPaceWindow) {
        const double pace = (*heard - *heardFrom_) / (now - *paceFrom_);
        if (std::fabs(pace - 1) < 0.05 && value_ - *heard > kSkipBehind) skip_ = value_ - *heard;
        paceFrom_ = now;
        heardFrom_ = heard;
    }
    return value_;
}

double PlaybackClock::takeSkip() { return std::exchange(skip_, 0.0); }

}  // namespace vantrel
