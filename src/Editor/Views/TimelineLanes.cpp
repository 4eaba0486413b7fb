/*
 * Handles the input side of the timeline lanes: pointer, hover, tooltips and accessible parts. The
 * layout turns a position into a LaneHit, and the hit decides which store call is made; the
 * store's signals then lead back to a rebuild or a repaint. press_ remembers a press until it
 * ends: ruler scrubs, trims and marker drags act at once, clicks only on release. Trim and marker
 * drags open an undo gesture at the press, and finishDrags() closes it, whether the drag ends by
 * release, hiding, loss of activation or destruction.
 */
#include "Editor/Views/TimelineLanes.h"

#include "Design/DesignFonts.h"
#include "Design/Theme.h"
#include "Design/Tokens.h"
#include "Editor/Views/SpeedBadge.h"
#include "Editor/Views/TimelineGeometry.h"
#include "Timeline/FormatClock.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QToolTip>

#include <cmath>

namespace vantrel {

namespace G = TimelineGeometry;

namespace {

const QString kAddMusic = QStringLiteral("+ Add music");

}  // namespace

TimelineLanes::TimelineLanes(EditorStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    // Qt does not erase the background for an opaque widget, so painting has to cover every
    // exposed pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held, and setHover() would not
    // run on plain pointer movement.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Timeline"));
    fonts_.ruler = DesignFonts::geistMono(10, QFont::DemiBold);
    fonts_.clipTitle = DesignFonts::manrope(11, QFont::Bold);
    fonts_.clipLength = DesignFonts::geistMono(10, QFont::DemiBold);
    fonts_.zoomAmount = DesignFonts::geistMono(10, QFont::Bold);
    fonts_.caption = DesignFonts::manrope(10.5, QFont::Bold);
    fonts_.musicName = DesignFonts::manrope(10, QFont::Bold);
    fonts_.addMusic = DesignFonts::manrope(10.5, QFont::Bold);
    layout_.setAddMusicLabelWidth(QFontMetricsF(fonts_.addMusic).horizontalAdvance(kAddMusic));

    connect(&store_, &EditorStore::settingsChanged, this, [this] {
        rebuild();
        invalidate();
    });
    connect(&store_, &EditorStore::currentTimeChanged, this, &TimelineLanes::playheadMoved);
    // These signals only repaint and leave the layout as it is; a change of the widget's width
    // reaches the layout through resizeEvent().
    for (auto signal : {&EditorStore::selectedSegmentChanged, &EditorStore::selectedMarkerIDChanged,
                        &EditorStore::addingZoomChanged, &EditorStore::timelineZoomChanged})
        connect(&store_, signal, this, [this] { invalidate(); });
    connect(&Theme::shared(), &Theme::changed, this, [this] {
        // The cached sprites go first, so the repaint that follows cannot reuse any made under the
        // previous theme.
        sprites_.clear();
        invalidate();
    });
    // Runs after the fonts are set, because it measures the ruler label with one of them.
    rebuild();
}

// A drag still running here would leave the store's gesture open. The store must therefore outlive
// this widget.
TimelineLanes::~TimelineLanes() { finishDrags(); }

// Content and width are both set before k() is read, since the scale depends on the duration and
// the width. The ruler label is measured from the formatted full duration. Nothing is repainted
// here; that is left to the caller.
void TimelineLanes::rebuild() {
    layout_.setContent(store_.duration(), store_.settings(), store_.segments());
    layout_.setWidth(width());
    rulerLabelWidth_ =
        QFontMetricsF(fonts_.ruler).horizontalAdvance(QString::fromStdString(formatClock(layout_.duration())));
    playheadColumn_ = snap(G::playheadColumn(store_.currentTime(), layout_.k()));
}

// A new width changes the scale, so the playhead column moves even though the time did not. Qt
// sends a paint event after a resize, so marking the backdrop stale is enough.
void TimelineLanes::resizeEvent(QResizeEvent*) {
    layout_.setWidth(width());
    playheadColumn_ = snap(G::playheadColumn(store_.currentTime(), layout_.k()));
    backdropValid_ = false;
}

// A rectangle without area stands for the whole widget. markerArea() of an id that is no longer in
// the settings is such a rectangle, so it leads to a full repaint instead of none. Otherwise the
// dirty part is added to what the backdrop already has to redraw.
void TimelineLanes::invalidate(const QRectF& r) {
    if (r.isEmpty()) {
        backdropValid_ = false;
        update();
    } else {
        const QRect dirty = dirtyRect(r);
        backdropDirty_ += dirty;
        update(dirty);
    }
}

// Looks the pill up by id, not by index, because a remembered hover can outlast changes to the
// marker list. An unknown id gives an empty rectangle.
QRectF TimelineLanes::markerArea(const std::string& id) const {
    const auto& markers = store_.settings().zoomMarkers;
    QRectF area;
    for (size_t i = 0; i < markers.size(); ++i)
        if (markers[i].id == id) area |= layout_.zoomPillRect(int(i)).adjusted(-4, -4, 4, 4);  // rings and shadow
    return area;
}

// Grows outward to whole units and then by one more on each side, so soft edges are covered too: a
// span from 10.3 to 22.3 becomes 10 to 23, then 9 to 24.
QRect TimelineLanes::dirtyRect(const QRectF& r) const { return r.toAlignedRect().adjusted(-1, -1, 1, 1); }

void TimelineLanes::playheadMoved() {
    const QRectF column = snap(G::playheadColumn(store_.currentTime(), layout_.k()));
    // Comparing snapped columns skips repaints for time changes too small to see. With a pixel
    // ratio of 2 and 10 points per second, one snapping step is 0.05 s.
    if (column == playheadColumn_) return;
    // Both the old and the new column are repainted, or the playhead would leave a trace. update()
    // is used instead of invalidate() because the backdrop itself has not changed.
    update(dirtyRect(playheadColumn_));
    update(dirtyRect(column));
    playheadColumn_ = column;
}

// Rounds each edge to a device pixel and keeps at least one device pixel in each direction, so a
// thin rectangle does not vanish. At a ratio of 1.5, x = 10.2 becomes 15.3 device pixels, rounds
// to 15 and comes back as 10.
QRectF TimelineLanes::snap(const QRectF& r) const {
    const double s = devicePixelRatioF();
    const double l = std::round(r.left() * s) / s, t = std::round(r.top() * s) / s;
    const double rr = std::round(r.right() * s) / s, b = std::round(r.bottom() * s) / s;
    return QRectF(QPointF(l, t), QPointF(std::max(rr, l + 1 / s), std::max(b, t + 1 / s)));
}

double TimelineLanes::snapX(double x) const {
    const double s = devicePixelRatioF();
    return std::round(x * s) / s;
}

// ---- pointer --------------------------------------------------------------------------------

void TimelineLanes::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    if (press_) {
        // The release of the last press never came (a popup took it): that drag is over.
        finishDrags();
        press_.reset();
    }
    const QPointF at = e->position();
    const LaneHit hit = layout_.hitTest(at);
    press_ = Press{hit, at};
    using K = LaneHit::Kind;
    switch (hit.kind) {
        case K::ruler:
            // Scrubbing: every position of the press and the drag, the press included.
            store_.pause();
            store_.seek(std::max(at.x(), 0.0) / layout_.k());
            break;
        case K::trimStart:
        case K::trimEnd:
            // trimDrag_ carries two facts: having a value means a trim is running, and the value
            // is true for the start handle and false for the end.
            trimDrag_ = hit.kind == K::trimStart;
            invalidate();  // the dragged handle darkens
            store_.beginGesture();
            // The trim point jumps to the pointer on the press itself. The gesture is opened
            // first, so this jump belongs to the same undo step as the rest of the drag.
            applyTrim(at.x());
            break;
        case K::zoomPill: {
            // Taken as a copy: the drag edits the settings, and each step needs the marker as it
            // was at the press.
            const ZoomMarker marker = store_.settings().zoomMarkers[size_t(hit.index)];
            const QRectF pill = layout_.zoomPillRect(hit.index);
            // The kind is fixed at the press and stays the same for the whole drag. On a pill 100
            // points wide the edge zones are 15 points, so a press at 10 resizes the start, at 50
            // moves the pill and at 90 resizes the end.
            markerDrag_ = MarkerDrag{marker.id, G::markerDragKind(at.x() - pill.left(), pill.width()), marker};
            store_.beginGesture();
            store_.setSelectedMarkerID(marker.id);
            store_.setSelectedSegment(std::nullopt);
            store_.setTool(EditorTool::zoom);
            store_.dragMarker(marker.id, markerDrag_->kind, marker, 0);
            break;
        }
        default: break;  // buttons act on release, over the element they were pressed on
    }
    e->accept();
}

