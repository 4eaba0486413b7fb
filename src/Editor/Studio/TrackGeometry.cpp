/*
 * Turns times in seconds into rectangles on the track band, and points on the band back into what
 * lies under them. One scale, the points per second from pps, feeds the shapes, so blocks,
 * handles, shades and playhead line up. layout computes the zoom, clip and badge rectangles once
 * for a given width and edit, and hitTest then reads that result together with the same handle
 * helper. No state is kept here, so a layout must be rebuilt whenever the width, duration,
 * settings or clips change.
 */
#include "Editor/Studio/TrackGeometry.h"

#include "Editor/Views/SpeedBadge.h"
#include "Platform/Base/NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace vantrel::TrackGeometry {

namespace {
double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

// A non-finite or negative width counts as 0, and a duration under 0.1 as 0.1, so the division is
// always defined. A band 600 wide over 60 s gives 10.
double pps(double width, double duration) {
    return std::max(finiteOr(width, 0), 0.0) / std::max(finiteOr(duration, 0), 0.1);
}

// A trim end of zero, or one past the duration, means untrimmed: with 60 s, 45 stays 45 while 0
// and 75 both give 60.
double effectiveTrimEnd(double trimEnd, double duration) {
    return trimEnd > 0 && trimEnd <= duration ? trimEnd : duration;
}

ZoomBlock zoomBlock(const ZoomMarker& marker, double pps) {
    // The floor keeps short markers grabbable: 0.5 s at 10 points per second is 5 wide but is
    // drawn 12 wide, past its real end.
    const double w = std::max(marker.duration * pps, 12.0);
    ZoomBlock b;
    b.rect = QRectF(marker.time * pps, 6, w, scrubH - 12);
    b.showsLabel = w > 30;
    b.showsAmount = w > 70;
    return b;
}

// At 100 wide each edge zone is 15; at the minimum of 12 the two zones meet, leaving only the
// exact middle to move the block.
double edgeZone(double w) { return std::max(0.15 * w, 6.0); }

EditorStore::MarkerDrag dragKindAt(double x, double w) {
    const double e = edgeZone(w);
    if (x < e) return EditorStore::MarkerDrag::resizeStart;
    if (x > w - e) return EditorStore::MarkerDrag::resizeEnd;
    return EditorStore::MarkerDrag::move;
}

ClipBlock clipBlock(const TimelineEdit::Segment& clip, double pps) {
    // The 3 points taken off, with the 1.5 shift below, leave a gap between neighbours: 2 to 5 s
    // at 10 points per second covers 21.5 to 48.5.
    const double w = std::max((clip.end - clip.start) * pps - 3, 4.0);
    ClipBlock b;
    b.rect = QRectF(clip.start * pps + 1.5, clipLaneY + 4, w, clipH - 8);
    b.showsText = w > 34;
    return b;
}

// Gives a kept clip its 1-based place among the kept ones: with clips at 0, 10 (removed) and 20,
// the last is number 2.
int keptNumber(const std::vector<TimelineEdit::Segment>& clips, const TimelineEdit::Segment& clip) {
    return int(std::count_if(clips.begin(), clips.end(),
                             [&](const TimelineEdit::Segment& c) { return !c.removed && c.start <= clip.start; }));
}

QString clipText(const TimelineEdit::Segment& clip, int kept) {
    if (clip.removed)
        return QStringLiteral("Removed · %1s").arg(QString::fromStdString(formatFixed(clip.end - clip.start, 1)));
    return QStringLiteral("Clip %1").arg(kept);
}

QString clipTooltip(const TimelineEdit::Segment& clip, int kept) {
    if (clip.removed) return QStringLiteral("Removed clip · select it to restore");
    return QStringLiteral("Clip %1 · click to select, Delete to remove").arg(kept);
}

WaveformBars waveformBars(int count, double width) {
    WaveformBars b;
    if (count <= 0) return b;
    b.step = std::max(width / count, 1.0);
    b.barWidth = std::max(b.step - 0.6, 0.6);
    return b;
}

QRectF waveformBar(int index, float value, const WaveformBars& bars, double height) {
    // std::clamp would let NaN through, hence the finite test first.
    const double v = std::isfinite(value) ? std::clamp(double(value), 0.0, 1.0) : 0.0;
    const double h = std::max(v * (height - 16), 1.0);
    return QRectF(index * bars.step, (height - h) / 2, bars.barWidth, h);
}

QRectF trimHandleArea(double time, double pps) { return QRectF(time * pps - 6, 0, 12, scrubH); }

QRectF trimHandleBar(double time, double pps) { return QRectF(time * pps - 3, 4, 6, scrubH - 8); }

QRectF trimShade(double a, double b, double pps) { return QRectF(a * pps, 0, std::max(0.0, (b - a) * pps), scrubH); }

QRectF speedBadgeRect(const SpeedRange& range, double pps) {
    return QRectF(QPointF(range.start * pps + 3, clipH + 36),
                  SpeedBadge::frameSize((range.end - range.start) * pps - 6));
}

QRectF splitMarkRect(double time, double pps) { return QRectF(time * pps - 7, clipLaneY, 14, clipH); }

QRectF playheadRect(double time, double pps) { return QRectF(time * pps - 1, 0, 2, scrubH); }

QRectF playheadEchoRect(double time, double pps) { return QRectF(time * pps - 1, clipLaneY, 2, clipH); }

QRectF playedTint(double time, double pps) { return QRectF(0, 0, std::max(0.0, time * pps), scrubH); }

Layout layout(double width, double duration, const EditorSettings& settings,
              const std::vector<TimelineEdit::Segment>& clips) {
    Layout l;
    l.width = width;
    l.duration = duration;
    l.pps = pps(width, duration);
    l.trimStart = settings.trimStart;
    l.trimEnd = effectiveTrimEnd(settings.trimEnd, duration);
    l.zooms.reserve(settings.zoomMarkers.size());
    for (const auto& m : settings.zoomMarkers) l.zooms.push_back(zoomBlock(m, l.pps).rect);
    l.clips.reserve(clips.size());
    for (const auto& c : clips) l.clips.push_back(clipBlock(c, l.pps).rect);
    l.badges.reserve(settings.speedRanges.size());
    for (const auto& r : settings.speedRanges) {
        // A badge shows the kept part of its range only: it stops at the trim
        // end, and a range trimmed away whole has none (an empty rectangle).
        SpeedRange kept = r;
        kept.start = std::max(r.start, l.trimStart);
        kept.end = std::min(r.end, l.trimEnd);
        // Written as a negation so that a NaN bound also counts as nothing kept.
        if (!(kept.end > kept.start)) {
            // The placeholder keeps badge i matched to speedRanges[i]; an empty QRectF contains no
            // point, so it is never hit.
            l.badges.emplace_back();
            continue;
        }
        QRectF badge = speedBadgeRect(kept, l.pps);
        const double limit = l.trimEnd * l.pps - 3;
        // Shifts the badge without shrinking it, so a wide badge on a short range may begin left
        // of the range's start.
        if (badge.right() > limit) badge.moveRight(limit);
        l.badges.push_back(badge);
    }
    return l;
}

namespace {
// The last of `rects` that holds `p` (later ones lie on top), or -1.
int topmost(const std::vector<QRectF>& rects, QPointF p) {
    for (int i = int(rects.size()) - 1; i >= 0; --i)
        if (rects[size_t(i)].contains(p)) return i;
    return -1;
}
}  // namespace

Hit hitTest(const Layout& l, QPointF p) {
    using K = Hit::Kind;
    if (p.x() < 0 || p.x() > l.width) {
        // Half of the start handle reaches past the band's left edge; nothing else does.
        if (!trimHandleArea(l.trimStart, l.pps).contains(p) && !trimHandleArea(l.trimEnd, l.pps).contains(p)) return {};
    }
    // Order decides what wins where shapes overlap, and the index returned is the position in the
    // settings or clip list.
    if (int i = topmost(l.badges, p); i >= 0) return {K::speedBadge, i};
    if (int i = topmost(l.clips, p); i >= 0) return {K::clip, i};
    if (QRectF(0, clipLaneY, l.width, clipH).contains(p)) return {K::clipLane, -1};
    // QRectF::contains includes its edges, so this test is what keeps y equal to scrubH out of the
    // strip.
    if (p.y() < 0 || p.y() >= scrubH) return {};
    // A block lies above the handles: a handle takes presses only where no block is.
    if (int i = topmost(l.zooms, p); i >= 0) return {K::zoom, i};
    // Tested before the start handle, so the end handle wins where a very short trim makes them
    // overlap.
    if (trimHandleArea(l.trimEnd, l.pps).contains(p)) return {K::endTrim, -1};
    if (trimHandleArea(l.trimStart, l.pps).contains(p)) return {K::startTrim, -1};
    if (p.x() < l.trimStart * l.pps) return {K::shade, -1};
    if (l.duration > l.trimEnd && p.x() >= l.trimEnd * l.pps) return {K::shade, -1};
    if (QRectF(0, 0, l.width, scrubH).contains(p)) return {K::scrub, -1};
    return {};
}

// Needs lefts sorted ascending and returns a half-open index range. Anything starting more than
// widest before left cannot reach it: for lefts 0, 50, 120, 300, widest 40 and the span 100 to
// 200, the result is {2, 3}. Some entries returned may still end before left.
std::pair<size_t, size_t> visibleRange(const std::vector<double>& lefts, double widest, double left, double right) {
    const auto first = std::lower_bound(lefts.begin(), lefts.end(), left - widest);
    const auto last = std::upper_bound(first, lefts.end(), right);
    return {size_t(first - lefts.begin()), size_t(last - lefts.begin())};
}

}  // namespace vantrel::TrackGeometry
