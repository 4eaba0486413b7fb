/*
 * Draws the Studio's timeline band and turns pointer input on it into store edits: scrubbing,
 * trimming, moving and resizing zooms, selecting clips. A time becomes a position by multiplying
 * it with the layout's pps. layout() builds that geometry when first asked and keeps it until
 * invalidate() drops it after a change of settings or width. The store holds the edit itself, and
 * its signals bring each change back here as a repaint. Trim and zoom drags open an undo gesture
 * on press, which the release or finishDrags() must close. A moving playhead repaints only the
 * strips it touched.
 */
#include "Editor/Studio/StudioTracks.h"

#include "Design/DesignFonts.h"
#include "Design/Shapes.h"
#include "Design/Textures.h"
#include "Design/Tokens.h"
#include "Design/ValueText.h"
#include "Editor/Views/SpeedBadge.h"
#include "Platform/Base/NumberFormat.h"
#include "Platform/Icons/SymbolIcons.h"

#include <QtCore/QHash>
#include <QtGui/QFontMetricsF>
#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vantrel {

namespace TG = TrackGeometry;
using Kind = TG::Hit::Kind;

namespace {

// The block's label and its tooltip share this, so both write the amount the same way.
QString amountText(double amount) { return QString::fromStdString(formatFixed(amount, 1)) + QStringLiteral("\u00D7"); }

// A symbol drawn once per name, colour and size; the band stamps it many times.
void stamp(QPainter& p, const QRectF& box, const QString& name, const QColor& color) {
    // Shared by every band and not locked, so painting has to stay on the GUI thread. The key
    // holds the size in device pixels, so a screen with another scale gets its own sharp image: 9
    // points are 18 pixels at a ratio of 2.
    static QHash<QString, QImage> cache;
    const qreal ratio = std::max<qreal>(1, p.device() ? p.device()->devicePixelRatioF() : 1);
    const QSize pixels = (box.size() * ratio).toSize();
    const QString key = name + QLatin1Char('|') + color.name(QColor::HexArgb) + QLatin1Char('|') +
                        QString::number(pixels.width()) + QLatin1Char('x') + QString::number(pixels.height());
    auto it = cache.find(key);
    if (it == cache.end()) {
        QImage image = SymbolIcons::image(name, color, pixels);
        image.setDevicePixelRatio(ratio);
        it = cache.insert(key, image);
    }
    p.drawImage(box, *it);
}

// A sped-up range's badge, drawn once per speed and size and then stamped:
// the band shows many of them.
void paintBadge(QPainter& p, const QRectF& r, double speed, const Tokens& t) {
    static QHash<QString, QImage> cache;
    const qreal ratio = std::max<qreal>(1, p.device() ? p.device()->devicePixelRatioF() : 1);
    // Widths snap to half points so that nearly equal badges share one image: 30.1 and 30.2 both
    // become 30.
    const QSizeF size(std::round(r.width() * 2) / 2, r.height());
    const QString key = SpeedBadge::text(speed) + QLatin1Char('|') + QString::number(size.width()) + QLatin1Char('|') +
                        QString::number(ratio);
    auto it = cache.find(key);
    if (it == cache.end()) {
        // Each new width, speed or scale adds an entry, so the cache is emptied once it holds more
        // than 512. At this point the iterator is already end() and is assigned again below, so
        // clearing leaves nothing dangling.
        if (cache.size() > 512) cache.clear();
        // toSize() rounds to the nearest pixel and can round down, so one spare pixel each way
        // keeps the far edge. A width of 30.5 at a ratio of 1.25 is 38.125 pixels: 38 would cut
        // it, 39 holds it.
        QImage image((size * ratio).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter ip(&image);
        SpeedBadge::paint(ip, QRectF(QPointF(), size), speed, t);
        // The painter has to let go of the image before the cache takes its copy.
        ip.end();
        it = cache.insert(key, image);
    }
    p.drawImage(r.topLeft(), *it);
}

// The rounded shape of a block. Small blocks (most of them on a long
// recording seen whole) take the cheaper circular corners, which look the
// same at that size.
QPainterPath blockShape(const QRectF& r, double radius) {
    if (r.width() >= 40) return continuousRoundedRect(r, radius);
    QPainterPath path;
    // A radius can't pass half the shorter side: a block 6 wide that asks for 8 gets 3.
    const double rr = std::min(radius, std::min(r.width(), r.height()) / 2);
    path.addRoundedRect(r, rr, rr);
    return path;
}

// Returns the indices sorted by left edge and fills lefts in that same order, so lefts[k] belongs
// to rects[order[k]]. Left edges 50, 10, 30 give the order 1, 2, 0 and the lefts 10, 30, 50. The
// widest width goes along to visibleRange(), since a rectangle that starts left of the view can
// still reach into it. Equal left edges keep their index order.
std::vector<size_t> orderByLeft(const std::vector<QRectF>& rects, std::vector<double>& lefts, double& widest) {
    std::vector<size_t> order(rects.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rects[a].left() < rects[b].left(); });
    lefts.clear();
    widest = 0;
    for (size_t i : order) {
        lefts.push_back(rects[i].left());
        widest = std::max(widest, rects[i].width());
    }
    return order;
}

}  // namespace