void TimelineLanes::mouseMoveEvent(QMouseEvent* e) {
    const QPointF at = e->position();
    if (press_ && !(e->buttons() & Qt::LeftButton)) {
        finishDrags();  // released where this widget never heard of it
        press_.reset();
    }
    if (!press_) return setHover(at);
    if (press_->hit.kind == LaneHit::Kind::ruler) {
        store_.pause();
        store_.seek(std::max(at.x(), 0.0) / layout_.k());
    } else if (trimDrag_) {
        applyTrim(at.x());
    } else if (markerDrag_) {
        // Always from the marker as it was at the press, so it follows the pointer without drift.
        store_.dragMarker(markerDrag_->id, markerDrag_->kind, markerDrag_->initial,
                          (at.x() - press_->at.x()) / layout_.k());
    }
    e->accept();
}

void TimelineLanes::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !press_) return QWidget::mouseReleaseEvent(e);
    const Press press = *press_;
    // Read before finishDrags(), which clears both drags; otherwise the end of a drag would also
    // count as a click.
    const bool dragging = trimDrag_ || markerDrag_;
    finishDrags();
    press_.reset();
    // The release must hit the same element as the press, so sliding off a button cancels it. The
    // click is given the press position, not the release position.
    if (!dragging && layout_.hitTest(e->position()) == press.hit) click(press.hit, press.at);
    // Hover is not tracked while a press is held, so the cursor and highlights catch up here.
    setHover(e->position());
    e->accept();
}

