#pragma once
// Wall-clock timing and the order statistics the benchmarks print.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace vantrel::bench {

using Clock = std::chrono::steady_clock;

// A duration in milliseconds.
inline double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The middle sample (the upper one of an even count); 0 without samples.
inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The nearest-rank percentile, `p` in (0, 1]: 1 gives the largest sample;
// 0 without samples.
inline double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double rank = std::ceil(p * double(v.size()));
    return v[std::clamp(size_t(std::max(rank, 1.0)), size_t(1), v.size()) - 1];
}

}  // namespace vantrel::bench
