#include "Audio/PeakLimiter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vantrel {

// The gain is built in three steps, each frame:
// 1. the gain this frame needs (ceiling / its peak, at most 1), lowest over the
//    last `window_` frames: a peak keeps the gain down while it is ahead in the
//    delay line and for the hold time after it;
// 2. a slow return towards that gain when it rises (the release), an instant
//    fall when it drops;
// 3. the mean of the last `smoothing_` of those, so the fall is a ramp rather
//    than a step.
// The ramp ends exactly when the peak leaves the delay line: every value in the
// mean is at most the gain that frame needs, so the peak cannot pass the ceiling.
PeakLimiter::PeakLimiter(double sampleRate, Options o)
    : ceiling_(std::pow(10.0f, o.ceilingDb / 20.0f)),
      window_(0),
      smoothing_(size_t(std::max(1.0, std::round(o.lookAhead * sampleRate)))),
      releaseCoef_(o.release > 0 ? std::exp(-1.0 / (o.release * sampleRate)) : 0.0),
      recent_(smoothing_, 1.0),
      recentSum_(double(smoothing_)),
      delay_(2 * (smoothing_ - 1), 0.0f) {
    window_ = smoothing_ + size_t(std::max(0.0, std::round(o.hold * sampleRate)));
}

void PeakLimiter::process(float* left, float* right, size_t n) {
    for (size_t i = 0; i < n; ++i, ++frame_) {
        const float peak = std::max(std::fabs(left[i]), std::fabs(right[i]));
        // A sample that is not a number leaves the gain alone.
        const float needed = peak > ceiling_ ? ceiling_ / peak : 1.0f;

        while (!minimum_.empty() && minimum_.back().second >= needed) minimum_.pop_back();
        minimum_.emplace_back(frame_, needed);
        while (minimum_.front().first + window_ <= frame_) minimum_.pop_front();
        const double lowest = minimum_.front().second;

        released_ = lowest < released_ ? lowest : lowest - (lowest - released_) * releaseCoef_;

        recentSum_ += released_ - recent_[recentAt_];
        recent_[recentAt_] = released_;
        if (++recentAt_ == smoothing_) {
            recentAt_ = 0;
            // Summed afresh once a round, so rounding cannot creep in over hours.
            recentSum_ = std::accumulate(recent_.begin(), recent_.end(), 0.0);
        }
        const float gain = float(std::min(1.0, recentSum_ / double(smoothing_)));

        float l = left[i], r = right[i];
        if (!delay_.empty()) {
            std::swap(l, delay_[2 * delayAt_]);
            std::swap(r, delay_[2 * delayAt_ + 1]);
            if (++delayAt_ * 2 == delay_.size()) delayAt_ = 0;
        }
        // The clamp only catches rounding: the gain already keeps the peak down.
        left[i] = std::clamp(l * gain, -ceiling_, ceiling_);
        right[i] = std::clamp(r * gain, -ceiling_, ceiling_);
    }
}

}  // namespace vantrel