// Must only be called while trimDrag_ has a value. Positions left of the lanes count as time 0; no
// upper limit is applied here.
void TimelineLanes::applyTrim(double x) {
    const double t = std::max(x, 0.0) / layout_.k();
    if (*trimDrag_) store_.setTrimStart(t);
    else store_.setTrimEnd(t);
}

// May be called at any time, since it does nothing without a drag. Each drag is cleared before
// endGesture(), so a call that comes back in through the store's signals cannot close the gesture
// twice. press_ is left for the caller to clear.
void TimelineLanes::finishDrags() {
    if (trimDrag_) {
        trimDrag_.reset();
        store_.endGesture();
        invalidate();
    }
    if (markerDrag_) {
        markerDrag_.reset();
        store_.endGesture();
    }
}

// `at` matters only for the background, where it gives the time to seek to; the other kinds work
// from the hit alone. An index beyond its list is ignored.
void TimelineLanes::click(const LaneHit& hit, QPointF at) {
    using K = LaneHit::Kind;
    const EditorSettings& s = store_.settings();
    switch (hit.kind) {
        case K::background:
            store_.seek(at.x() / layout_.k());
            store_.setSelectedSegment(std::nullopt);
            break;
        case K::clip:
            if (hit.index < int(layout_.segments().size())) store_.selectSegment(layout_.segments()[size_t(hit.index)]);
            break;
        case K::speedBadge:
            if (hit.index < int(s.speedRanges.size())) store_.selectSpeedRange(s.speedRanges[size_t(hit.index)]);
            break;
        case K::caption:
            if (hit.index < int(s.captions.size())) {
                // Copied before setTool(), because `s` refers to the store's live settings.
                const double start = s.captions[size_t(hit.index)].startTime;
                store_.setTool(EditorTool::captions);
                store_.seek(start);
            }
            break;
        case K::music:
        case K::addMusic: store_.setTool(EditorTool::music); break;
        default: break;  // the ruler acted on the press; trim shades only cover what lies below
    }
}

