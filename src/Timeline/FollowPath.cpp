#include "Timeline/FollowPath.h"

#include "Timeline/PathInternals.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

using namespace pathdetail;

namespace {

// Aspects closer than this ratio need no window.
constexpr double kAspectCloseness = 0.95;
// Range normalisation needs more samples than this.
constexpr size_t kNormaliseAbove = 10;
constexpr double kSmallestRange = 0.01;
constexpr double kWidestRange = 0.65;
// The pointer may move this fraction of the window either side of the anchor
// before the window follows.
constexpr double kDeadBand = 0.1;
// Share of the remaining distance the window covers in one step.
constexpr double kApproach = 0.85;

double spread(double v, double lo, double range) {
    const double r = std::clamp((v - lo) / range, 0.0, 1.0);
    return std::isnan(r) ? 0 : r;
}

// The centre that brings the pointer back to the edge of the band around the
// anchor point, or the current centre while it is inside the band.
double target(double c, double p, double size, double half, double anchor) {
    if (size >= 1) return c;
    const double a = c - half + anchor * size;
    const double lo = a - kDeadBand * size, hi = a + kDeadBand * size;
    double t = c;
    if (p < lo) t = c - (lo - p);
    else if (p > hi) t = c + (p - hi);
    return std::clamp(t, half, 1 - half);
}

}  // namespace

SmoothedPath computeFollowPath(const std::vector<CursorSample>& samples, double videoAspect, double targetAspect,
                               double anchorX, double anchorY) {
    std::vector<PathSample> pts = finiteSamples(samples);
    if (pts.empty()) return {};

    const double r = targetAspect / videoAspect;
    // Aspects that are not positive numbers describe no window.
    if (!(std::isfinite(r) && r > 0)) return {};
    if (std::min(r, 1 / r) >= kAspectCloseness) return {};
    const double ww = r < 1 ? r : 1, wh = r < 1 ? 1 : 1 / r;
    const double hw = ww / 2, hh = wh / 2;

    // A pointer that stays within a band of the screen is spread over the whole
    // width before the window follows it.
    if (pts.size() > kNormaliseAbove) {
        auto [minXIt, maxXIt] = std::minmax_element(pts.begin(), pts.end(), [](auto& a, auto& b) { return a.x < b.x; });
        auto [minYIt, maxYIt] = std::minmax_element(pts.begin(), pts.end(), [](auto& a, auto& b) { return a.y < b.y; });
        const double minX = minXIt->x, rangeX = maxXIt->x - minX;
        const double minY = minYIt->y, rangeY = maxYIt->y - minY;
        if (kSmallestRange < rangeX && rangeX < kWidestRange) {
            const bool spreadY = rangeY > kSmallestRange;
            for (PathSample& s : pts) {
                s.x = spread(s.x, minX, rangeX);
                if (spreadY) s.y = spread(s.y, minY, rangeY);
            }
        }
    }
    filterShakeInPlace(pts);

    double cx = std::clamp(pts[0].x + (0.5 - anchorX) * ww, hw, 1 - hw);
    double cy = std::clamp(pts[0].y + (0.5 - anchorY) * wh, hh, 1 - hh);

    SmoothedPath path;
    const double first = pts.front().time, last = pts.back().time;
    path.samples.reserve(stepCount(first, last, kFollowStep));
    PathWalker walker(pts);
    stepTimes(first, last, kFollowStep, [&](double t) {
        const CursorPosition p = walker.at(t);
        const double tx = target(cx, p.x, ww, hw, anchorX);
        const double ty = target(cy, p.y, wh, hh, anchorY);
        cx = std::clamp(cx + (tx - cx) * kApproach, hw, 1 - hw);
        cy = std::clamp(cy + (ty - cy) * kApproach, hh, 1 - hh);
        path.samples.push_back({t, cx, cy});
    });
    return path;
}

}  // namespace vantrel
