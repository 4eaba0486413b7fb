#pragma once
// The Studio track band: 100 points high, as wide as the timeline's content,
// mapping the whole recording linearly onto its width. One painted widget
// with its hit testing in code: the scrub strip (waveform, played tint, trim
// shades, zoom blocks, trim handles, playhead) over the clip lane (clip
// blocks, split marks, speed badges, the playhead's echo).
//
// It keeps no edit data. Scrubbing and clicks move the playhead and select;
// trim and zoom drags run between beginGesture and endGesture, so each whole
// drag is one undo step (none when nothing changed). Only the exposed part is
// painted; the layout and the waveform's bars are kept per width and edit, and
// a playhead tick repaints only the strips the playhead, its echo and the
// played tint cover.
#include "Editor/Store/EditorStore.h"
#include "Editor/Studio/TrackGeometry.h"

#include <QtWidgets/QWidget>

#include <optional>
#include <string>

namespace vantrel {

class StudioTracks : public QWidget {
    Q_OBJECT
public:
    explicit StudioTracks(EditorStore& store, QWidget* parent = nullptr);
    // A drag still going ends with its undo step.
    ~StudioTracks() override;

    // The band's width (the timeline sets it: its visible width times the zoom).
    void setBandWidth(double width);
    double bandWidth() const { return width_; }
    const TrackGeometry::Layout& layout() const;
    // The clips of the current edit, as the layout was made from them.
    const std::vector<TimelineEdit::Segment>& clips() const;
    TrackGeometry::Hit hitAt(QPointF p) const { return TrackGeometry::hitTest(layout(), p); }

    // The view's own drag and hover state.
    struct MarkerDrag {
        std::string id;
        EditorStore::MarkerDrag kind;
        ZoomMarker initial;
        double pressX = 0;  // in the band
    };
    const std::optional<MarkerDrag>& markerDrag() const { return markerDrag_; }
    const std::optional<bool>& trimDrag() const { return trimDrag_; }
    const std::optional<std::string>& hoveredMarker() const { return hoveredMarker_; }
    const std::optional<bool>& hoveredTrim() const { return hoveredTrim_; }
    const std::optional<std::string>& hoveredClip() const { return hoveredClip_; }
    // Paint passes so far, and the area the last one covered (benchmarks, tests).
    int paints() const { return paints_; }
    QRect lastPainted() const { return lastPainted_; }

    QSize sizeHint() const override { return QSize(int(width_), int(TrackGeometry::bandH)); }

    // Draws the part `exposed` of the band (the paint event calls it).
    void paintBand(QPainter& p, const QRectF& exposed);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void hideEvent(QHideEvent*) override;
    void changeEvent(QEvent*) override;
    bool event(QEvent*) override;

private:
    // Ends the press and any drag it began (closing its undo step), wherever its release went.
    void finishDrags();
    void invalidate();
    void playheadMoved();
    void hover(QPointF p);
    void scrubTo(double x);
    void setCursorFor(const TrackGeometry::Hit& hit, QPointF p);
    QRect playheadStrip(double time) const;
    QString tooltipAt(QPointF p) const;

    EditorStore& store_;
    double width_ = 0;
    // Kept per width and edit.
    mutable std::optional<TrackGeometry::Layout> layout_;
    mutable std::vector<TimelineEdit::Segment> clips_;
    mutable std::vector<QRectF> bars_;
    mutable bool barsValid_ = false;
    // Sorted left edges for the exposed-rect search, with the widest block.
    mutable std::vector<size_t> zoomOrder_;
    mutable std::vector<double> zoomLefts_, clipLefts_, badgeLefts_, barLefts_;
    mutable std::vector<size_t> badgeOrder_;
    mutable double zoomWidest_ = 0, clipWidest_ = 0, badgeWidest_ = 0;

    std::optional<MarkerDrag> markerDrag_;
    std::optional<bool> trimDrag_;
    bool scrubbing_ = false;
    TrackGeometry::Hit pressed_;
    std::optional<std::string> hoveredMarker_;
    std::optional<bool> hoveredTrim_;
    std::optional<std::string> hoveredClip_;
    double shownTime_ = 0;
    int paints_ = 0;
    QRect lastPainted_;
};

}  // namespace vantrel
