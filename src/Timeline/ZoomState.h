#pragma once
// The virtual camera at one source time: how far it is zoomed, where it looks
// and how much of the marker's zoom is in effect. The zoom-in and zoom-out are
// spring shapes of the time since a marker's start or end, so any frame can be
// computed on its own and seeking, preview and export agree.
#include "Model/CursorSample.h"
#include "Model/TimedRecords.h"
#include "Timeline/SmoothedPath.h"

#include <optional>
#include <vector>

namespace vantrel {

struct ZoomState {
    double scale{1};  // magnification; 1 is the unzoomed view
    double x{0.5};    // focus point, 0..1 of the source (not clamped)
    double y{0.5};
    double weight{0};  // share of the marker's zoom in effect: 0 none, about 1 full
    bool operator==(const ZoomState&) const = default;
};

// The camera at source time `time`. `smoothedPath` may be null while the path
// has not been computed; the focus then follows the raw samples, and without
// any samples the marker's own point. Markers whose time, duration or amount is
// not a number are ignored.
ZoomState calculateZoomState(double time, const std::vector<ZoomMarker>& markers, const SmoothedPath* smoothedPath,
                             const std::vector<CursorSample>& rawPositions);

// The ripple of the latest click at or before `t`, for 0.6 s after it.
struct ClickRipple {
    double progress{};  // 0 at the click, 1 when it has faded
    double opacity{};
    bool operator==(const ClickRipple&) const = default;
};

// `clicks` are click times in any order; nothing when no ripple is showing.
std::optional<ClickRipple> clickRipple(double t, const std::vector<double>& clicks);

}  // namespace vantrel
