#pragma once
// Where everything of the Studio track band lies, and what a press at a point
// reaches. The band maps the whole recording, 0 to its duration, linearly onto
// its width: the scrub strip on top (waveform, played tint, trim shades, zoom
// blocks, trim handles, playhead), the clip lane below (clip blocks, split
// marks, speed badges, the playhead's echo). Pure functions over values, so
// the band, its tests and the benchmark share one set of rules.
#include "Editor/Store/EditorStore.h"
#include "Model/EditorSettings.h"
#include "Timeline/TimelineEdit.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <vector>

namespace vantrel::TrackGeometry {

inline constexpr double scrubH = 48, clipH = 44, clipLaneY = 56, bandH = 100;

// Points per second: the width over the duration, never over less than 0.1 s.
double pps(double width, double duration);
// The end of the kept span: the trim end when 0 < trimEnd <= duration, else the duration.
double effectiveTrimEnd(double trimEnd, double duration);

// A zoom marker's block inside the scrub strip: at least 12 points wide.
struct ZoomBlock {
    QRectF rect;
    bool showsLabel = false;   // the magnifier, from 31 points on
    bool showsAmount = false;  // and the amount, from 71 points on
};
ZoomBlock zoomBlock(const ZoomMarker& marker, double pps);
// The width of each resizing edge of a block `w` wide: 15 %, at least 6 points.
double edgeZone(double w);
// What a drag starting `x` points from a block's left edge does.
EditorStore::MarkerDrag dragKindAt(double x, double w);

// A clip's block in the clip lane: 1.5 points in from each end, at least 4 wide.
struct ClipBlock {
    QRectF rect;
    bool showsText = false;  // from 35 points on
};
ClipBlock clipBlock(const TimelineEdit::Segment& clip, double pps);
// The 1-based place of a kept clip among the kept clips: the kept clips that
// start at or before it. Removed clips before it do not count.
int keptNumber(const std::vector<TimelineEdit::Segment>& clips, const TimelineEdit::Segment& clip);
// "Clip 2", or "Removed · 2.4s" for a removed clip.
QString clipText(const TimelineEdit::Segment& clip, int keptNumber);
QString clipTooltip(const TimelineEdit::Segment& clip, int keptNumber);

// The waveform's bars for `count` values over `width` points: a step of at
// least one point, bars 0.6 narrower than the step but never below 0.6.
struct WaveformBars {
    double step = 1, barWidth = 0.6;
};
WaveformBars waveformBars(int count, double width);
// A bar of `value` (0…1), centred in a strip `height` high: 8 points free
// above and below at full height, never thinner than 1 point.
QRectF waveformBar(int index, float value, const WaveformBars& bars, double height = scrubH);

// The 12-point hit area of a trim handle centred on `time`, and its visible bar.
QRectF trimHandleArea(double time, double pps);
QRectF trimHandleBar(double time, double pps);
// The dark shade over trimmed time from `a` to `b` (never negative in width).
QRectF trimShade(double a, double b, double pps);
// A speed badge: 6 points narrower than its range, but at least 34 by 15.
QRectF speedBadgeRect(const SpeedRange& range, double pps);
// The split mark of a cut (its dashed line runs at the cut's x).
QRectF splitMarkRect(double time, double pps);
// The playhead in the strip, and its echo in the clip lane.
QRectF playheadRect(double time, double pps);
QRectF playheadEchoRect(double time, double pps);
QRectF playedTint(double time, double pps);

// Everything of the band that a press can reach, for one width and one edit.
struct Layout {
    double width = 0, duration = 0, pps = 1;
    double trimStart = 0, trimEnd = 0;  // trimEnd: the effective end
    std::vector<QRectF> zooms;          // in the order of the markers
    std::vector<QRectF> clips;          // in the order of the clips
    std::vector<QRectF> badges;         // in the order of the speed ranges, within the kept span (empty: none)
};
Layout layout(double width, double duration, const EditorSettings& settings,
              const std::vector<TimelineEdit::Segment>& clips);

// What a press reaches: the topmost element that takes presses there. Zoom
// blocks lie above the trim handles, which take presses only where they show,
// next to or above and below a block. The trim shades take presses only to
// keep them from scrubbing.
struct Hit {
    enum class Kind { none, speedBadge, clip, clipLane, endTrim, startTrim, zoom, shade, scrub };
    Kind kind = Kind::none;
    int index = -1;  // the marker, clip or speed range
    bool operator==(const Hit&) const = default;
};
Hit hitTest(const Layout& layout, QPointF point);

// The first and one past the last of `rects` (sorted by left edge, none wider
// than `widest`) that can meet the span from `left` to `right`.
std::pair<size_t, size_t> visibleRange(const std::vector<double>& lefts, double widest, double left, double right);

}  // namespace vantrel::TrackGeometry