StudioTracks::StudioTracks(EditorStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    // Without tracking, moves arrive only while a button is held, and the hover highlights and
    // cursors would not follow the pointer.
    setMouseTracking(true);
    // Much of the band is translucent or left bare, so Qt must go on painting what lies behind it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFixedHeight(int(TG::bandH));
    setAccessibleName(QStringLiteral("Tracks"));
    setAccessibleDescription(QStringLiteral("Drag to scrub, trim and move zooms; click a clip to select it"));
    // Gives the first playheadMoved() an old position to repaint.
    shownTime_ = store_.currentTime();
    connect(&store_, &EditorStore::settingsChanged, this, [this] { invalidate(); });
    // New waveform data changes the bars alone, so the blocks' geometry is kept.
    connect(&store_, &EditorStore::waveformChanged, this, [this] {
        barsValid_ = false;
        update();
    });
    // Selection and the placing mode change colours and outlines but no positions, so a repaint is
    // enough.
    for (auto signal :
         {&EditorStore::selectedMarkerIDChanged, &EditorStore::selectedSegmentChanged, &EditorStore::addingZoomChanged})
        connect(&store_, signal, this, qOverload<>(&QWidget::update));
    connect(&store_, &EditorStore::currentTimeChanged, this, [this] { playheadMoved(); });
}

// A drag still open at this point closes its undo gesture, so the store has to outlive the band.
StudioTracks::~StudioTracks() { finishDrags(); }

void StudioTracks::setBandWidth(double width) {
    // Negative, infinite and NaN widths all become 0, so the comparison and the geometry below see
    // a finite number.
    width = std::max(0.0, std::isfinite(width) ? width : 0.0);
    if (width == width_) return;
    width_ = width;
    // The widget takes whole points, rounded up, while the geometry keeps the exact width: a band
    // of 800.3 gets a widget of 801, so its last fraction is not cut off.
    setFixedWidth(int(std::ceil(width)));
    invalidate();
}

const std::vector<TimelineEdit::Segment>& StudioTracks::clips() const {
    // Called for its effect: it refills clips_ if the cache was dropped. Elements taken from the
    // result must not be kept past the next rebuild.
    layout();
    return clips_;
}

void StudioTracks::invalidate() {
    // Only marks the caches as stale. The work waits for the next layout() call, so several
    // changes in a row can share one rebuild. The bars depend on the width too, so they go as
    // well.
    layout_.reset();
    barsValid_ = false;
    update();
}

// Fills two caches that go stale separately: the blocks' geometry with its search orders, and the
// waveform bars. The returned reference ends when invalidate() resets the layout, which a settings
// change does, so a caller that edits the store has to read what it needs from it first.
const TG::Layout& StudioTracks::layout() const {
    if (!layout_) {
        // Fetched before the layout, which is computed from this same list, so a clip index means
        // the same clip in both.
        clips_ = store_.segments();
        layout_ = TG::layout(width_, store_.duration(), store_.settings(), clips_);
        zoomOrder_ = orderByLeft(layout_->zooms, zoomLefts_, zoomWidest_);
        std::vector<size_t> clipOrder = orderByLeft(layout_->clips, clipLefts_, clipWidest_);
        (void)clipOrder;  // clips come in time order already
        badgeOrder_ = orderByLeft(layout_->badges, badgeLefts_, badgeWidest_);
    }
    if (!barsValid_) {
        bars_.clear();
        barLefts_.clear();
        const auto& wave = store_.waveform();
        const auto b = TG::waveformBars(int(wave.size()), width_);
        bars_.reserve(wave.size());
        for (size_t i = 0; i < wave.size(); ++i) {
            // barLefts_ runs parallel to bars_, so a range found in one can be used to draw from
            // the other.
            bars_.push_back(TG::waveformBar(int(i), wave[i], b));
            barLefts_.push_back(bars_.back().left());
        }
        barsValid_ = true;
    }
    return *layout_;
}

