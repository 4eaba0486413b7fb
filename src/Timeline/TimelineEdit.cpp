#include "Timeline/TimelineEdit.h"

#include "Platform/Base/NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace vantrel::TimelineEdit {

namespace {

// A kept span shorter than this becomes a span of exactly this length, so the
// output is never empty.
constexpr double kShortestSpan = 0.05;
// Cuts and keep ranges of this length or less are slivers and are dropped.
constexpr double kSliver = 0.02;
// Cuts that nearly touch are joined.
constexpr double kJoinGap = 0.01;
// A range matches a clip when both ends are this close.
constexpr double kMatch = 0.01;
// How far past a range's ends a time still maps.
constexpr double kEdge = 0.0005;

struct Span {
    double start;
    double end;
};

// A recording length or trim that is not a number is treated as absent, so
// nothing downstream ever sees an infinite or undefined span.
Span trimmedSpan(double duration, double trimStart, double trimEnd) {
    if (!std::isfinite(duration)) duration = 0;
    if (!std::isfinite(trimStart)) trimStart = 0;
    double end = (trimEnd > 0 && trimEnd <= duration) ? trimEnd : duration;
    double start = std::max(std::min(trimStart, end), 0.0);
    return {start, end};
}

bool finite(const TimeRange& r) { return std::isfinite(r.start) && std::isfinite(r.end); }

// What the removed ranges leave of the span: sorted, disjoint pieces longer
// than a sliver; empty when the cuts cover it all.
std::vector<TimeRange> cutsLeave(const Span& span, const std::vector<TimeRange>& removed) {
    std::vector<TimeRange> cuts;
    cuts.reserve(removed.size());
    for (const TimeRange& r : removed) {
        if (!finite(r)) continue;
        TimeRange c{std::max(std::min(r.start, r.end), span.start), std::min(std::max(r.start, r.end), span.end)};
        if (c.end - c.start > kSliver) cuts.push_back(c);
    }
    std::sort(cuts.begin(), cuts.end(), [](const TimeRange& a, const TimeRange& b) { return a.start < b.start; });

    std::vector<TimeRange> merged;
    for (const TimeRange& c : cuts) {
        if (!merged.empty() && c.start - merged.back().end <= kJoinGap)
            merged.back().end = std::max(merged.back().end, c.end);
        else merged.push_back(c);
    }

    std::vector<TimeRange> keep;
    double cursor = span.start;
    for (const TimeRange& c : merged) {
        if (c.start - cursor > kSliver) keep.push_back({cursor, c.start});
        cursor = std::max(cursor, c.end);
    }
    if (span.end - cursor > kSliver) keep.push_back({cursor, span.end});
    return keep;
}

}  // namespace

std::string Segment::id() const { return formatShortest(start) + "-" + formatShortest(end); }

std::vector<TimeRange> keepRanges(double duration, double trimStart, double trimEnd,
                                  const std::vector<TimeRange>& removed) {
    const Span span = trimmedSpan(duration, trimStart, trimEnd);
    if (span.end - span.start < kShortestSpan) return {{span.start, span.start + kShortestSpan}};
    std::vector<TimeRange> keep = cutsLeave(span, removed);
    // Cuts that cover everything would leave nothing to play; keep the span.
    if (keep.empty()) keep.push_back({span.start, span.end});
    return keep;
}

bool keepsNothing(double duration, double trimStart, double trimEnd, const std::vector<TimeRange>& removed) {
    const Span span = trimmedSpan(duration, trimStart, trimEnd);
    if (span.end - span.start < kShortestSpan) return false;
    return cutsLeave(span, removed).empty();
}

std::vector<Segment> segments(double duration, double trimStart, double trimEnd, const std::vector<double>& cutPoints,
                              const std::vector<TimeRange>& removed) {
    const Span span = trimmedSpan(duration, trimStart, trimEnd);
    std::vector<double> bounds;
    bounds.reserve(cutPoints.size() + 2);
    bounds.push_back(span.start);
    for (double p : cutPoints)
        if (span.start + kShortestSpan < p && p < span.end - kShortestSpan) bounds.push_back(p);
    std::sort(bounds.begin() + 1, bounds.end());
    bounds.erase(std::unique(bounds.begin() + 1, bounds.end()), bounds.end());
    bounds.push_back(span.end);

    std::vector<Segment> out;
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        const double a = bounds[i], b = bounds[i + 1];
        if (b - a < kSliver) continue;
        const double mid = (a + b) / 2;
        bool isRemoved = false;
        for (const TimeRange& r : removed) {
            if (finite(r) && std::min(r.start, r.end) <= mid && mid < std::max(r.start, r.end)) {
                isRemoved = true;
                break;
            }
        }
        out.push_back({a, b, isRemoved});
    }
    return out;
}

std::vector<TimeRange> toggleRemove(const std::vector<TimeRange>& removed, const Segment& segment, bool remove) {
    std::vector<TimeRange> out;
    out.reserve(removed.size() + 1);
    for (const TimeRange& r : removed) {
        const bool matches = std::abs(r.start - segment.start) <= kMatch && std::abs(r.end - segment.end) <= kMatch;
        if (!matches) out.push_back(r);
    }
    if (remove) {
        out.push_back({segment.start, segment.end});
        // A stored range whose start is not a number sorts last instead of
        // breaking the ordering; the range itself is kept as it was.
        std::stable_sort(out.begin(), out.end(), [](const TimeRange& a, const TimeRange& b) {
            if (std::isnan(a.start)) return false;
            return std::isnan(b.start) || a.start < b.start;
        });
    }
    return out;
}

double duration(const std::vector<TimeRange>& ranges) {
    double sum = 0;
    for (const TimeRange& r : ranges) sum += std::max(r.end - r.start, 0.0);
    return sum;
}

std::optional<double> sourceToOutput(double t, const std::vector<TimeRange>& keep) {
    double sum = 0;
    for (const TimeRange& r : keep) {
        if (r.start - t > kEdge) return std::nullopt;
        if (r.end + kEdge >= t) return sum + (t - r.start);
        sum += r.end - r.start;
    }
    return std::nullopt;
}

double outputToSource(double t, const std::vector<TimeRange>& keep) {
    if (keep.empty()) return 0;
    double r = t < 0 ? 0 : t;
    for (const TimeRange& k : keep) {
        const double len = k.end - k.start;
        if (r <= len) return k.start + r;
        r -= len;
    }
    return keep.back().end;
}

std::optional<TimeRange> removedRange(double t, const std::vector<TimeRange>& removed) {
    for (const TimeRange& r : removed)
        if (std::min(r.start, r.end) <= t && t < std::max(r.start, r.end)) return r;
    return std::nullopt;
}

}  // namespace vantrel::TimelineEdit
