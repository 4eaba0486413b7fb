/*
 * Draws the small cursor picture on a style tile. The widget only holds a style and a colour and
 * repaints when the colour changes; the drawing is in a static function that can paint into any
 * square box.
 */
#include "Editor/Inspector/CursorStyleGlyph.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace vantrel {

CursorStyleGlyph::CursorStyleGlyph(CursorStyle style, const QColor& color, QWidget* parent)
    : QWidget(parent), style_(style), color_(color) {
    setFixedSize(16, 16);
    // Clicks pass through to the tile underneath, which handles the choice.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CursorStyleGlyph::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void CursorStyleGlyph::paint(QPainter& p, const QRectF& box, CursorStyle style, const QColor& color) {
    // A box 32 wide gives s = 2, so the arrow's tip at (3, 2) lands 6 across and 4 down. Height is
    // not consulted.
    const double s = box.width() / 16;
    auto at = [&](double x, double y) { return QPointF(box.left() + x * s, box.top() + y * s); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // From 3.5 to 12.5 on both axes, which centres the disc on (8, 8).
    const QRectF disc(at(3.5, 3.5), QSizeF(9 * s, 9 * s));
    switch (style) {
        case CursorStyle::arrow: {
            QPainterPath arrow;
            arrow.setFillRule(Qt::WindingFill);
            arrow.moveTo(at(3, 2));
            for (auto [x, y] : {std::pair{3.0, 13.0}, {6, 10}, {8, 14}, {10, 13}, {8, 9.5}, {12, 9.2}})
                arrow.lineTo(at(x, y));
            arrow.closeSubpath();
            p.fillPath(arrow, color);
            QPen pen(Qt::white, s, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
            pen.setMiterLimit(10);
            p.strokePath(arrow, pen);
            break;
        }
        case CursorStyle::dot: {
            QPainterPath path;
            path.addEllipse(disc);
            p.fillPath(path, color);
            p.strokePath(path, QPen(Qt::white, 1.2 * s));
            break;
        }
        case CursorStyle::ring: {
            QPainterPath path;
            path.addEllipse(disc);
            // The line straddles the disc's edge: with radius 4.5 and width 2.4 it covers 3.3 to
            // 5.7 units from the centre.
            p.strokePath(path, QPen(color, 2.4 * s));
            break;
        }
    }
    p.restore();
}

void CursorStyleGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), style_, color_);
}

}  // namespace vantrel