// ---- painting -------------------------------------------------------------------------

QRect StudioTracks::playheadStrip(double time) const {
    const double x = time * layout().pps;
    // The playhead's soft shadow reaches three points to each side.
    return QRect(int(std::floor(x - 5)), 0, 10, int(TG::bandH));
}

// Repaints just what a moved playhead changes: its old column, its new column and the tint between
// them. From 2 to 3 at a pps of 50 the positions are 100 and 150, and the tint's rectangle starts
// at 99 and is 52 wide, one point over at each end.
void StudioTracks::playheadMoved() {
    const double was = shownTime_;
    shownTime_ = store_.currentTime();
    if (was == shownTime_) return;
    const double pps = layout().pps;
    const double a = std::min(was, shownTime_) * pps, b = std::max(was, shownTime_) * pps;
    QRegion dirty(playheadStrip(was));
    dirty += playheadStrip(shownTime_);
    // The played tint grows or shrinks between the two positions.
    dirty += QRect(int(std::floor(a)) - 1, 0, int(std::ceil(b - a)) + 2, int(TG::scrubH));
    update(dirty);
}

void StudioTracks::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    ++paints_;
    lastPainted_ = e->rect();
    paintBand(p, QRectF(e->rect()));
}

// Paints the numbered steps in order, each over the ones before it, so their order decides what
// covers what. Only the exposed slice is drawn, because a zoomed band can be far wider than the
// view. Steps that set a pen or switch antialiasing off put both back when done, and later steps
// count on that.
void StudioTracks::paintBand(QPainter& p, const QRectF& exposed) {
    const TG::Layout& l = layout();
    const Tokens& t = Tokens::studioPalette();
    const EditorSettings& s = store_.settings();
    const double pps = l.pps, W = width_;
    // One point more on each side, so a block that just touches the exposed edge is still drawn.
    const double left = exposed.left() - 1, right = exposed.right() + 1;
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(exposed);

    // 1. The scrub strip.
    const QRectF strip(0, 0, W, TG::scrubH);
    const bool adding = store_.addingZoom();
    p.fillPath(continuousRoundedRect(strip, 12), adding ? withOpacity(t.accent, 0.10) : withOpacity(Qt::white, 0.06));
    if (adding) {
        p.setPen(QPen(withOpacity(t.accent, 0.4), 2));
        p.drawPath(continuousRoundedRect(strokeInset(strip, 2), 11));
        p.setPen(Qt::NoPen);
    }
    // 2. The waveform: only the bars in view.
    if (!bars_.empty()) {
        const auto [from, to] = TG::visibleRange(barLefts_, bars_.front().width() + 1, left, right);
        if (to > from) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(Qt::white, 0.07));
            p.setRenderHint(QPainter::Antialiasing, false);
            p.drawRects(bars_.data() + from, int(to - from));
            p.setRenderHint(QPainter::Antialiasing);
        }
    }
    // 3. The played tint, rounded only on the left.
    const double now = store_.currentTime();
    const QRectF tint = TG::playedTint(now, pps);
    if (tint.width() > 0 && tint.left() < right) {
        p.save();
        // The clip shape reaches 24 points past the band or the tint, whichever is wider. Its
        // right-hand corners therefore lie beyond the tint, and only the left ones round it.
        p.setClipPath(continuousRoundedRect(QRectF(0, 0, std::max(W, tint.width()) + 24, TG::scrubH), 12),
                      Qt::IntersectClip);
        p.fillRect(tint, withOpacity(t.accent, 0.06));
        p.restore();
    }
    // 4, 5. The trimmed-away start and end.
    p.fillRect(TG::trimShade(0, l.trimStart, pps), withOpacity(Qt::black, 0.25));
    if (l.duration > l.trimEnd) p.fillRect(TG::trimShade(l.trimEnd, l.duration, pps), withOpacity(Qt::black, 0.25));

    // 6. Zoom blocks, in the markers' order (later ones on top).
    {
        const auto [from, to] = TG::visibleRange(zoomLefts_, zoomWidest_, left, right);
        std::vector<size_t> shown(zoomOrder_.begin() + long(from), zoomOrder_.begin() + long(to));
        // The search needed the order by left edge. Sorting the indices found restores the
        // markers' own order, which decides which of two overlapping blocks lies on top.
        std::sort(shown.begin(), shown.end());
        for (size_t i : shown) {
            const ZoomMarker& m = s.zoomMarkers[i];
            const TG::ZoomBlock b = TG::zoomBlock(m, pps);
            const bool selected = store_.selectedMarkerID() == m.id;
            const bool hovered = hoveredMarker_ == m.id;
            // A selected or hovered block gets the full drawing however narrow it is, or its
            // highlight would be missing just when it is needed.
            if (b.rect.width() < 24 && !selected && !hovered) {
                // A narrow block (a long recording seen whole): square edges, no label.
                p.setRenderHint(QPainter::Antialiasing, false);
                p.fillRect(b.rect, withOpacity(t.accent, 0.25));
                p.setPen(QPen(withOpacity(t.accent, 0.4), 1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(strokeInset(b.rect, 1));
                p.setPen(Qt::NoPen);
                p.setRenderHint(QPainter::Antialiasing);
                continue;
            }
            const QPainterPath shape = blockShape(b.rect, 8);
            p.fillPath(shape, withOpacity(t.accent, selected ? 0.38 : 0.25));
            if (hovered || selected) {
                p.save();
                // The two 6-point grips are plain rectangles; clipping them to the block makes
                // them follow its rounded corners.
                p.setClipPath(shape, Qt::IntersectClip);
                p.fillRect(QRectF(b.rect.left(), b.rect.top(), 6, b.rect.height()), withOpacity(t.accent, 0.5));
                p.fillRect(QRectF(b.rect.right() - 6, b.rect.top(), 6, b.rect.height()), withOpacity(t.accent, 0.5));
                p.restore();
            }
            if (b.showsLabel) {
                const QColor fg = withOpacity(t.accent, selected ? 1 : 0.65);
                const QFont f = DesignFonts::geistMono(9.5, QFont::DemiBold);
                const QString amount = b.showsAmount ? amountText(m.amount) : QString();
                const double textW = b.showsAmount ? QFontMetricsF(f).horizontalAdvance(amount) : 0;
                // The icon takes 10, the gap 4, then comes the text. With a text 24 wide the label
                // is 38, so it starts 19 left of the centre and the text follows at x + 14.
                const double w = 10 + (b.showsAmount ? 4 + textW : 0);
                const double x = b.rect.center().x() - w / 2;
                SymbolIcons::paint(p, QRectF(x, b.rect.center().y() - 5, 10, 10),
                                   QStringLiteral("plus.magnifyingglass"), fg);
                if (b.showsAmount) {
                    p.setFont(f);
                    p.setPen(fg);
                    p.drawText(QRectF(x + 14, b.rect.top(), textW + 1, b.rect.height()),
                               Qt::AlignVCenter | Qt::AlignLeft, amount);
                    p.setPen(Qt::NoPen);
                }
            }
            const double line = selected ? 2 : 1;
            p.setPen(QPen(withOpacity(t.accent, selected ? 1 : 0.4), line));
            p.setBrush(Qt::NoBrush);
            // The corner radius shrinks with the inset outline: 8 - 1 = 7 when selected, 7.5
            // otherwise.
            p.drawPath(blockShape(strokeInset(b.rect, line), 8 - line / 2));
            p.setPen(Qt::NoPen);
        }
    }
    // 7, 8. The trim handles, under the zoom blocks: a handle shows (and
    // takes presses) only where no block is, so it never hides one.
    for (bool start : {true, false}) {
        const double at = start ? l.trimStart : l.trimEnd;
        // Both are optional flags where true means the start handle and false the end. An empty
        // one equals neither, so no handle lights up.
        const bool active = trimDrag_ == start || hoveredTrim_ == start;
        const QRectF bar = TG::trimHandleBar(at, pps);
        QPainterPath shape = continuousRoundedRect(bar, 3);
        // The range only narrows the candidates, so each block is tested against the handle before
        // it is cut out of the shape.
        const auto [zFrom, zTo] = TG::visibleRange(zoomLefts_, zoomWidest_, bar.left(), bar.right());
        for (size_t k = zFrom; k < zTo; ++k)
            if (const QRectF& z = l.zooms[zoomOrder_[k]]; z.intersects(bar)) {
                QPainterPath block;
                block.addRect(z);
                shape = shape.subtracted(block);
            }
        p.fillPath(shape, active ? Tokens::studioPlayhead() : Tokens::studioTrim());
    }
    // 9. The playhead with its faint shadow.
    const QRectF head = TG::playheadRect(now, pps);
    if (head.right() + 4 >= left && head.left() - 4 <= right) {
        // Three nested layers make the shadow fade outwards. The point next to the playhead lies
        // under all three and gets almost 0.2 of black, the next one two layers, the outermost a
        // single 0.067.
        for (int i = 3; i >= 1; --i) p.fillRect(head.adjusted(-i, 0, i, 0), withOpacity(Qt::black, 0.2 / 3));
        p.fillRect(head, Tokens::studioPlayhead());
    }

    // 10. The clip lane.
    p.fillPath(continuousRoundedRect(QRectF(0, TG::clipLaneY, W, TG::clipH), 8), withOpacity(Qt::white, 0.06));
    // 11. Clip blocks.
    {
        const auto& clips = this->clips();
        const auto [from, to] = TG::visibleRange(clipLefts_, clipWidest_, left, right);
        const auto& sel = store_.selectedSegment();
        const QFont textFont = DesignFonts::manrope(9, QFont::DemiBold);
        const QFontMetricsF textMetrics(textFont);
        // Removed clips get no number, so the kept ones left of the view are counted first and a
        // clip's number doesn't change with scrolling. With a kept, a removed and a kept clip
        // before the view, the count starts at 2 and the next kept clip is number 3.
        int kept = int(std::count_if(clips.begin(), clips.begin() + long(std::min(from, clips.size())),
                                     [](const TimelineEdit::Segment& c) { return !c.removed; }));
        for (size_t i = from; i < to && i < clips.size(); ++i) {
            const auto& c = clips[i];
            if (!c.removed) ++kept;
            const TG::ClipBlock b = TG::clipBlock(c, pps);
            // Matched by times within 0.01, so a selection that differs from the clip by rounding
            // alone still shows.
            const bool selected = sel && std::abs(sel->start - c.start) < 0.01 && std::abs(sel->end - c.end) < 0.01;
            const bool hovered = hoveredClip_ && *hoveredClip_ == c.id();
            const double line = selected ? 2 : 1;
            const QColor fill = c.removed ? withOpacity(t.danger, 0.08)
                                          : withOpacity(t.accent, selected  ? 0.30
                                                                  : hovered ? 0.20
                                                                            : 0.15);
            const QColor border =
                c.removed ? withOpacity(t.danger, selected ? 0.9 : 0.3) : withOpacity(t.accent, selected ? 1 : 0.25);
            if (b.rect.width() < 12) {
                // A sliver of a long recording seen whole: square edges look the same and cost far less.
                p.setRenderHint(QPainter::Antialiasing, false);
                p.fillRect(b.rect, fill);
                // The hatch drawn on wider blocks is 2 wide in every 7, so a flat tint of 0.18 * 2
                // / 7, about 0.05, gives the same average shade.
                if (c.removed) p.fillRect(b.rect, withOpacity(t.danger, 0.18 * 2 / 7));  // the hatch's share
                p.setPen(QPen(border, line));
                p.setBrush(Qt::NoBrush);
                p.drawRect(strokeInset(b.rect, line));
                p.setPen(Qt::NoPen);
                p.setRenderHint(QPainter::Antialiasing);
                continue;
            }
            const QPainterPath shape = blockShape(b.rect, 6);
            p.fillPath(shape, fill);
            if (c.removed) {
                p.save();
                p.setClipPath(shape, Qt::IntersectClip);
                // The hatch starts at the block's own corner, so its pattern stays fixed to the
                // block. The restore undoes this shift together with the clip.
                p.translate(b.rect.topLeft());
                HatchTexture::paintHatch(p, b.rect.size(), withOpacity(t.danger, 0.18), 2, 7);
                p.restore();
            }
            if (b.showsText) {
                p.setFont(textFont);
                p.setPen(withOpacity(c.removed ? t.danger : t.accent, 0.8));
                QRectF box = b.rect.adjusted(7, 0, -7, 0);
                // Over a speed badge, the label keeps to the part of the block above it.
                const auto [bFrom, bTo] = TG::visibleRange(badgeLefts_, badgeWidest_, b.rect.left(), b.rect.right());
                // The range can include badges that end before this block, so the overlap is
                // tested again. With several badges, the highest top edge limits the label.
                for (size_t k = bFrom; k < bTo; ++k) {
                    const QRectF& badge = l.badges[badgeOrder_[k]];
                    if (!badge.isEmpty() && badge.left() < b.rect.right() && badge.right() > b.rect.left())
                        box.setBottom(std::min(box.bottom(), badge.top()));
                }
                p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft,
                           textMetrics.elidedText(TG::clipText(c, kept), Qt::ElideRight, box.width()));
            }
            p.setPen(QPen(border, line));
            p.setBrush(Qt::NoBrush);
            p.drawPath(blockShape(strokeInset(b.rect, line), 6 - line / 2));
            p.setPen(Qt::NoPen);
        }
    }
    // 12. Split marks: an orange dashed line with the scissors above it.
    {
        QPen dash(Tokens::studioSplit(), 2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        dash.setMiterLimit(10);
        dash.setDashPattern({2, 1.5});  // 4 on, 3 off at a width of 2
        const auto& cuts = s.cutPoints;
        // Needs the cut points in ascending order. The view's left edge is turned back into a
        // time, 7 points early, because the scissors reach 4.5 points to each side of a line that
        // may itself be out of view. The lower bound on pps avoids a division by zero when the
        // band has no width.
        const auto first = std::lower_bound(cuts.begin(), cuts.end(), (left - 7) / std::max(pps, 1e-9));
        // All lines in one call (vertical lines need no antialiasing), then the scissors.
        std::vector<QLineF> lines;
        for (auto it = first; it != cuts.end() && *it * pps - 7 <= right; ++it) {
            // Whole points keep the line sharp without antialiasing, and the scissors take their
            // position from the same rounded line.
            const double x = std::round(*it * pps);
            lines.emplace_back(QPointF(x, TG::clipLaneY), QPointF(x, TG::clipLaneY + TG::clipH));
        }
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(dash);
        p.drawLines(lines.data(), int(lines.size()));
        p.setPen(Qt::NoPen);
        p.setRenderHint(QPainter::Antialiasing);
        for (const QLineF& line : lines)
            stamp(p, QRectF(line.x1() - 4.5, TG::clipLaneY - 11, 9, 9), QStringLiteral("scissors"),
                  Tokens::studioSplit());
    }
    // 13. Speed badges.
    {
        // A speed range without a visible badge keeps an empty rectangle in the list, so index i
        // names the same entry in the badges and in speedRanges.
        const auto [from, to] = TG::visibleRange(badgeLefts_, badgeWidest_, left, right);
        std::vector<size_t> shown(badgeOrder_.begin() + long(from), badgeOrder_.begin() + long(to));
        std::sort(shown.begin(), shown.end());
        for (size_t i : shown)
            if (!l.badges[i].isEmpty()) paintBadge(p, l.badges[i], s.speedRanges[i].speed, t);
    }
    // 14. The playhead's echo in the clip lane.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(TG::playheadEchoRect(now, pps), Tokens::studioPlayheadEcho());
}

// ---- pointer --------------------------------------------------------------------------

void StudioTracks::scrubTo(double x) {
    // Paused first, so playback doesn't carry the playhead away from the pointer. Positions left
    // of the band count as 0, while one past the right end goes to seek() as it is.
    store_.pause();
    store_.seek(std::max(0.0, x) / layout().pps);
    store_.setSelectedSegment(std::nullopt);
}

// Ends whatever press is still open, and can be called when there is none. Clearing pressed_ keeps
// a late release from counting as a click. Each drag is reset before endGesture(), so a call that
// comes back in through the store's signals finds no drag and can't end the gesture twice.
void StudioTracks::finishDrags() {
    scrubbing_ = false;
    pressed_ = {};
    if (trimDrag_) {
        trimDrag_.reset();
        store_.endGesture();
        update();
    }
    if (markerDrag_) {
        markerDrag_.reset();
        store_.endGesture();
    }
}

void StudioTracks::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    finishDrags();  // the release of the last press never came
    const QPointF p = e->position();
    const TG::Hit hit = hitAt(p);
    // Kept for the release, where clips, badges and the empty clip lane act. A press on one of
    // those does nothing yet.
    pressed_ = hit;
    // This refers into the cached layout, which an edit can drop, so the cases below read the
    // scale or the block before they change the store.
    const TG::Layout& l = layout();
    switch (hit.kind) {
        case Kind::scrub:
            scrubbing_ = true;
            scrubTo(p.x());
            break;
        case Kind::startTrim:
        case Kind::endTrim: {
            const bool start = hit.kind == Kind::startTrim;
            trimDrag_ = start;
            // Opened before the first edit, so the jump of the handle to the pointer falls in the
            // same undo step as the drag after it.
            store_.beginGesture();
            const double t = std::max(0.0, p.x()) / l.pps;
            start ? store_.setTrimStart(t) : store_.setTrimEnd(t);
            update();
            break;
        }
        case Kind::zoom: {
            // A copy, because it is kept as the marker's starting state while the one in the
            // settings moves.
            const ZoomMarker m = store_.settings().zoomMarkers[size_t(hit.index)];
            const QRectF block = l.zooms[size_t(hit.index)];
            markerDrag_ = MarkerDrag{m.id, TG::dragKindAt(p.x() - block.left(), block.width()), m, p.x()};
            store_.beginGesture();
            store_.setSelectedMarkerID(m.id);
            store_.setSelectedSegment(std::nullopt);
            store_.setTool(EditorTool::zoom);
            // Nothing moves until the pointer does: a press alone changes no settings.
            break;
        }
        default: break;
    }
}

