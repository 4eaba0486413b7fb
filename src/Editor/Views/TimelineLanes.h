#pragma once
// The lane area of the classic timeline: one painted widget, as wide as the
// panel makes it and 168 points high, showing the ruler, the Video lane with
// clips, trim shades, speed badges, cut marks and trim handles, the Zoom,
// Captions and Music lanes, and the playhead over all of them.
//
// Everything but the playhead is painted into a picture of the part in view
// (and half a view either side), kept until something it shows changes; a
// playhead step then only copies two columns from it and draws the playhead.
//
// It scrubs (ruler), seeks (empty lane space), selects clips, trims, moves and
// resizes zoom markers and opens the captions and music tools, all through
// the store. It paints only what meets the exposed rectangle, finding the
// elements by time in indexes rebuilt when the settings change; a playhead
// step repaints only the playhead's old and new columns.
#include "Design/AccessibleControl.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Views/LaneLayout.h"

#include <QtGui/QFont>
#include <QtGui/QPixmap>
#include <QtGui/QRegion>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace vantrel {

struct Tokens;

// To screen readers a list of what it shows: each clip, zoom, caption and the
// music (or "Add music") is a child with its name and time, the clips and
// zooms checked while selected, and Press does what a click does.
class TimelineLanes : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    explicit TimelineLanes(EditorStore& store, QWidget* parent = nullptr);
    ~TimelineLanes() override;

    const LaneLayout& layout() const { return layout_; }
    // The zoom marker under the pointer, and whether a trim handle is dragged
    // (true: the start, false: the end).
    const std::optional<std::string>& hoveredMarker() const { return hoveredMarker_; }
    const std::optional<bool>& trimDrag() const { return trimDrag_; }
    bool addMusicHovered() const { return addMusicHover_; }
    // Ruler ticks drawn by the last paint.
    int ticksPainted() const { return ticksPainted_; }
    // The text the pointer would show as a tooltip at `point`; empty for none.
    QString helpText(QPointF point) const;

    QAccessible::Role accessibleRole() const override { return QAccessible::List; }
    int accessiblePartCount() const override;
    Part accessiblePart(int index) const override;
    void pressAccessiblePart(int index) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Press {
        LaneHit hit;
        QPointF at;
    };
    struct MarkerDrag {
        std::string id;
        EditorStore::MarkerDrag kind;
        ZoomMarker initial;
    };
    struct Fonts {
        QFont ruler, clipTitle, clipLength, zoomAmount, caption, musicName, addMusic;
    };

    void rebuild();
    // Marks part of the kept picture (all of it for an empty rectangle) as out of date and schedules a paint.
    void invalidate(const QRectF& r = {});
    // Brings the kept picture up to date for a paint of `exposed`.
    void refreshBackdrop(const QRect& exposed);
    void paintBackdrop(QPainter& p, const QRectF& area);
    void playheadMoved();
    QRect dirtyRect(const QRectF& r) const;
    // Where a zoom marker's pill is drawn, with its rings and shadow.
    QRectF markerArea(const std::string& id) const;
    void setHover(QPointF point);
    void clearHover();
    void applyTrim(double x);
    void finishDrags();
    void click(const LaneHit& hit, QPointF at);
    // The element of accessible part `index`.
    LaneHit partHit(int index) const;

    // Painting, layer by layer, each limited to the exposed rectangle.
    void paintRuler(QPainter& p, const Tokens& t, const QRectF& exposed);
    void paintClips(QPainter& p, const Tokens& t, const QRectF& exposed);
    void paintShades(QPainter& p, const Tokens& t, const QRectF& exposed);
    void paintSpeedBadges(QPainter& p, const Tokens& t, const QRectF& exposed);
    void paintCutMarks(QPainter& p, const Tokens& t, const QRectF& exposed);
    void paintTrimHandles(QPainter& p, const Tokens& t, const QRectF& exposed);
    void paintZoomPills(QPainter& p, const Tokens& t, const QRectF& exposed);
    void paintCaptions(QPainter& p, const Tokens& t, const QRectF& exposed);
    void paintMusic(QPainter& p, const Tokens& t, const QRectF& exposed);
    void paintPlayhead(QPainter& p, const Tokens& t, const QRectF& exposed);
    // Draws a small element that shows no text from a picture kept per look
    // and size (at the timeline's widest zoom-out many look alike); `paint`
    // draws it the first time, into a rectangle of the same size.
    void drawSprite(QPainter& p, const QRectF& r, int look, const std::function<void(QPainter&, const QRectF&)>& paint);
    // `r` with its edges on whole device pixels, so 1-point outlines stay sharp.
    QRectF snap(const QRectF& r) const;
    double snapX(double x) const;

    EditorStore& store_;
    LaneLayout layout_;
    Fonts fonts_;
    double rulerLabelWidth_ = 0;
    QRectF playheadColumn_;
    std::map<std::tuple<int, int, int, int>, QPixmap> sprites_;
    QPixmap backdrop_;
    QRect backdropRect_;
    QRegion backdropDirty_;
    bool backdropValid_ = false;
    std::optional<Press> press_;
    std::optional<MarkerDrag> markerDrag_;
    std::optional<bool> trimDrag_;
    std::optional<std::string> hoveredMarker_;
    bool addMusicHover_ = false;
    int ticksPainted_ = 0;
};

}  // namespace vantrel
