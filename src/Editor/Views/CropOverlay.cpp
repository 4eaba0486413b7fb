/*
 * Turns pointer drags into crop rectangles in the store and paints the crop frame over the video.
 * A drag goes through changed(), which fixes its mode and starting rectangle on the first call and
 * then hands each new position to CropGeometry. Painting works from the values it is given: the
 * rectangle becomes a bounded box, then one on whole points, around which the dimming, frame,
 * thirds, corner marks and size label are laid. paintedBounds() follows the same steps as paint()
 * for the frame, marks and label, so a change to their sizes must be made in both.
 */
#include "Editor/Views/CropOverlay.h"

#include "Design/DesignFonts.h"
#include "Design/Shapes.h"
#include "Editor/Store/EditorStore.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// Checked before clamping, because std::clamp passes NaN through.
bool finite(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// The box, never far outside the video: a stored crop may hold any number,
// and the painter works in a limited range.
std::optional<QRectF> boundedBox(const CanvasDims& d, const CropRect& r) {
    const QRectF b = CropGeometry::box(d, r);
    if (!finite(b)) return std::nullopt;
    // A thousand points of slack keep an edge that lies outside the video out of view instead of
    // drawing it on the video's border. With a video from 0 to 800, a right edge at 5000 is held
    // at 1800.
    const QRectF room = StageGeometry::videoRect(d).adjusted(-1000, -1000, 1000, 1000);
    const double l = std::clamp(b.left(), room.left(), room.right());
    const double t = std::clamp(b.top(), room.top(), room.bottom());
    const double rt = std::clamp(b.right(), room.left(), room.right());
    const double bt = std::clamp(b.bottom(), room.top(), room.bottom());
    return QRectF(l, t, std::max(0.0, rt - l), std::max(0.0, bt - t));
}

// The box as drawn: on whole points, so its lines stay sharp and the dimming
// meets the frame.
std::optional<QRectF> drawnBox(const CanvasDims& d, const CropRect& r) {
    const auto b = boundedBox(d, r);
    if (!b) return std::nullopt;
    // Rounds the edges, not the size: from 10.4 to 20.6 becomes 10 to 21, 11 wide. Rounding the
    // width of 10.2 by itself would put the right edge at 20.
    const double l = std::round(b->left()), t = std::round(b->top());
    return QRectF(l, t, std::round(b->right()) - l, std::round(b->bottom()) - t);
}

// Figures in cells of one width, so the label does not jitter while its
// numbers change (the font has no tabular figures to ask for).
struct Figures {
    QFontMetricsF metrics;
    double cell = 0;
    explicit Figures(const QFont& font) : metrics(font) {
        // The widest digit sets the cell, so no digit overflows it.
        for (QChar c = u'0'; c <= u'9'; c = QChar(c.unicode() + 1)) cell = std::max(cell, metrics.horizontalAdvance(c));
    }
    double advance(QChar c) const { return c.isDigit() ? cell : metrics.horizontalAdvance(c); }
    double width(const QString& text) const {
        double w = 0;
        for (QChar c : text) w += advance(c);
        return w;
    }
    void draw(QPainter& p, QPointF baseline, const QString& text) const {
        double x = baseline.x();
        for (QChar c : text) {
            const double a = advance(c);
            // Centres a narrower digit in its cell: 5 wide in a cell of 7 starts 1 point in. Other
            // characters keep their own advance.
            const double inset = c.isDigit() ? (a - metrics.horizontalAdvance(c)) / 2 : 0;
            p.drawText(QPointF(x + inset, baseline.y()), QString(c));
            x += a;
        }
    }
};

}  // namespace

CropOverlay::CropOverlay(EditorStore& store) : store_(store) {}

double CropOverlay::sourceAspect() const {
    return EditorStore::sourceAspect(store_.session().meta.width, store_.session().meta.height);
}

CropRect CropOverlay::locked(const CropRect& r) const {
    return CropGeometry::locked(r, store_.cropLock(), sourceAspect());
}

CropRect CropOverlay::updated(const CropGeometry::DragState& drag, StageGeometry::UnitPoint p) const {
    return CropGeometry::updated(drag, p, store_.cropLock(), sourceAspect());
}

void CropOverlay::changed(QPointF start, QPointF location) {
    if (!StageGeometry::hasVideoArea(dims_)) return;
    if (!drag_) {
        const CropRect current = store_.cropRect();
        // The press is classified at its true canvas point, since handles and edges can be taken
        // from slightly outside the video; only the stored press is clamped to the picture.
        drag_ = CropGeometry::DragState{CropGeometry::classify(CropGeometry::box(dims_, current), start), current,
                                        StageGeometry::clampUnit(StageGeometry::toUnit(dims_, start))};
    }
    const auto p = StageGeometry::clampUnit(StageGeometry::toUnit(dims_, location));
    store_.setCropRect(updated(*drag_, p));
}