void StudioTracks::mouseMoveEvent(QMouseEvent* e) {
    const QPointF p = e->position();
    if ((scrubbing_ || trimDrag_ || markerDrag_) && !(e->buttons() & Qt::LeftButton))
        finishDrags();  // released where this band never heard of it
    if (scrubbing_) return scrubTo(p.x());
    if (trimDrag_) {
        const double t = std::max(0.0, p.x()) / layout().pps;
        *trimDrag_ ? store_.setTrimStart(t) : store_.setTrimEnd(t);
        return;
    }
    if (markerDrag_) {
        const MarkerDrag d = *markerDrag_;
        // Each move starts from the marker as it was at the press and applies the whole distance
        // since, so small errors don't add up. Pressed at 100 with the pointer now at 160 and a
        // pps of 30, the shift is 2, however many events came between.
        store_.dragMarker(d.id, d.kind, d.initial, (p.x() - d.pressX) / layout().pps);
        return;
    }
    hover(p);
}

void StudioTracks::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    const QPointF p = e->position();
    const TG::Hit pressed = pressed_;
    // Cleared before any of the returns below, so no path leaves an old press behind.
    pressed_ = {};
    if (scrubbing_) {
        scrubbing_ = false;
        return;
    }
    if (trimDrag_) {
        trimDrag_.reset();
        store_.endGesture();
        update();
        // The highlight and the cursor were not updated during the drag, so they are worked out
        // again for the place where it ended.
        return hover(p);
    }
    if (markerDrag_) {
        markerDrag_.reset();
        store_.endGesture();
        return hover(p);
    }
    // Clicks: a release over the element the press began on.
    if (pressed.kind == Kind::none || hitAt(p) != pressed) return;
    switch (pressed.kind) {
        case Kind::clip: {
            const auto& clips = this->clips();
            // The clips may have been rebuilt between press and release, so the index is checked
            // against the current list.
            if (size_t(pressed.index) < clips.size()) store_.selectSegment(clips[size_t(pressed.index)]);
            break;
        }
        case Kind::clipLane:
            // A click on the empty lane moves the playhead without the pause that scrubTo() makes.
            store_.seek(p.x() / layout().pps);
            store_.setSelectedSegment(std::nullopt);
            break;
        case Kind::speedBadge: {
            const auto& ranges = store_.settings().speedRanges;
            // The store is handed a copy, so its argument doesn't point into the settings it may
            // be changing.
            if (size_t(pressed.index) < ranges.size())
                store_.selectSpeedRange(SpeedRange(ranges[size_t(pressed.index)]));
            break;
        }
        default: break;
    }
}

