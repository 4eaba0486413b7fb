#include "Timeline/AutoZoom.h"

#include "Model/Uuid.h"
#include "Timeline/SmoothedPath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace vantrel {

namespace {

constexpr double kBurstGap = 2.5;     // an event this soon after a burst's last joins it
constexpr double kLeadIn = 0.4;       // a marker starts this long before its burst
constexpr double kTail = 2.0;         // and runs this long after it
constexpr double kShortest = 2.5;     // shortest marker
constexpr double kLongest = 8;        // longest marker of clicks alone
constexpr double kLongestTyped = 30;  // longest marker of a burst with typing
constexpr double kEndFloor = 0.3;     // a marker cut at the end keeps at least this
constexpr double kEndMinimum = 1;     // and is dropped when shorter than this
constexpr double kMergeGap = 1.5;     // markers closer than this become one

struct Activity {
    double time;
    CursorPosition pos;
    bool typed;
    bool hold;
};

struct Cluster {
    double first;
    double last;
    double sumX;
    double sumY;
    size_t count;
    bool typed;
};

double clamp01(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }

}  // namespace

std::vector<ZoomMarker> generateAutoZoomMarkers(const std::vector<double>& clickTimestamps,
                                                const std::vector<ClickPoint>& clickPositions,
                                                const std::vector<double>& keyTimestamps,
                                                const std::vector<double>& scrollTimestamps,
                                                const std::vector<CursorSample>& cursor, double duration,
                                                double amount) {
    if (!(std::isfinite(duration) && duration > 0)) return {};
    auto usable = [duration](double t) { return std::isfinite(t) && t >= 0 && t <= duration; };
    auto pointerAt = [&cursor](double t) { return cursorAtTime(t, cursor).value_or(CursorPosition{0.5, 0.5}); };

    std::vector<Activity> clicks;
    clicks.reserve(clickTimestamps.size());
    for (size_t i = 0; i < clickTimestamps.size(); ++i) {
        const double t = clickTimestamps[i];
        if (!usable(t)) continue;
        CursorPosition pos;
        if (i < clickPositions.size() && std::isfinite(clickPositions[i].x) && std::isfinite(clickPositions[i].y))
            pos = {clickPositions[i].x, clickPositions[i].y};
        else pos = pointerAt(t);
        clicks.push_back({t, pos, false, false});
    }
    // Scrolls alone never make markers.
    if (clickTimestamps.empty() && keyTimestamps.empty()) return {};
    auto byTime = [](const Activity& a, const Activity& b) { return a.time < b.time; };
    std::stable_sort(clicks.begin(), clicks.end(), byTime);

    std::vector<Activity> all = clicks;
    all.reserve(clicks.size() + keyTimestamps.size() + scrollTimestamps.size());
    for (double t : keyTimestamps) {
        if (!usable(t)) continue;
        // Key presses say when, never where: they take the place of the latest
        // click at or before them.
        auto after =
            std::upper_bound(clicks.begin(), clicks.end(), t, [](double v, const Activity& a) { return v < a.time; });
        const CursorPosition pos = after == clicks.begin() ? pointerAt(t) : std::prev(after)->pos;
        all.push_back({t, pos, true, false});
    }
    for (double t : scrollTimestamps)
        if (usable(t)) all.push_back({t, {0, 0}, false, true});
    std::stable_sort(all.begin(), all.end(), byTime);

    std::vector<Cluster> clusters;
    for (const Activity& a : all) {
        Cluster* last = clusters.empty() ? nullptr : &clusters.back();
        const bool joins = last && a.time - last->last <= kBurstGap;
        if (a.hold) {
            if (joins) last->last = a.time;
            continue;
        }
        if (joins) {
            last->sumX += a.pos.x;
            last->sumY += a.pos.y;
            ++last->count;
            last->last = a.time;
            last->typed = last->typed || a.typed;
        } else {
            clusters.push_back({a.time, a.time, a.pos.x, a.pos.y, 1, a.typed});
        }
    }

    std::vector<ZoomMarker> markers;
    for (const Cluster& c : clusters) {
        const double s = std::max(c.first - kLeadIn, 0.0);
        const double longest = c.typed ? kLongestTyped : kLongest;
        double len = (c.last + kTail) - s;
        if (!(len >= kShortest)) len = kShortest;
        len = std::min(len, longest);
        if (s + len > duration) {
            len = std::max(duration - s, kEndFloor);
            if (len < kEndMinimum) continue;
        }
        if (!markers.empty()) {
            ZoomMarker& prev = markers.back();
            const double prevEnd = prev.time + prev.duration;
            if (s < prevEnd + kMergeGap) {
                // The earlier marker keeps its start, amount and focus and grows to
                // cover this burst too, within this burst's longest length.
                prev.duration = std::min(std::min(duration, std::max(prevEnd, s + len)) - prev.time, longest);
                continue;
            }
        }
        const double n = static_cast<double>(c.count);
        markers.push_back({"auto-" + newUuidString(), s, len, amount, clamp01(c.sumX / n), clamp01(c.sumY / n)});
    }
    return markers;
}

}  // namespace vantrel
