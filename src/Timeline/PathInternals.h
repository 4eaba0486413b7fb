#pragma once
// Shared inner loops of the pointer paths: the position look-up rule, a
// walking form of it for times that only grow, and the tremor filter.
#include "Model/CursorSample.h"
#include "Timeline/SmoothedPath.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

namespace vantrel::pathdetail {

// Step of the smoothed path.
constexpr double kSmoothStep = 0.008;
// Step of the follow path.
constexpr double kFollowStep = 0.016;
// Tremor below this distance (in source fractions) is held still.
constexpr double kDeadZone = 0.003;

inline double timeOf(const CursorSample& s) { return s.time; }
inline double timeOf(const PathSample& s) { return s.time; }

// The position rule shared by every look-up: before or at the first sample the
// first, at or after the last the last, otherwise linear between the pair of
// neighbouring samples with lo.time <= t < hi.time (the earlier sample when
// their span is not positive).
//
// Samples are in time order, so that pair is unique. Pointer samples and
// computed paths are spaced about evenly, so the search starts where `t` falls
// proportionally and gallops outwards from there to a small bracket before
// bisecting: a few probes near each other instead of twenty across the whole
// list (which for an hour-long path means cache misses at every level).
// Without `guess` it is plain bisection over the whole list, which on samples
// out of order picks the same pair as always.
template <class Sample>
std::optional<CursorPosition> positionAt(double t, const Sample* s, size_t n, bool guess = true) {
    if (n == 0) return std::nullopt;
    if (n == 1 || s[0].time >= t) return CursorPosition{s[0].x, s[0].y};
    if (t >= s[n - 1].time) return CursorPosition{s[n - 1].x, s[n - 1].y};
    // Invariant from here on: s[lo].time <= t < s[hi].time.
    size_t lo = 0, hi = n - 1;
    constexpr size_t kGuessFrom = 16;
    const double at = (t - s[0].time) / (s[n - 1].time - s[0].time) * static_cast<double>(n - 1);
    if (guess && n > kGuessFrom && at >= 1 && at < static_cast<double>(n - 1)) {
        const size_t i = static_cast<size_t>(at);
        if (s[i].time <= t) {
            lo = i;
            for (size_t step = 1;; step *= 2) {
                const size_t j = i + step;
                if (j >= hi) break;
                if (s[j].time > t) {
                    hi = j;
                    break;
                }
                lo = j;
            }
        } else {
            hi = i;
            for (size_t step = 1;; step *= 2) {
                if (step >= i) break;
                const size_t j = i - step;
                if (s[j].time <= t) {
                    lo = j;
                    break;
                }
                hi = j;
            }
        }
    }
    while (lo < hi - 1) {
        const size_t mid = (lo + hi) / 2;
        if (t >= s[mid].time) lo = mid;
        else hi = mid;
    }
    const double span = s[hi].time - s[lo].time;
    if (span <= 0) return CursorPosition{s[lo].x, s[lo].y};
    const double f = (t - s[lo].time) / span;
    return CursorPosition{s[lo].x + (s[hi].x - s[lo].x) * f, s[lo].y + (s[hi].y - s[lo].y) * f};
}

// positionAt for a run of times that never decreases. On samples in time order
// the pair the bisection finds is the only one with lo.time <= t < hi.time, so
// walking forward to it gives the identical result in constant amortised time;
// samples out of order fall back to plain bisection.
class PathWalker {
public:
    explicit PathWalker(const std::vector<PathSample>& s) : s_(s) {
        for (size_t i = 1; i < s.size(); ++i) {
            if (!(s[i - 1].time <= s[i].time)) {
                sorted_ = false;
                break;
            }
        }
    }

    CursorPosition at(double t) {
        const size_t n = s_.size();
        if (!sorted_) return *positionAt(t, s_.data(), n, false);
        if (t < last_) return *positionAt(t, s_.data(), n);
        last_ = t;
        if (n == 1 || s_[0].time >= t) return {s_[0].x, s_[0].y};
        if (t >= s_[n - 1].time) return {s_[n - 1].x, s_[n - 1].y};
        if (hi_ == 0) hi_ = 1;
        while (s_[hi_].time <= t) ++hi_;
        const PathSample& a = s_[hi_ - 1];
        const PathSample& b = s_[hi_];
        const double f = (t - a.time) / (b.time - a.time);
        return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
    }

private:
    const std::vector<PathSample>& s_;
    bool sorted_{true};
    size_t hi_{0};
    double last_{-INFINITY};
};

// The samples whose time and position are numbers, as path samples.
inline std::vector<PathSample> finiteSamples(const std::vector<CursorSample>& samples) {
    std::vector<PathSample> out;
    out.reserve(samples.size());
    for (const CursorSample& s : samples)
        if (std::isfinite(s.time) && std::isfinite(s.x) && std::isfinite(s.y)) out.push_back({s.time, s.x, s.y});
    return out;
}

// The tremor filter in place: each sample takes the last held position unless
// it lies 0.003 or more away from it, which makes it the new held position.
template <class Sample>
void filterShakeInPlace(std::vector<Sample>& s) {
    if (s.size() < 2) return;
    double hx = s[0].x, hy = s[0].y;
    for (size_t i = 1; i < s.size(); ++i) {
        const double dx = s[i].x - hx, dy = s[i].y - hy;
        if (std::sqrt(dx * dx + dy * dy) < kDeadZone) {
            s[i].x = hx;
            s[i].y = hy;
        } else {
            hx = s[i].x;
            hy = s[i].y;
        }
    }
}

// The most samples a computed path holds: about six days at 8 ms. Sample times
// far beyond any take (a broken document) stop here instead of filling memory.
constexpr size_t kMaxPathSamples = size_t{1} << 26;

// How many times stepTimes will emit, for reserving.
inline size_t stepCount(double first, double last, double step) {
    const double n = (last - first) / step + 2;
    if (!(n > 0)) return 0;
    return n >= static_cast<double>(kMaxPathSamples) ? kMaxPathSamples : static_cast<size_t>(n);
}

// Calls `emit` with first, first + step, ... (by repeated addition) while the
// time stays at or below last + step. Stops if adding a step no longer moves
// the time, or after kMaxPathSamples times, so no input loops for ever.
template <class Emit>
void stepTimes(double first, double last, double step, Emit emit) {
    const double limit = last + step;
    double f = first;
    for (size_t count = 0; f <= limit && count < kMaxPathSamples; ++count) {
        emit(f);
        const double next = f + step;
        if (!(next > f)) break;
        f = next;
    }
}

}  // namespace vantrel::pathdetail
