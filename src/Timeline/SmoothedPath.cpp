#include "Timeline/SmoothedPath.h"

#include "Timeline/PathInternals.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

using namespace pathdetail;

namespace {

// Samples of the first and last position added at each end, so the spring
// starts and ends at rest on the real path (0.352 s at 8 ms).
constexpr int kGuard = 44;
// Damping ratios from here up are run as a critically damped spring.
constexpr double kCriticalFrom = 0.99;
// Smallest damped frequency used as a divisor.
constexpr double kSmallestDampedFrequency = 0.0001;

// The spring over [begin, end) in iterator order, in place: each sample's
// position is its target on the way in and the spring's position on the way
// out. The step is 8 ms whatever the samples' times say. Constants are worked
// out once per run, not per sample.
template <class It>
void runSpring(It begin, It end, const CursorPhysics& ph) {
    if (begin == end) return;
    const double k = ph.stiffness, c = ph.damping, m = ph.mass, h = kSmoothStep;
    const double omega = std::sqrt(k / m);
    const double zeta = c / (2 * std::sqrt(k * m));
    const double g = std::exp(-omega * h);
    const double ed = std::exp(-zeta * omega * h);
    const double wd = omega * std::sqrt(1 - zeta * zeta);
    const double sn = std::sin(wd * h), cs = std::cos(wd * h);
    const double zw = zeta * omega;
    const double wdDivisor = std::max(wd, kSmallestDampedFrequency);
    const bool under = zeta < kCriticalFrom;

    double px = begin->x, py = begin->y, vx = 0, vy = 0;
    // Exact solution of the spring towards a target that holds still for one
    // step, per axis.
    auto step = [&](double& p, double& v, double target) {
        const double d = p - target;
        double nd, nv;
        if (under) {
            const double e = (v + zw * d) / wdDivisor;
            nd = (e * sn + d * cs) * ed;
            nv = ((wd * e - zw * d) * cs - (zw * e + wd * d) * sn) * ed;
        } else {
            const double f = (v + omega * d) * h + d;
            nd = f * g;
            nv = (v + omega * d - omega * f) * g;
        }
        p = target + nd;
        v = nv;
        return p;
    };
    for (It it = begin; it != end; ++it) {
        it->x = step(px, vx, it->x);
        it->y = step(py, vy, it->y);
    }
}

}  // namespace

CursorPhysics CursorPhysics::forPreset(CursorPresetName preset) {
    switch (preset) {
        case CursorPresetName::smooth: return {550, 32, 1.4};
        case CursorPresetName::snappy: return {900, 38, 1.2};
        case CursorPresetName::slow: return {220, 48, 2.5};
    }
    return {900, 38, 1.2};
}

std::vector<CursorSample> filterShake(const std::vector<CursorSample>& samples) {
    std::vector<CursorSample> out = samples;
    filterShakeInPlace(out);
    return out;
}

std::vector<PathSample> springPass(const std::vector<PathSample>& samples, const CursorPhysics& physics) {
    std::vector<PathSample> out = samples;
    runSpring(out.begin(), out.end(), physics);
    return out;
}

SmoothedPath computeSmoothedPath(const std::vector<CursorSample>& samples, CursorPresetName preset) {
    std::vector<PathSample> filtered = finiteSamples(samples);
    if (filtered.empty()) return {};
    if (filtered.size() == 1) return {{filtered.front()}};
    filterShakeInPlace(filtered);

    const double first = filtered.front().time, last = filtered.back().time;
    // The resampled list with room for the guard samples at both ends.
    std::vector<PathSample> ext;
    ext.reserve(stepCount(first, last, kSmoothStep) + 2 * kGuard);
    ext.resize(kGuard);
    PathWalker walker(filtered);
    stepTimes(first, last, kSmoothStep, [&](double f) {
        const CursorPosition p = walker.at(f);
        ext.push_back({f, p.x, p.y});
    });
    const size_t n = ext.size() - kGuard;
    // Samples out of time order can leave nothing to resample.
    if (n == 0) return {};
    if (n == 1) return {{ext.back()}};

    const PathSample head = ext[kGuard], tail = ext.back();
    for (int i = 0; i < kGuard; ++i) ext[i] = {head.time - (kGuard - i) * kSmoothStep, head.x, head.y};
    for (int i = 1; i <= kGuard; ++i) ext.push_back({tail.time + i * kSmoothStep, tail.x, tail.y});

    // Forwards, then backwards over the forward result: the backward run
    // cancels the lag of the forward one, so the cursor is not late.
    const CursorPhysics physics = CursorPhysics::forPreset(preset);
    runSpring(ext.begin(), ext.end(), physics);
    runSpring(ext.rbegin(), ext.rend(), physics);

    // Dropping the guards in place saves a second path-sized allocation.
    ext.resize(kGuard + n);
    ext.erase(ext.begin(), ext.begin() + kGuard);
    SmoothedPath path{std::move(ext)};
    for (PathSample& s : path.samples) {
        s.x = std::clamp(s.x, 0.0, 1.0);
        s.y = std::clamp(s.y, 0.0, 1.0);
    }
    return path;
}

std::optional<CursorPosition> cursorAtTime(double t, const std::vector<CursorSample>& samples) {
    return positionAt(t, samples.data(), samples.size());
}

std::optional<CursorPosition> smoothedPosition(double t, const SmoothedPath& path) {
    return positionAt(t, path.samples.data(), path.samples.size());
}

}  // namespace vantrel
