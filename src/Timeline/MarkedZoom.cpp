#include "Timeline/MarkedZoom.h"

#include "Timeline/SmoothedPath.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vantrel {

namespace {

constexpr double kPlacedAmount = 1.3;
constexpr double kPlacedLength = 5;
constexpr double kShortest = 0.3;
constexpr double kShortestPiece = 1;  // what is left of an automatic zoom beside a mark
constexpr const char* kMarkPrefix = "mark-";

double clamp01(double v) { return std::isnan(v) ? 0.5 : std::clamp(v, 0.0, 1.0); }

}  // namespace

ZoomMarker placedZoomMarker(std::string id, double time, double x, double y, double duration) {
    const double start = std::max(0.0, std::min(std::max(duration - kShortest, 0.0), time));
    const double length = std::min(kPlacedLength, std::max(kShortest, duration - start));
    return {std::move(id), start, length, kPlacedAmount, x, y};
}

std::vector<ZoomMarker> markedZoomMarkers(const std::vector<double>& zoomTimestamps,
                                          const std::vector<CursorSample>& cursor, double duration) {
    std::vector<ZoomMarker> markers;
    if (!(std::isfinite(duration) && duration > 0)) return markers;
    for (size_t i = 0; i < zoomTimestamps.size(); ++i) {
        const double t = zoomTimestamps[i];
        // A mark the capture program wrote after the video ended (the hot key
        // pressed with Stop) has no picture to zoom into.
        if (!(std::isfinite(t) && t >= 0 && t <= duration)) continue;
        const CursorPosition at = cursorAtTime(t, cursor).value_or(CursorPosition{0.5, 0.5});
        markers.push_back(
            placedZoomMarker(kMarkPrefix + std::to_string(i + 1), t, clamp01(at.x), clamp01(at.y), duration));
    }
    return markers;
}

bool isMarkedZoom(const ZoomMarker& marker) { return marker.id.starts_with(kMarkPrefix); }

void giveWayToMarkedZooms(std::vector<ZoomMarker>& automatic, const std::vector<ZoomMarker>& markers) {
    std::vector<const ZoomMarker*> marks;
    for (const ZoomMarker& m : markers)
        if (isMarkedZoom(m) && std::isfinite(m.time) && std::isfinite(m.duration) && m.duration > 0)
            marks.push_back(&m);
    if (marks.empty()) return;

    std::vector<ZoomMarker> shared;
    shared.reserve(automatic.size());
    for (ZoomMarker& a : automatic) {
        // The spans of the zoom left over, in time order; every mark takes its
        // own span out of them.
        std::vector<std::pair<double, double>> left{{a.time, a.time + a.duration}};
        bool cut = false;
        for (const ZoomMarker* m : marks) {
            const double from = m->time, to = m->time + m->duration;
            std::vector<std::pair<double, double>> next;
            for (const auto& [start, end] : left) {
                if (!(start < to && from < end)) {
                    next.emplace_back(start, end);
                    continue;
                }
                cut = true;
                if (start < from) next.emplace_back(start, from);
                if (to < end) next.emplace_back(to, end);
            }
            left = std::move(next);
        }
        if (!cut) {
            shared.push_back(std::move(a));
            continue;
        }
        // A piece too short to zoom in and settle goes. The first piece left
        // keeps the zoom's identifier, the others add their number to it, so
        // that the same zoom and marks always give the same names.
        int piece = 0;
        for (const auto& [start, end] : left) {
            if (!(end - start >= kShortestPiece)) continue;
            ZoomMarker p = a;
            if (++piece > 1) p.id += "-" + std::to_string(piece);
            p.time = start;
            p.duration = end - start;
            shared.push_back(std::move(p));
        }
    }
    automatic = std::move(shared);
}

}  // namespace vantrel