void StudioTracks::hover(QPointF p) {
    const TG::Hit hit = hitAt(p);
    // Hovered zooms and clips are remembered by id, so the highlight stays with the same element
    // when the indices shift.
    std::optional<std::string> marker, clip;
    std::optional<bool> trim;
    if (hit.kind == Kind::zoom) marker = store_.settings().zoomMarkers[size_t(hit.index)].id;
    if (hit.kind == Kind::clip) clip = clips()[size_t(hit.index)].id();
    if (hit.kind == Kind::startTrim || hit.kind == Kind::endTrim) trim = hit.kind == Kind::startTrim;
    // Entering a neighbour names the neighbour, whichever event came first.
    if (marker != hoveredMarker_ || clip != hoveredClip_ || trim != hoveredTrim_) {
        hoveredMarker_ = marker;
        hoveredClip_ = clip;
        hoveredTrim_ = trim;
        update();
    }
    // Set on each move, even within the same element, because the cursor over a zoom depends on
    // how near its edge the pointer is.
    setCursorFor(hit, p);
}

void StudioTracks::setCursorFor(const TG::Hit& hit, QPointF p) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (hit.kind == Kind::startTrim || hit.kind == Kind::endTrim) shape = Qt::SizeHorCursor;
    if (hit.kind == Kind::zoom) {
        const QRectF block = layout().zooms[size_t(hit.index)];
        // Measured from the block's left edge: if the edge zone were 8 on a block 100 wide,
        // positions below 8 or above 92 would show the resize cursor and the rest the open hand.
        const double x = p.x() - block.left(), e = TG::edgeZone(block.width());
        shape = x < e || x > block.width() - e ? Qt::SizeHorCursor : Qt::OpenHandCursor;
    }
    if (cursor().shape() != shape) setCursor(shape);
}

