// Painting of the lane area, back to front, each layer limited to the exposed
// rectangle.
#include "Design/Shapes.h"
#include "Design/Surfaces.h"
#include "Design/Textures.h"
#include "Design/Tokens.h"
#include "Editor/Views/SpeedBadge.h"
#include "Editor/Views/TimelineGeometry.h"
#include "Editor/Views/TimelineLanes.h"
#include "Platform/Base/NumberFormat.h"
#include "Timeline/FormatClock.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace vantrel {

namespace G = TimelineGeometry;

namespace {

// Room around a kept element picture for its shadow and selection rings.
constexpr double kSpriteMargin = 4;

// Fills `shape` with hatching whose stripes start at `rect`'s top-left corner.
void hatch(QPainter& p, const QPainterPath& shape, const QRectF& rect, const QColor& color, double stripe,
           double period) {
    // The translation ties the stripes to the element instead of the exposed rectangle, so a
    // partial repaint lays them exactly over the ones already in the kept picture. The save and
    // restore keep both the clip and the shifted origin from reaching the next element.
    p.save();
    p.setClipPath(shape, Qt::IntersectClip);
    p.translate(rect.topLeft());
    HatchTexture::paintHatch(p, rect.size(), color, stripe, period);
    p.restore();
}

void fillShape(QPainter& p, const QPainterPath& shape, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(shape);
}

// One line of text inside `box`, cut with an ellipsis when it does not fit;
// returns the width drawn (0 when there was no room at all).
double drawLine(QPainter& p, const QFont& font, const QColor& color, const QRectF& box, const QString& text,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    // Callers use the same limit of 4 points to choose a picture without text, and paintClips
    // takes a result of 0 as a sign to leave out the clip's length as well.
    if (box.width() < 4) return 0;
    const QFontMetricsF fm(font);
    const QString shown =
        fm.horizontalAdvance(text) <= box.width() ? text : fm.elidedText(text, Qt::ElideRight, box.width());
    if (shown.isEmpty()) return 0;
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, align | Qt::TextSingleLine, shown);
    return fm.horizontalAdvance(shown);
}

}  // namespace

void TimelineLanes::paintEvent(QPaintEvent* event) {
    // This comes before the copy because it may replace backdrop_ and move backdropRect_. The
    // playhead is drawn straight on the widget after the copy, so it never becomes part of the
    // kept picture.
    refreshBackdrop(event->rect());
    QPainter p(this);
    p.setClipRect(event->rect());
    p.drawPixmap(backdropRect_.topLeft(), backdrop_);
    p.setRenderHint(QPainter::Antialiasing);
    paintPlayhead(p, Tokens::live(), QRectF(event->rect()));
}

void TimelineLanes::refreshBackdrop(const QRect& exposed) {
    const double ratio = devicePixelRatioF();
    // A new picture is needed when none is valid, when the exposed part reaches beyond the one
    // kept, or when the device pixel ratio has changed, as on a move to another screen. Otherwise
    // only the parts marked dirty are repainted.
    if (!backdropValid_ || !backdropRect_.contains(exposed) || backdrop_.devicePixelRatio() != ratio) {
        // What is in view and half a view either side, so scrolling a little repaints nothing.
        QRect area = visibleRegion().boundingRect();
        // With 800 points in view from x = 1000, this takes x = 600 to 2199, cut to the widget.
        // Uniting with the exposed rectangle makes sure the copy in paintEvent finds everything it
        // needs.
        area = area.adjusted(-area.width() / 2, 0, area.width() / 2, 0).united(exposed) & rect();
        // The picture spans the full height, so only a sideways change of the exposed part can
        // outgrow it. QRect's bottom edge is inclusive, hence the minus one.
        area.setTop(0), area.setBottom(height() - 1);
        backdrop_ = QPixmap(area.size() * ratio);
        backdrop_.setDevicePixelRatio(ratio);
        backdropRect_ = area;
        backdropValid_ = true;
        // A fresh pixmap has undefined content, so all of it counts as dirty, whatever was marked
        // before.
        backdropDirty_ = QRegion(area);
    }
    // Separate dirty parts are repainted as the one rectangle around them, including what lies
    // between. Parts outside the picture can be dropped, because a picture that reaches them later
    // starts wholly dirty.
    const QRect dirty = backdropDirty_.boundingRect() & backdropRect_;
    backdropDirty_ = QRegion();
    if (dirty.isEmpty()) return;
    QPainter p(&backdrop_);
    // After this shift the layers paint in widget coordinates, whichever part of the widget the
    // picture covers.
    p.translate(-backdropRect_.topLeft());
    p.setClipRect(dirty);
    paintBackdrop(p, QRectF(dirty));
}

