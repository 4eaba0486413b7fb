#pragma once
// The classic timeline's lane area as numbers: the scale, the kept span, the
// clips, and an index of every kind of element by time, rebuilt when the
// settings change. It answers which element a point hits (front to back, as
// the lanes stack them) and which elements reach into a stretch of x, so the
// lanes paint and test only what matters.
#include "Editor/Views/SpanIndex.h"
#include "Model/EditorSettings.h"
#include "Timeline/TimelineEdit.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>

#include <vector>

namespace vantrel {

// What a point of the lane area lands on. Cut marks, separators and the
// playhead take no pointer input, so they never appear here.
struct LaneHit {
    enum class Kind {
        background,
        ruler,
        clip,
        trimShade,
        speedBadge,
        trimStart,
        trimEnd,
        zoomPill,
        caption,
        music,
        addMusic
    };
    Kind kind = Kind::background;
    int index = -1;  // in the element's own list, where it has one
    bool operator==(const LaneHit&) const = default;
};

class LaneLayout {
public:
    // Takes what the lanes draw from the settings; the lists themselves are
    // read from the settings again when painting, by index.
    void setContent(double duration, const EditorSettings& settings, std::vector<TimelineEdit::Segment> segments);
    void setWidth(double width);
    // Width of the "+ Add music" label in its font.
    void setAddMusicLabelWidth(double width) { addMusicLabelWidth_ = width; }

    double width() const { return width_; }
    double duration() const { return duration_; }  // never negative or infinite
    double k() const { return k_; }
    double trimStart() const { return trimStart_; }
    double trimEnd() const { return trimEnd_; }  // the effective end
    bool hasMusic() const { return hasMusic_; }
    const std::vector<TimelineEdit::Segment>& segments() const { return segments_; }

    QRectF clipRect(int i) const;
    QRectF speedBadgeRect(int i) const;
    QRectF zoomPillRect(int i) const;
    QRectF captionPillRect(int i) const;
    QRectF startShadeRect() const;
    // Empty when the kept span reaches the recording's end.
    QRectF endShadeRect() const;
    QRectF musicRect() const;  // the block, or the "+ Add music" button

    const SpanIndex& clips() const { return clips_; }
    const SpanIndex& speedRanges() const { return speedRanges_; }
    const SpanIndex& zoomMarkers() const { return zoomMarkers_; }
    const SpanIndex& captions() const { return captions_; }

    LaneHit hitTest(QPointF point) const;

private:
    double width_ = 0, duration_ = 0, k_ = 0;
    double trimStart_ = 0, trimEnd_ = 0;
    bool hasMusic_ = false;
    double addMusicLabelWidth_ = 60;
    std::vector<TimelineEdit::Segment> segments_;
    SpanIndex clips_, speedRanges_, zoomMarkers_, captions_;
};

}  // namespace vantrel
