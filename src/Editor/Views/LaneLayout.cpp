/*
 * Turns times into lane rectangles, and a point back into the element under it. setContent fills
 * one SpanIndex per kind of timed element with starts and ends; setWidth then works out k_ from
 * the width and the stored duration, so it has to follow setContent for the scale to fit new
 * content. The rect methods and hitTest share those indexes and k_, so a hit is tested against the
 * same rectangles that callers get.
 */
#include "Editor/Views/LaneLayout.h"

#include "Design/Shapes.h"
#include "Editor/Views/SpeedBadge.h"
#include "Editor/Views/TimelineGeometry.h"

namespace vantrel {

namespace G = TimelineGeometry;

void LaneLayout::setContent(double duration, const EditorSettings& s, std::vector<TimelineEdit::Segment> segments) {
    duration_ = G::safeDuration(duration);
    trimStart_ = s.trimStart;
    trimEnd_ = G::effectiveTrimEnd(s.trimEnd, duration_);
    hasMusic_ = s.musicTrack != MusicTrack::none;
    // The clip index below must read segments_, since the parameter no longer holds the list after
    // this move.
    segments_ = std::move(segments);

    std::vector<double> starts, ends;
    auto take = [&](auto&& list, auto start, auto end, double minWidth) {
        starts.clear(), ends.clear();
        starts.reserve(list.size()), ends.reserve(list.size());
        for (const auto& item : list) {
            starts.push_back(start(item));
            ends.push_back(end(item));
        }
        return SpanIndex(starts, ends, minWidth);
    };
    // Each index's minimum width covers the element's floor and its inset.
    clips_ = take(
        segments_, [](auto& c) { return c.start; }, [](auto& c) { return c.end; }, 5);
    speedRanges_ = take(
        s.speedRanges, [](auto& r) { return r.start; }, [](auto& r) { return r.end; }, 3 + SpeedBadge::minWidth);
    zoomMarkers_ = take(
        s.zoomMarkers, [](auto& m) { return m.time; }, [](auto& m) { return m.time + m.duration; }, 10);
    captions_ = take(
        s.captions, [](auto& c) { return c.startTime; },
        [](auto& c) { return c.startTime + G::captionLength(c.startTime, c.endTime); }, 14);
}

void LaneLayout::setWidth(double width) {
    // The indexes hold times rather than positions, so a new width needs only a new scale and no
    // rebuilding.
    width_ = width;
    k_ = G::scale(width, duration_);
}

QRectF LaneLayout::clipRect(int i) const { return G::clipRect(clips_.start(i), clips_.end(i), k_); }

QRectF LaneLayout::speedBadgeRect(int i) const {
    return G::speedBadgeRect(speedRanges_.start(i), speedRanges_.end(i), k_);
}

QRectF LaneLayout::zoomPillRect(int i) const {
    // The index stores an end, not a length: a marker at 4 s lasting 2 s is held as 4 and 6, and 6
    // - 4 gives the 2 back.
    return G::zoomPillRect(zoomMarkers_.start(i), zoomMarkers_.end(i) - zoomMarkers_.start(i), k_);
}

QRectF LaneLayout::captionPillRect(int i) const {
    // The index holds the drawn end, never shorter than 0.1 s.
    return G::captionPillRect(captions_.start(i), captions_.end(i), k_);
}

QRectF LaneLayout::startShadeRect() const { return G::trimShadeRect(0, trimStart_, k_); }

QRectF LaneLayout::endShadeRect() const {
    return duration_ > trimEnd_ ? G::trimShadeRect(trimEnd_, duration_, k_) : QRectF();
}

QRectF LaneLayout::musicRect() const {
    return hasMusic_ ? G::musicBlockRect(trimStart_, trimEnd_, k_) : G::addMusicRect(addMusicLabelWidth_);
}

// The tests run front to back and the first match wins: over a trimmed part of a clip the answer
// is trimShade, and where the two trim handles overlap the end handle is taken.
LaneHit LaneLayout::hitTest(QPointF p) const {
    using K = LaneHit::Kind;
    // The front-most element of one kind under p: later list entries lie over earlier ones.
    auto topmost = [&](const SpanIndex& index, auto rectOf, auto inside) {
        // The index narrows by x alone, so the shape test still has to check y. If entries 2 and 5
        // both lie under p, the backward walk returns 5.
        const auto found = index.meeting(p.x(), p.x(), k_);
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            if (inside(rectOf(*it), p)) return *it;
        return -1;
    };
    auto inRect = [](const QRectF& r, QPointF q) { return r.contains(q); };
    // The pill's own outline is tested, so a point in its rectangle but outside the curve falls
    // through to what lies beneath.
    auto inCapsule = [](const QRectF& r, QPointF q) { return Pill{}.path(r).contains(q); };

    const QRectF music = musicRect();
    if (music.contains(p)) return {hasMusic_ ? K::music : K::addMusic, -1};
    if (int i = topmost(
            captions_, [&](int j) { return captionPillRect(j); }, inCapsule);
        i >= 0)
        return {K::caption, i};
    if (int i = topmost(
            zoomMarkers_, [&](int j) { return zoomPillRect(j); }, inRect);
        i >= 0)
        return {K::zoomPill, i};
    if (G::trimHandleRect(trimEnd_, k_).contains(p)) return {K::trimEnd, -1};
    if (G::trimHandleRect(trimStart_, k_).contains(p)) return {K::trimStart, -1};
    if (int i = topmost(
            speedRanges_, [&](int j) { return speedBadgeRect(j); }, SpeedBadge::contains);
        i >= 0)
        return {K::speedBadge, i};
    if (endShadeRect().contains(p) || startShadeRect().contains(p)) return {K::trimShade, -1};
    if (int i = topmost(
            clips_, [&](int j) { return clipRect(j); }, inRect);
        i >= 0)
        return {K::clip, i};
    // Tested this late so that an element reaching up into the ruler's height is hit before the
    // ruler.
    if (p.y() < G::rulerHeight) return {K::ruler, -1};
    return {K::background, -1};
}

}  // namespace vantrel