void TimelineLanes::paintBackdrop(QPainter& p, const QRectF& exposed) {
    const Tokens t = Tokens::live();
    // The tint is part of the kept picture, so a change of addingZoom() shows only once the
    // picture is marked as out of date.
    p.fillRect(exposed, store_.addingZoom() ? t.accentSoft : t.card);
    p.setRenderHint(QPainter::Antialiasing);
    paintRuler(p, t, exposed);
    for (double y : G::boundaries)
        if (exposed.top() <= y && y - 1 <= exposed.bottom())
            p.fillRect(QRectF(exposed.left(), y - 1, exposed.width(), 1), withOpacity(t.ink, 0.15));
    // The order matters: the shades dim the clips beneath them, badges and cut marks stay clear
    // above the shades, and the trim handles cover whatever else the Video lane shows at their
    // place.
    paintClips(p, t, exposed);
    paintShades(p, t, exposed);
    paintSpeedBadges(p, t, exposed);
    paintCutMarks(p, t, exposed);
    paintTrimHandles(p, t, exposed);
    paintZoomPills(p, t, exposed);
    paintCaptions(p, t, exposed);
    paintMusic(p, t, exposed);
}

void TimelineLanes::paintRuler(QPainter& p, const Tokens& t, const QRectF& exposed) {
    // Reset before the early return, so a paint that misses the ruler reports no ticks instead of
    // the count from an earlier one.
    ticksPainted_ = 0;
    if (exposed.top() >= G::rulerHeight) return;
    // A label reaches right of its tick, so ticks a label's width left of the
    // exposed rectangle may still show theirs.
    const auto ticks =
        G::rulerTicks(layout_.duration(), store_.timelineZoom(), layout_.k(),
                      exposed.left() - rulerLabelWidth_ - G::labelOffset - 1, exposed.right() + 1, rulerLabelWidth_);
    const QColor tickColor = withOpacity(t.ink, 0.4);
    const QFontMetricsF fm(fonts_.ruler);
    p.setFont(fonts_.ruler);
    p.setPen(t.muted);
    for (const auto& tick : ticks) {
        const double x = snapX(tick.x);
        p.fillRect(QRectF(x, 16, 1, 8), tickColor);
        if (tick.labelled)
            p.drawText(QPointF(x + G::labelOffset, G::labelTop + fm.ascent()),
                       QString::fromStdString(formatClock(tick.time)));
    }
    ticksPainted_ = int(ticks.size());
}

// Looks up a picture by look, size in device pixels and pixel ratio, and has `paint` draw it when
// there is none. A 3 by 30 point element at ratio 1.5 is kept under 5, 45 and 150. The high digit
// of `look` separates clips (0x100), zoom pills (0x200) and captions (0x300), and the low bits
// hold the state. Anything else that alters the drawing must join the key. Colours are not in it,
// so a picture is right only as long as the theme it was drawn in.
void TimelineLanes::drawSprite(QPainter& p, const QRectF& r, int look,
                               const std::function<void(QPainter&, const QRectF&)>& paint) {
    const double ratio = p.device()->devicePixelRatioF();
    const auto key = std::make_tuple(look, int(std::lround(r.width() * ratio)), int(std::lround(r.height() * ratio)),
                                     int(std::lround(ratio * 100)));
    auto it = sprites_.find(key);
    if (it == sprites_.end()) {
        // Keeps the store of pictures bounded: it is emptied as a whole once it holds more than
        // 512, and the looks still in use are drawn again when next needed.
        if (sprites_.size() > 512) sprites_.clear();
        QPixmap sprite((r.size() + QSizeF(2 * kSpriteMargin, 2 * kSpriteMargin)).toSize() * ratio);
        sprite.setDevicePixelRatio(ratio);
        sprite.fill(Qt::transparent);
        QPainter sp(&sprite);
        sp.setRenderHint(QPainter::Antialiasing);
        // The painter here works in the picture's own coordinates, so `paint` must place
        // everything by the rectangle it is given and not by the element's place in the lanes.
        paint(sp, QRectF(QPointF(kSpriteMargin, kSpriteMargin), r.size()));
        // The painter has to let go of the pixmap before it is moved into the map.
        sp.end();
        it = sprites_.emplace(key, std::move(sprite)).first;
    }
    p.drawPixmap(r.topLeft() - QPointF(kSpriteMargin, kSpriteMargin), it->second);
}

