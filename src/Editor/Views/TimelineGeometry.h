#pragma once
// Where everything of the classic timeline's lane area lies: the time scale,
// the ruler's ticks, and the rectangle of every element, in points from the
// lane area's top-left corner. Pure functions of numbers, so the lanes, their
// tests and the Studio timeline can share them.
#include "Editor/Store/EditorStore.h"

#include <QtCore/QRectF>

#include <algorithm>
#include <vector>

namespace vantrel::TimelineGeometry {

// The bands of the lane area, top to bottom; the panel's lane labels use the same heights.
inline constexpr double rulerHeight = 24;
inline constexpr double videoTop = 24, videoHeight = 44;
inline constexpr double zoomTop = 68, zoomHeight = 36;
inline constexpr double captionsTop = 104, captionsHeight = 32;
inline constexpr double musicTop = 136, musicHeight = 32;
inline constexpr double laneHeight = 168;
// The lane boundaries that carry a separator line.
inline constexpr double boundaries[] = {videoTop, zoomTop, captionsTop, musicTop};

// The recording's length as the timeline uses it: a length that is not a
// finite positive number (a damaged metadata file) counts as 0.
double safeDuration(double duration);
// Points per second: width / max(duration, 0.1).
double scale(double width, double duration);
// The end of the kept span: `trimEnd` when 0 < trimEnd <= duration, else the duration.
double effectiveTrimEnd(double trimEnd, double duration);

// ---- ruler -------------------------------------------------------------------------------

// The tick interval in seconds: the first of 1, 2, 5, 10, 15, 30, 60, 120, 300
// that puts at most 12 intervals into one visible width (the duration over the
// timeline zoom, each at least 1), else 600.
double rulerStep(double duration, double zoom);

// Ticks never stand closer than this, whatever the interval gives; where the
// interval would be denser, only every 2nd, 5th, 10th, 20th… tick is drawn.
inline constexpr double minTickSpacing = 4;
// Room between one label's end and the next label's tick.
inline constexpr double labelGap = 6;
// Where a label starts, right of its tick, and its top.
inline constexpr double labelOffset = 4, labelTop = 4;

struct RulerTick {
    double time;
    double x;
    bool labelled;  // the label would not run into the next labelled tick
    bool operator==(const RulerTick&) const = default;
};

// The ticks from 0 to the duration whose x lies in [x0, x1], in order. The
// first index is computed, not searched, so any duration costs only the ticks
// returned. `labelWidth` is the width of the widest label; labels are thinned
// the same way so that none runs into the next labelled tick.
std::vector<RulerTick> rulerTicks(double duration, double zoom, double k, double x0, double x1, double labelWidth);

// ---- Video lane ---------------------------------------------------------------------------

// A clip pill: 1 point in from the clip's start, 2 points narrower (at least 4), 32 high.
inline constexpr double clipTop = 30, clipHeight = 32;
QRectF clipRect(double start, double end, double k);
// A trim shade over the full lane height; never negative in width.
QRectF trimShadeRect(double from, double to, double k);
// A speed badge over the lower part of the clips: 3 points in, 6 narrower,
// never narrower than the badge's own minimum.
inline constexpr double speedBadgeTop = 46;
QRectF speedBadgeRect(double start, double end, double k);
// The hit area of a trim handle, centred on the trim point, and its visible bar.
QRectF trimHandleRect(double time, double k);
QRectF trimBarRect(double time, double k);

// ---- Zoom, Captions and Music lanes --------------------------------------------------------

QRectF zoomPillRect(double time, double duration, double k);
// The end zones of a zoom pill w points wide that resize instead of moving it.
double markerEdgeZone(double pillWidth);
// What a drag pressed x0 points from the pill's left edge does.
EditorStore::MarkerDrag markerDragKind(double x0, double pillWidth);
// Pills wide enough show their zoom amount.
inline bool markerShowsAmount(double pillWidth) { return pillWidth > 34; }
// A caption pill; a caption shorter than 0.1 s (or reversed) is drawn 0.1 s long.
QRectF captionPillRect(double start, double end, double k);
inline double captionLength(double start, double end) { return std::max(end - start, 0.1); }
// The music block over the kept span, at least 20 points wide.
QRectF musicBlockRect(double trimStart, double trimEnd, double k);
// The "+ Add music" button for a label `labelWidth` points wide.
QRectF addMusicRect(double labelWidth);

// ---- playhead ------------------------------------------------------------------------------

// The 12-point column the playhead occupies at time t, over the full height.
QRectF playheadColumn(double time, double k);

}  // namespace vantrel::TimelineGeometry
