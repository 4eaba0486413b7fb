#include "Timeline/ZoomState.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// Zoom-in: step response of an underdamped spring with decay rate 80/9 per
// second and damped angular frequency 20·√2/9 rad/s.
constexpr double kInDecay = 8.88888888888889;
constexpr double kInFrequency = 3.1426968052735456;
constexpr double kInRatio = 2.8284271247461894;
// Zoom-out: step response of a critically damped spring with rate 6·√2.
constexpr double kOutRate = 8.485281374238571;
// How long the zoom-out lasts before the camera is exactly unzoomed.
constexpr double kOutLength = 1;
// How long a click's ripple shows.
constexpr double kRippleLength = 0.6;

bool usable(const ZoomMarker& m) {
    return std::isfinite(m.time) && std::isfinite(m.duration) && std::isfinite(m.amount);
}

CursorPosition focusAt(double t, const ZoomMarker& m, const SmoothedPath* path, const std::vector<CursorSample>& raw) {
    if (path) {
        if (auto p = smoothedPosition(t, *path)) return *p;
    }
    if (auto p = cursorAtTime(t, raw)) return *p;
    return {m.x, m.y};
}

}  // namespace

ZoomState calculateZoomState(double time, const std::vector<ZoomMarker>& markers, const SmoothedPath* smoothedPath,
                             const std::vector<CursorSample>& rawPositions) {
    // One pass finds both the first marker covering `time` and the marker that
    // ended last at or before it (the first of equal ends). Comparisons with a
    // time that is not a number fail on their own; whether the chosen markers
    // are usable is checked once afterwards, and only a broken list (rare) is
    // searched again the careful way.
    const ZoomMarker* active = nullptr;
    const ZoomMarker* previous = nullptr;
    double previousEnd = -INFINITY;
    for (const ZoomMarker& m : markers) {
        const double end = m.time + m.duration;
        if ((m.time <= time) & (time <= end)) {
            active = &m;
            break;
        }
        // Without a branch: which marker ended last changes unpredictably.
        const bool later = (end <= time) & (end > previousEnd);
        previous = later ? &m : previous;
        previousEnd = later ? end : previousEnd;
    }
    if ((active && !usable(*active)) || (!active && previous && !usable(*previous))) {
        active = previous = nullptr;
        previousEnd = -INFINITY;
        for (const ZoomMarker& m : markers) {
            if (!usable(m)) continue;
            const double end = m.time + m.duration;
            if (m.time <= time && time <= end) {
                active = &m;
                break;
            }
            if (end <= time && end > previousEnd) {
                previous = &m;
                previousEnd = end;
            }
        }
    }

    if (active) {
        const double p = std::max(std::min(time - active->time, 1.0), 0.0);
        const double w =
            1 - std::exp(-kInDecay * p) * (std::cos(kInFrequency * p) + kInRatio * std::sin(kInFrequency * p));
        const CursorPosition f = focusAt(time, *active, smoothedPath, rawPositions);
        return {1 + (active->amount - 1) * w, 0.5 + (f.x - 0.5) * w, 0.5 + (f.y - 0.5) * w, w};
    }
    if (previous && time - previousEnd < kOutLength) {
        const double d = std::max(time - previousEnd, 0.0);
        const double c = 1 - std::exp(-kOutRate * d) * (1 + kOutRate * d);
        // The zoom-out leaves from where the focus was when the marker ended.
        const CursorPosition f = focusAt(previousEnd, *previous, smoothedPath, rawPositions);
        return {previous->amount + (1 - previous->amount) * c, f.x + (0.5 - f.x) * c, f.y + (0.5 - f.y) * c, 1 - c};
    }
    return {};
}

std::optional<ClickRipple> clickRipple(double t, const std::vector<double>& clicks) {
    // Clicks may come in any order, so this is one pass for the latest click at
    // or before t; it has no branches that depend on the data.
    double latest = -INFINITY;
    for (double c : clicks) latest = (c <= t && c > latest) ? c : latest;
    if (latest == -INFINITY) return std::nullopt;
    const double age = t - latest;
    if (age > kRippleLength) return std::nullopt;
    const double progress = age / kRippleLength;
    return ClickRipple{progress, 1 - progress};
}

}  // namespace vantrel
