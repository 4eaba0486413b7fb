#include "Timeline/MarkedZoom.h"

#include "Timeline/SmoothedPath.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

constexpr double kPlacedAmount = 1.3;
constexpr double kPlacedLength = 5;
constexpr double kShortest = 0.3;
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
    std::erase_if(automatic, [&markers](const ZoomMarker& a) {
        return std::any_of(markers.begin(), markers.end(), [&a](const ZoomMarker& m) {
            return isMarkedZoom(m) && a.time <= m.time + m.duration && m.time <= a.time + a.duration;
        });
    });
}

}  // namespace vantrel