// ---- screen readers ------------------------------------------------------------------------

int TimelineLanes::accessiblePartCount() const {
    const EditorSettings& s = store_.settings();
    return int(layout_.segments().size() + s.zoomMarkers.size() + s.captions.size()) + 1;  // and the music
}

// Maps one flat index onto clips, then zooms, then captions, then the single music part, the order
// accessiblePartCount() adds up. With 3 clips, 2 zooms and 1 caption, index 4 is the second zoom
// (4 - 3 = 1), 5 the caption and 6 the music. Anything outside gives a default hit.
LaneHit TimelineLanes::partHit(int index) const {
    using K = LaneHit::Kind;
    const EditorSettings& s = store_.settings();
    const int clips = int(layout_.segments().size()), zooms = int(s.zoomMarkers.size()),
              captions = int(s.captions.size());
    if (index < 0) return {};
    if (index < clips) return {K::clip, index};
    if ((index -= clips) < zooms) return {K::zoomPill, index};
    if ((index -= zooms) < captions) return {K::caption, index};
    if (index == captions) return {layout_.hasMusic() ? K::music : K::addMusic, -1};
    return {};
}

AccessibleControl::Part TimelineLanes::accessiblePart(int index) const {
    using K = LaneHit::Kind;
    const auto clock = [](double t) { return QString::fromStdString(formatClock(t)); };
    const EditorSettings& s = store_.settings();
    const LaneHit hit = partHit(index);
    Part part;
    switch (hit.kind) {
        case K::clip: {
            const auto& segments = layout_.segments();
            const auto& c = segments[size_t(hit.index)];
            // Only kept clips are numbered: in a row of kept, removed, kept, the last is "Clip 2".
            int kept = 0;
            for (int i = 0; i <= hit.index; ++i) kept += segments[size_t(i)].removed ? 0 : 1;
            const QString name = c.removed ? QStringLiteral("Removed clip") : QStringLiteral("Clip %1").arg(kept);
            part.name = name + QStringLiteral(", ") + clock(c.end - c.start);
            const auto& sel = store_.selectedSegment();
            // The selection is matched by its times, with 0.01 s of tolerance instead of exact
            // equality between doubles.
            part.checked = sel && std::abs(sel->start - c.start) < 0.01 && std::abs(sel->end - c.end) < 0.01;
            part.rect = layout_.clipRect(hit.index);
            break;
        }
        case K::zoomPill: {
            const ZoomMarker& m = s.zoomMarkers[size_t(hit.index)];
            part.name = QStringLiteral("Zoom %1, ").arg(hit.index + 1) + clock(m.time);
            part.checked = store_.selectedMarkerID() == m.id;
            part.rect = layout_.zoomPillRect(hit.index);
            break;
        }
        case K::caption: {
            const CaptionSegment& c = s.captions[size_t(hit.index)];
            const QString text = c.text.empty() ? QStringLiteral("Caption") : QString::fromStdString(c.text);
            part.role = QAccessible::Button;
            part.name = text + QStringLiteral(", ") + clock(c.startTime);
            part.rect = layout_.captionPillRect(hit.index);
            break;
        }
        case K::music:
        case K::addMusic:
            part.role = QAccessible::Button;
            part.name = hit.kind == K::music
                            ? QStringLiteral("Music, ") + QString::fromUtf8(vantrel::name(s.musicTrack))
                            : QStringLiteral("Add music");
            part.rect = layout_.musicRect();
            break;
        default: break;
    }
    return part;
}

void TimelineLanes::pressAccessiblePart(int index) {
    const LaneHit hit = partHit(index);
    if (hit.kind == LaneHit::Kind::zoomPill) {
        // What a press on the pill does, without a drag.
        store_.setSelectedMarkerID(store_.settings().zoomMarkers[size_t(hit.index)].id);
        store_.setSelectedSegment(std::nullopt);
        store_.setTool(EditorTool::zoom);
        return;
    }
    // The background is left out because click() with an empty point would seek to 0 and drop the
    // selected segment.
    if (hit.kind != LaneHit::Kind::background) click(hit, {});
}

