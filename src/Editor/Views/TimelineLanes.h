#pragma once
// The lane area of the classic timeline: one painted widget, as wide as the
// panel makes it and 168 points high, showing the ruler, the Video lane with
// clips, trim shades, speed badges, cut marks and trim handles, the Zoom,
// Captions and Music lanes, and the playhead over all of them.
//
// It scrubs (ruler), seeks (empty lane space), selects clips, trims, moves and
// resizes zoom markers and opens the captions and music tools, all through
// the store. It paints only what meets the exposed rectangle, finding the
// elements by time in indexes rebuilt when the settings change; a playhead
// step repaints only the playhead's old and new columns.
#include "Editor/EditorStore.h"
#include "Editor/Views/LaneLayout.h"

#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <optional>
#include <string>

namespace vantrel {

struct Tokens;

class TimelineLanes : public QWidget {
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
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
    void playheadMoved();
    QRect dirtyRect(const QRectF& r) const;
    void setHover(QPointF point);
    void clearHover();
    void applyTrim(double x);
    void finishDrags();
    void click(const LaneHit& hit, QPointF at);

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
    // `r` with its edges on whole device pixels, so 1-point outlines stay sharp.
    QRectF snap(const QRectF& r) const;
    double snapX(double x) const;

    EditorStore& store_;
    LaneLayout layout_;
    Fonts fonts_;
    double rulerLabelWidth_ = 0;
    QRectF playheadColumn_;
    std::optional<Press> press_;
    std::optional<MarkerDrag> markerDrag_;
    std::optional<bool> trimDrag_;
    std::optional<std::string> hoveredMarker_;
    bool addMusicHover_ = false;
    int ticksPainted_ = 0;
};

}  // namespace vantrel