void TimelineLanes::paintClips(QPainter& p, const Tokens& t, const QRectF& exposed) {
    if (exposed.bottom() < 30 || exposed.top() > 64) return;
    const auto& selected = store_.selectedSegment();
    const QFontMetricsF lengthMetrics(fonts_.clipLength);
    for (int i : layout_.clips().meeting(exposed.left(), exposed.right(), layout_.k(), 2)) {
        const auto& clip = layout_.segments()[size_t(i)];
        // The selection is matched by its times, with a tolerance of 0.01: a selected start of
        // 12.004 still matches a clip that starts at 12.0, provided the ends agree as well.
        const bool isSelected =
            selected && std::abs(selected->start - clip.start) < 0.01 && std::abs(selected->end - clip.end) < 0.01;
        const QRectF r = snap(layout_.clipRect(i));
        // Serves both the direct drawing and the kept picture. It depends on nothing but the
        // rectangle, the theme and the two flags that go into the look, and must stay that way or
        // narrow clips would share a wrong picture.
        auto pill = [&](QPainter& q, const QRectF& at) {
            const QPainterPath shape = continuousRoundedRect(at, 4);
            paintPopShadow(q, t, at, 2, 4, isSelected);
            if (clip.removed) {
                fillShape(q, shape, t.roseSoft);
                hatch(q, shape, at, withOpacity(t.rose, 0.55), 4, 9);
            } else {
                fillShape(q, shape, isSelected ? t.accentSoft : t.card);
            }
            paintInkBorder(q, t, at, 4, t.ink, 1);
        };
        // Where a speed badge lies over the pill's lower part, the text row
        // moves up into the part above it, so the badge never hides it.
        QRectF text = r.adjusted(6, 0, -6, 0);
        // With 6 points of padding on either side, pills narrower than 16 points end up here.
        if (text.width() < 4) {
            // Too narrow for any text: the same few looks over and over.
            drawSprite(p, r, 0x100 | (clip.removed ? 1 : 0) | (isSelected ? 2 : 0), pill);
            continue;
        }
        pill(p, r);
        // Asks about the clip's whole width and not just the exposed part, so the text row keeps
        // its height from one partial repaint to the next.
        if (!layout_.speedRanges().meeting(r.left(), r.right(), layout_.k()).empty()) text.setBottom(G::speedBadgeTop);
        p.save();
        p.setClipRect(text, Qt::IntersectClip);
        if (clip.removed) {
            const QString label = QStringLiteral("\u2702 ") +
                                  QString::fromStdString(formatFixed(clip.end - clip.start, 1)) + QStringLiteral("s");
            drawLine(p, fonts_.clipTitle, t.ink, text, label);
        } else {
            // The number is the place among all segments, cut ones included: when the second is
            // cut, the third still reads "Clip 3".
            const double used = drawLine(p, fonts_.clipTitle, t.ink, text, QStringLiteral("Clip %1").arg(i + 1));
            const QString length = QString::fromStdString(formatClock(clip.end - clip.start));
            const QRectF rest = text.adjusted(used + 6, 0, 0, 0);
            // The length shows whole or not at all.
            if (used > 0 && lengthMetrics.horizontalAdvance(length) <= rest.width())
                drawLine(p, fonts_.clipLength, t.muted, rest, length);
        }
        p.restore();
    }
}

void TimelineLanes::paintShades(QPainter& p, const Tokens& t, const QRectF& exposed) {
    for (const QRectF& shade : {layout_.startShadeRect(), layout_.endShadeRect()}) {
        const QRectF r = snap(shade);
        if (shade.width() <= 0 || !r.intersects(exposed)) continue;
        // The paper colour at 0.7 leaves the clips faintly visible under the trimmed part, and the
        // hatching goes on top.
        p.fillRect(r, withOpacity(t.paper, 0.7));
        QPainterPath area;
        area.addRect(r);
        hatch(p, area, r, withOpacity(t.ink, 0.14), 3, 8);
    }
}

