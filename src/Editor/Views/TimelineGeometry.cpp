#include "Editor/Views/TimelineGeometry.h"

#include "Editor/Views/SpeedBadge.h"

#include <cmath>

namespace vantrel::TimelineGeometry {

namespace {

// The smallest of 1, 2, 5, 10, 20, 50, … that is at least `n` (n >= 1), so
// thinned ticks still fall on round numbers of intervals.
double roundUpNice(double n) {
    if (!(n > 1)) return 1;
    if (!std::isfinite(n)) return n;
    double decade = std::pow(10.0, std::floor(std::log10(n)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * decade >= n) return m * decade;
    return 10 * decade;
}

}  // namespace

double safeDuration(double duration) { return std::isfinite(duration) && duration > 0 ? duration : 0; }

double scale(double width, double duration) { return width / std::max(safeDuration(duration), 0.1); }

double effectiveTrimEnd(double trimEnd, double duration) {
    const double d = safeDuration(duration);
    return trimEnd > 0 && trimEnd <= d ? trimEnd : d;
}

double rulerStep(double duration, double zoom) {
    const double z = std::isfinite(zoom) ? std::max(zoom, 1.0) : 1.0;
    const double visible = std::max(safeDuration(duration), 1.0) / z;
    for (double interval : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0})
        if (visible / interval <= 12) return interval;
    return 600;
}

std::vector<RulerTick> rulerTicks(double duration, double zoom, double k, double x0, double x1, double labelWidth) {
    std::vector<RulerTick> ticks;
    const double d = safeDuration(duration);
    const double step = rulerStep(d, zoom);
    const double pitch = k * step;  // points from one tick to the next
    if (!(pitch > 0) || !std::isfinite(pitch) || !(x1 >= x0)) return ticks;
    // Thin the ticks to at least minTickSpacing apart, and the labels so that
    // each ends before the next labelled tick. Both keep to whole multiples,
    // so a tick's look never depends on the stretch being painted.
    const double every = roundUpNice(std::ceil(minTickSpacing / pitch - 1e-9));
    const double labelSpan = std::max(labelWidth, 0.0) + labelOffset + labelGap;
    const double labelEvery = every * roundUpNice(std::ceil(labelSpan / (pitch * every) - 1e-9));
    const double lastIndex = std::floor((d + 0.0001) / step);
    // The first index at or right of x0 is computed, not searched for.
    const double first = std::ceil(std::max(x0, 0.0) / pitch / every - 1e-9) * every;
    const double last = std::min(lastIndex, std::floor(x1 / pitch + 1e-9));
    if (first > last) return ticks;
    // However large the indices, the loop runs at most once per minTickSpacing
    // of the stretch.
    const double count = std::min(std::floor((last - first) / every) + 1, (x1 - x0) / minTickSpacing + 2);
    ticks.reserve(size_t(count));
    for (double j = 0; j < count; ++j) {
        const double i = first + j * every;
        if (i > last) break;
        const double t = i * step;
        ticks.push_back({t, k * t, std::fmod(i, labelEvery) == 0});
    }
    return ticks;
}

QRectF clipRect(double start, double end, double k) {
    return {k * start + 1, clipTop, std::max(k * (end - start) - 2, 4.0), clipHeight};
}

QRectF trimShadeRect(double from, double to, double k) {
    return {k * from, videoTop, std::max(k * (to - from), 0.0), videoHeight};
}

QRectF speedBadgeRect(double start, double end, double k) {
    return {QPointF(k * start + 3, speedBadgeTop), SpeedBadge::frameSize(k * (end - start) - 6)};
}

QRectF trimHandleRect(double time, double k) { return {k * time - 6, videoTop, 12, videoHeight}; }

QRectF trimBarRect(double time, double k) { return {k * time - 3.5, videoTop, 7, videoHeight}; }

QRectF zoomPillRect(double time, double duration, double k) {
    return {k * time, 74.5, std::max(k * duration, 10.0), 23};
}

double markerEdgeZone(double pillWidth) { return std::max(0.15 * pillWidth, 6.0); }

EditorStore::MarkerDrag markerDragKind(double x0, double pillWidth) {
    const double e = markerEdgeZone(pillWidth);
    if (x0 < e) return EditorStore::MarkerDrag::resizeStart;
    if (x0 > pillWidth - e) return EditorStore::MarkerDrag::resizeEnd;
    return EditorStore::MarkerDrag::move;
}

QRectF captionPillRect(double start, double end, double k) {
    return {k * start, 108, std::max(k * captionLength(start, end), 14.0), 24};
}

QRectF musicBlockRect(double trimStart, double trimEnd, double k) {
    return {k * trimStart, 140, std::max(k * (trimEnd - trimStart), 20.0), 24};
}

QRectF addMusicRect(double labelWidth) { return {8, 140, labelWidth + 16, 24}; }

QRectF playheadColumn(double time, double k) { return {k * time - 6, 0, 12, laneHeight}; }

}  // namespace vantrel::TimelineGeometry