void StudioTracks::hideEvent(QHideEvent* e) {
    // A drag cut short by the band going away (the window hidden or
    // minimised) still closes its undo step; the pointer moves nothing after.
    finishDrags();
    QWidget::hideEvent(e);
}

void StudioTracks::changeEvent(QEvent* e) {
    // Another window took the pointer and the keyboard: the release goes there.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow()) finishDrags();
    QWidget::changeEvent(e);
}

void StudioTracks::leaveEvent(QEvent* e) {
    // A trim or zoom drag keeps its highlight when the pointer leaves the band; the hover() call
    // on release settles it.
    if (!markerDrag_ && !trimDrag_ && (hoveredMarker_ || hoveredClip_ || hoveredTrim_)) {
        hoveredMarker_.reset();
        hoveredClip_.reset();
        hoveredTrim_.reset();
        update();
    }
    unsetCursor();
    QWidget::leaveEvent(e);
}

QString StudioTracks::tooltipAt(QPointF p) const {
    const TG::Hit hit = hitAt(p);
    switch (hit.kind) {
        case Kind::zoom:
            return QStringLiteral("Zoom ") + amountText(store_.settings().zoomMarkers[size_t(hit.index)].amount) +
                   QStringLiteral(" · drag to move, pull the edges to resize");
        case Kind::startTrim: return QStringLiteral("Drag to trim the start");
        case Kind::endTrim: return QStringLiteral("Drag to trim the end");
        case Kind::clip: {
            const auto& clips = this->clips();
            const auto& c = clips[size_t(hit.index)];
            return TG::clipTooltip(c, TG::keptNumber(clips, c));
        }
        case Kind::speedBadge: return SpeedBadge::helpText(store_.settings().speedRanges[size_t(hit.index)].speed);
        // The scrub strip and the empty lane have no tip; the empty text makes event() hide one
        // still showing from another element.
        default: return {};
    }
}

bool StudioTracks::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString text = tooltipAt(help->pos());
        if (text.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), text, this);
        // Reported as handled, so the widget's default tooltip handling doesn't run after it.
        return true;
    }
    return QWidget::event(e);
}

}  // namespace vantrel