void TimelineLanes::paintSpeedBadges(QPainter& p, const Tokens& t, const QRectF& exposed) {
    if (exposed.bottom() < 46 || exposed.top() > 61) return;
    // The indexes come from layout_ and the speeds from the store, so both must describe the same
    // settings. The same holds for the zoom markers and captions below.
    const auto& ranges = store_.settings().speedRanges;
    for (int i : layout_.speedRanges().meeting(exposed.left(), exposed.right(), layout_.k(), 1))
        SpeedBadge::paint(p, snap(layout_.speedBadgeRect(i)), ranges[size_t(i)].speed, t);
}

void TimelineLanes::paintCutMarks(QPainter& p, const Tokens& t, const QRectF& exposed) {
    if (exposed.bottom() < G::videoTop || exposed.top() > G::zoomTop) return;
    QPen pen(t.rose, 2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    pen.setDashPattern({2, 1.5});  // 4 points on, 3 off, in units of the 2-point width
    p.setPen(pen);
    const double k = layout_.k();
    for (double c : store_.settings().cutPoints) {
        const double x = snapX(k * c);
        // The mark is 2 points wide and centred on x, so it reaches one point to either side.
        if (x + 1 < exposed.left() || x - 1 > exposed.right()) continue;
        p.drawLine(QPointF(x, G::videoTop), QPointF(x, G::zoomTop));
    }
}

void TimelineLanes::paintTrimHandles(QPainter& p, const Tokens& t, const QRectF& exposed) {
    const double k = layout_.k();
    for (bool start : {true, false}) {
        const QRectF bar = snap(G::trimBarRect(start ? layout_.trimStart() : layout_.trimEnd(), k));
        if (!bar.intersects(exposed)) continue;
        // trimDrag_ is empty while no handle is dragged and then equals neither value, so both
        // handles keep the plain accent. During a drag, true darkens the start handle and false
        // the end handle.
        fillShape(p, continuousRoundedRect(bar, 3), trimDrag_ == start ? t.accentDeep : t.accent);
        paintInkBorder(p, t, bar, 3, t.ink, 1);
    }
}

void TimelineLanes::paintZoomPills(QPainter& p, const Tokens& t, const QRectF& exposed) {
    if (exposed.bottom() < 71 || exposed.top() > 102) return;
    const auto& markers = store_.settings().zoomMarkers;
    const auto& selectedID = store_.selectedMarkerID();
    for (int i : layout_.zoomMarkers().meeting(exposed.left(), exposed.right(), layout_.k(), 4)) {
        const ZoomMarker& m = markers[size_t(i)];
        const bool isSelected = selectedID == m.id;
        const bool lit = isSelected || hoveredMarker_ == m.id;
        const QRectF r = snap(layout_.zoomPillRect(i));
        const bool amount = G::markerShowsAmount(r.width());
        auto pill = [&](QPainter& q, const QRectF& at) {
            paintPopShadow(q, t, at, 2, 4, isSelected);
            fillShape(q, continuousRoundedRect(at, 4), t.accent);
            const QColor grip = withOpacity(t.ink, lit ? 1 : 0.4);
            const double gy = at.center().y() - 7.5;
            fillShape(q, Pill{}.path(QRectF(at.left() + 4, gy, 3, 15)), grip);
            fillShape(q, Pill{}.path(QRectF(at.right() - 7, gy, 3, 15)), grip);
            // The amount is not part of the sprite's look. That works because a pill drawn as a
            // sprite is one too narrow to show it.
            if (amount)
                drawLine(q, fonts_.zoomAmount, t.onAccent, at.adjusted(8, 0, -8, 0),
                         QString::fromStdString(formatFixed(m.amount, 1)) + QChar(0x00D7), Qt::AlignCenter);
            paintInkBorder(q, t, at, 4, t.ink, 1);
            if (isSelected) {
                // The selection rings grow outwards, with radii of 5 and 7 that follow the pill's
                // own 4. Their rectangles reach 3 points beyond the pill, which is what
                // kSpriteMargin leaves room for.
                paintInkBorder(q, t, at.adjusted(-1, -1, 1, 1), 5, QColor(Qt::white), 1);
                paintInkBorder(q, t, at.adjusted(-3, -3, 3, 3), 7, t.ink, 2);
            }
        };
        if (amount) pill(p, r);
        else drawSprite(p, r, 0x200 | (isSelected ? 1 : 0) | (lit ? 2 : 0), pill);
    }
}

void TimelineLanes::paintCaptions(QPainter& p, const Tokens& t, const QRectF& exposed) {
    if (exposed.bottom() < 108 || exposed.top() > 132) return;
    const auto& captions = store_.settings().captions;
    auto capsule = [&](QPainter& q, const QRectF& at) {
        fillShape(q, Pill{}.path(at), t.mintSoft);
        // Pill{0.5} draws the path half a point further in, so the 1-point line stays inside the
        // capsule.
        q.setPen(QPen(t.ink, 1));
        q.setBrush(Qt::NoBrush);
        q.drawPath(Pill{0.5}.path(at));
    };
    for (int i : layout_.captions().meeting(exposed.left(), exposed.right(), layout_.k(), 1)) {
        const QRectF r = snap(layout_.captionPillRect(i));
        const QRectF text = r.adjusted(8, 0, -8, 0);
        if (text.width() < 4) {
            drawSprite(p, r, 0x300, capsule);
            continue;
        }
        // The same steps as in `capsule`, with the text between fill and outline so that the
        // outline ends up on top.
        fillShape(p, Pill{}.path(r), t.mintSoft);
        p.save();
        p.setClipRect(text, Qt::IntersectClip);
        drawLine(p, fonts_.caption, t.ink, text, QString::fromStdString(captions[size_t(i)].text));
        p.restore();
        p.setPen(QPen(t.ink, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(Pill{0.5}.path(r));
    }
}

void TimelineLanes::paintMusic(QPainter& p, const Tokens& t, const QRectF& exposed) {
    const QRectF r = snap(layout_.musicRect());
    if (!r.intersects(exposed)) return;
    if (!layout_.hasMusic()) {
        const QColor ink = addMusicHover_ ? t.ink : t.muted;
        drawLine(p, fonts_.addMusic, ink, r.adjusted(8, 0, -8, 0), QStringLiteral("+ Add music"));
        QPen pen(addMusicHover_ ? t.ink : withOpacity(t.ink, 0.4), 1, Qt::CustomDashLine, Qt::FlatCap);
        pen.setDashPattern({3, 2});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(continuousRoundedRect(strokeInset(r, 1), 3.5));
        return;
    }
    const QPainterPath shape = continuousRoundedRect(r, 4);
    p.save();
    // The clip trims the bars and the name tag to the rounded corners. The border follows after
    // the restore, so its outer edge is not cut.
    p.setClipPath(shape, Qt::IntersectClip);
    fillShape(p, shape, t.lilacSoft);
    // Decorative bars every 5 points, only those in view.
    const QColor bar = withOpacity(t.accent, 0.55);
    // Bars sit at multiples of 5 from the block's left edge, so partial repaints line up. With the
    // block at 0 and the exposed part starting at 123, the first bar is at 120. The lower bound of
    // 0 keeps bars from starting left of the block.
    const double first = std::max(0.0, std::floor((exposed.left() - r.left()) / 5) * 5);
    for (double x = first; x < r.width() && r.left() + x <= exposed.right(); x += 5)
        p.fillRect(QRectF(r.left() + x, r.top() + 0.2 * r.height(), 2, 0.6 * r.height()), bar);
    const QString name = QStringLiteral("\u266A ") + QString::fromUtf8(vantrel::name(store_.settings().musicTrack));
    // The 12 points are the 6 points of padding on each side that drawLine's box takes off again.
    const double tagWidth = QFontMetricsF(fonts_.musicName).horizontalAdvance(name) + 12;
    const QRectF tag(r.left() + 6, r.center().y() - 9, tagWidth, 18);
    fillShape(p, Pill{}.path(tag), t.card);
    drawLine(p, fonts_.musicName, t.ink, tag.adjusted(6, 0, -6, 0), name);
    p.setPen(QPen(t.ink, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(Pill{0.5}.path(tag));
    p.restore();
    paintInkBorder(p, t, r, 4, t.ink, 1);
}

void TimelineLanes::paintPlayhead(QPainter& p, const Tokens& t, const QRectF& exposed) {
    // The place comes from playheadColumn_ and not from the store, so the column has to be moved
    // before the repaint is asked for.
    const QRectF column = playheadColumn_;
    if (!column.intersects(exposed)) return;
    const double x = column.center().x();
    p.fillRect(QRectF(x - 1, 0, 2, G::laneHeight), t.ink);
    const QRectF head(column.left(), 0, column.width(), 14);
    fillShape(p, continuousRoundedRect(head, 0, 4), t.accent);
    p.setPen(QPen(t.ink, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(continuousRoundedRect(strokeInset(head, 1), 0, 3.5));
}

}  // namespace vantrel
