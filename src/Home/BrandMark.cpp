/*
 * Draws the mark with QPainter, scaling everything except the shadow offset and the border from
 * the square's side. The widget's paint event goes through the static paint, which other painters
 * can also call with their own origin, side and tokens.
 */
#include "Home/BrandMark.h"

#include "Design/AccessibleControl.h"
#include "Design/Shapes.h"
#include "Design/Surfaces.h"
#include "Design/Tokens.h"

#include <QtGui/QPainter>

#include <cmath>

namespace vantrel {

namespace {
constexpr double kShadow = 2;  // offset of the hard shadow
}

BrandMark::BrandMark(double size, QWidget* parent) : QWidget(parent), size_(size) {
    setFixedSize(sizeHint());
    // Always beside the name in words: decoration to a screen reader.
    Accessible::setDecorative(this);
    repaintOnThemeChange(this);
}

QSize BrandMark::sizeHint() const {
    // Leaves room for the shadow beside the square: a size of 30 gives ceil(30 + 2) = 32.
    const int side = int(std::ceil(size_ + kShadow));
    return {side, side};
}

void BrandMark::paint(QPainter& p, QPointF origin, double s, const Tokens& t) {
    const QRectF square(origin, QSizeF(s, s));
    const double radius = 0.24 * s;
    paintPopShadow(p, t, square, kShadow, radius, true);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(t.accent);
    p.drawPath(continuousRoundedRect(square, radius));
    // The ring is stroked inside its 0.56 s circle.
    const double ring = 0.56 * s, line = 0.09 * s;
    const QPointF c = square.center();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(t.ink, line));
    // A pen straddles its path, so the radius stops half a line short: at s = 30, (16.8 - 2.7) / 2
    // = 7.05.
    const double r = (ring - line) / 2;
    p.drawEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(t.ink);
    const double dot = 0.24 * s / 2;
    p.drawEllipse(c, dot, dot);
    p.restore();
    paintInkBorder(p, t, square, radius, t.ink, 1);
}

void BrandMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QPointF(0, 0), size_, tokensFor(this));
}

}  // namespace vantrel