void TimelineLanes::setHover(QPointF at) {
    const LaneHit hit = layout_.hitTest(at);
    using K = LaneHit::Kind;
    std::optional<std::string> marker;
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (hit.kind == K::zoomPill) {
        marker = store_.settings().zoomMarkers[size_t(hit.index)].id;
        const QRectF pill = layout_.zoomPillRect(hit.index);
        // Uses the same edge zone and comparisons as markerDragKind(), so the cursor shows what a
        // press at this point would do.
        const double x = at.x() - pill.left(), e = G::markerEdgeZone(pill.width());
        shape = x < e || x > pill.width() - e ? Qt::SizeHorCursor : Qt::OpenHandCursor;
    } else if (hit.kind == K::trimStart || hit.kind == K::trimEnd) {
        shape = Qt::SizeHorCursor;
    }
    if (marker != hoveredMarker_) {
        // The grips of the old and the new pill.
        for (const auto& id : {hoveredMarker_, marker})
            if (id) invalidate(markerArea(*id));
        hoveredMarker_ = marker;
    }
    const bool overAddMusic = hit.kind == K::addMusic;
    if (overAddMusic != addMusicHover_) {
        addMusicHover_ = overAddMusic;
        invalidate(layout_.musicRect());
    }
    if (shape == Qt::ArrowCursor) unsetCursor();
    else setCursor(shape);
}

void TimelineLanes::clearHover() {
    // The id is needed to find the area to repaint, so it is cleared only afterwards.
    if (hoveredMarker_) {
        invalidate(markerArea(*hoveredMarker_));
        hoveredMarker_.reset();
    }
    if (addMusicHover_) {
        addMusicHover_ = false;
        invalidate(layout_.musicRect());
    }
    unsetCursor();
}

void TimelineLanes::leaveEvent(QEvent* e) {
    // During a press the pointer may leave and return, so hover stays as it is until the release
    // updates it.
    if (!press_) clearHover();
    QWidget::leaveEvent(e);
}

void TimelineLanes::hideEvent(QHideEvent* e) {
    // A drag cut short by the panel going away still closes its undo step.
    finishDrags();
    press_.reset();
    clearHover();
    QWidget::hideEvent(e);
}

void TimelineLanes::changeEvent(QEvent* e) {
    // Another window took the pointer and the keyboard: the release goes there.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow()) {
        finishDrags();
        press_.reset();
    }
    QWidget::changeEvent(e);
}

// An empty result means no tooltip, which also covers a caption without text.
QString TimelineLanes::helpText(QPointF at) const {
    const LaneHit hit = layout_.hitTest(at);
    const EditorSettings& s = store_.settings();
    using K = LaneHit::Kind;
    switch (hit.kind) {
        case K::clip: {
            if (layout_.segments()[size_t(hit.index)].removed)
                return QStringLiteral("Cut clip \u00b7 select it to restore");
            return QStringLiteral("Clip %1 \u00b7 click to select, Delete to cut").arg(hit.index + 1);
        }
        case K::speedBadge: return SpeedBadge::helpText(s.speedRanges[size_t(hit.index)].speed);
        case K::trimStart: return QStringLiteral("Drag to trim the start");
        case K::trimEnd: return QStringLiteral("Drag to trim the end");
        case K::caption: return QString::fromStdString(s.captions[size_t(hit.index)].text);
        case K::music: return QStringLiteral("Background music");
        default: return {};
    }
}

bool TimelineLanes::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString text = helpText(help->pos());
        if (text.isEmpty()) {
            // Hides a tip still showing for the element the pointer was on before.
            QToolTip::hideText();
            e->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        // Returned in both cases, so QWidget::event() does not handle the tooltip as well.
        return true;
    }
    return QWidget::event(e);
}

}  // namespace vantrel