QFont CropOverlay::labelFont() { return DesignFonts::manrope(11, QFont::Bold); }

// Placed by the bounded box, before rounding, while the text gives the size of the crop itself.
// Empty when the box is not finite.
QRectF CropOverlay::labelRect(const CanvasDims& d, const CropRect& r, int pixelWidth, int pixelHeight) {
    const auto b = boundedBox(d, r);
    if (!b) return {};
    const Figures figures(labelFont());
    // Text 70.3 wide plus 8 on each side makes 86.3, rounded up to 87 so the last figure keeps its
    // padding.
    const double w =
        std::ceil(figures.width(CropGeometry::sizeText(pixelWidth, pixelHeight, r)) + 2 * CropGeometry::kLabelPadding);
    return QRectF(CropGeometry::labelOrigin(*b, d, w), QSizeF(w, CropGeometry::kLabelHeight));
}

// The label is joined in because it can lie above the box or reach past a narrow one. The dimming
// is not covered.
QRectF CropOverlay::paintedBounds(const CanvasDims& d, const CropRect& r, int pixelWidth, int pixelHeight) {
    if (!StageGeometry::hasVideoArea(d)) return {};
    const auto b = drawnBox(d, r);
    if (!b) return {};
    // The corner marks reach half their width outside the box.
    return b->adjusted(-3, -3, 3, 3).united(labelRect(d, r, pixelWidth, pixelHeight).adjusted(-1, -1, 1, 1));
}

void CropOverlay::paint(QPainter& p, const CanvasDims& d, const CropRect& r, int pixelWidth, int pixelHeight) {
    if (!StageGeometry::hasVideoArea(d)) return;
    const auto drawn = drawnBox(d, r);
    if (!drawn) return;
    const QRectF b = *drawn;
    const QRectF video = StageGeometry::videoRect(d);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // The video outside the box, dimmed; the margin around the video stays clear.
    QPainterPath dim;
    // Under this rule an area inside both rectangles counts as outside the path and stays clear.
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(video);
    // Cut to the video, because a part of the box beyond it would lie in one rectangle only and be
    // dimmed.
    const QRectF hole = b.intersected(video);
    if (!hole.isEmpty()) dim.addRect(hole);
    p.fillPath(dim, QColor(0, 0, 0, 128));

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.9), 1));
    // Half a point in, the 1-point line covers whole points just inside the box instead of
    // straddling two.
    p.drawRect(b.adjusted(0.5, 0.5, -0.5, -0.5));

    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.2), 1));
    for (int i = 1; i <= 2; ++i) {
        const double x = b.left() + b.width() * i / 3, y = b.top() + b.height() * i / 3;
        p.drawLine(QPointF(x, b.top()), QPointF(x, b.bottom()));
        p.drawLine(QPointF(b.left(), y), QPointF(b.right(), y));
    }

    const double k = CropGeometry::armLength(b);
    QPen marks(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(marks);
    // The signs point each arm into the box from its corner. One polyline through the corner lets
    // the miter join give it a square outer tip; separate lines would have no join.
    const auto corner = [&](QPointF c, double sx, double sy) {
        const QPointF arm[3] = {{c.x() + sx * k, c.y()}, c, {c.x(), c.y() + sy * k}};
        p.drawPolyline(arm, 3);
    };
    corner(b.topLeft(), 1, 1);
    corner(b.topRight(), -1, 1);
    corner(b.bottomRight(), -1, -1);
    corner(b.bottomLeft(), 1, -1);

    const QString text = CropGeometry::sizeText(pixelWidth, pixelHeight, r);
    const QRectF label = labelRect(d, r, pixelWidth, pixelHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 179));
    p.drawPath(Pill{}.path(label));
    const QFont font = labelFont();
    const Figures figures(font);
    p.setFont(font);
    p.setPen(Qt::white);
    // Centres the font's height in the label: with height 20, ascent 12 and descent 4 the baseline
    // lies 14 below the top, leaving 2 points above and below.
    const double baseline = label.top() + (label.height() + figures.metrics.ascent() - figures.metrics.descent()) / 2;
    figures.draw(p, QPointF(label.left() + CropGeometry::kLabelPadding, baseline), text);
    p.restore();
}

}  // namespace vantrel
