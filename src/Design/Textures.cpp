/*
 * Computes the positions of dots and diagonal stripes apart from painting them, then draws them
 * through static functions that work on any painter as well as in the widgets here. The widgets
 * let mouse events through. Dots take their colour from the current tokens and follow the theme;
 * stripes keep the colour they were given.
 */
#include "Design/Textures.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <cmath>

namespace vantrel {

// Dots sit in the middle of cells `s` wide, row by row. In a 10 × 10 area with spacing 4 they fall
// at 2 and 6 on each axis, four in all; 10 itself is outside.
std::vector<QPointF> TextureMath::dotCentres(double w, double h, double s) {
    std::vector<QPointF> out;
    // A spacing that is not positive would never advance.
    if (!(s > 0) || !std::isfinite(w) || !std::isfinite(h)) return out;
    const double start = s / 2;
    if (!(h > start)) return out;
    for (double y = start; y < h; y += s)
        for (double x = start; x < w; x += s) out.emplace_back(x, y);
    return out;
}

std::vector<double> TextureMath::hatchStarts(double w, double h, double period) {
    std::vector<double> out;
    // Written as a negation so that a NaN period is refused too; an infinite size would never end
    // the loop.
    if (!(period > 0) || !std::isfinite(w) || !std::isfinite(h)) return out;
    // The period is measured across the stripes, which run at 45°, so along the horizontal they
    // lie √2 times further apart: a period of 10 steps by about 14.14.
    const double step = period * 1.4142135623730951;
    if (w + h <= -h) return out;
    // A stripe rises from (x, h) to (x + h, 0), so the one starting at -h just reaches the top
    // left corner. Starting at 0 would leave that corner bare.
    for (double x = -h; x < w + h; x += step) out.push_back(x);
    return out;
}

DotsTexture::DotsTexture(double spacing, double opacity, double dotSize, QWidget* parent)
    : QWidget(parent), spacing_(spacing), opacity_(opacity), dotSize_(dotSize) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnThemeChange(this);
}

void DotsTexture::paintDots(QPainter& p, const QSizeF& size, const QColor& color, double spacing, double d) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The points are centres, so each circle's box begins half a dot up and to the left.
    for (const QPointF& c : TextureMath::dotCentres(size.width(), size.height(), spacing))
        p.drawEllipse(QRectF(c.x() - d / 2, c.y() - d / 2, d, d));
    p.restore();
}

void DotsTexture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintDots(p, size(), withOpacity(tokensFor(this).ink, opacity_), spacing_, dotSize_);
}

HatchTexture::HatchTexture(const QColor& color, double stripe, double period, QWidget* parent)
    : QWidget(parent), color_(color), stripe_(stripe), period_(period) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HatchTexture::paintHatch(QPainter& p, const QSizeF& size, const QColor& color, double stripe, double period) {
    const double h = size.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Within the caller's clip (a rounded pill), never over it; and only the
    // stripes that reach the clipped area are drawn, so a long band painted in
    // small pieces costs only its pieces.
    p.setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);
    // Read after the clip is set, so it covers the overlap of the caller's clip and the area.
    const QRectF visible = p.clipBoundingRect();
    p.setPen(QPen(color, stripe, Qt::SolidLine, Qt::FlatCap));
    for (double x : TextureMath::hatchStarts(size.width(), h, period)) {
        // A stroke at 45° spreads about 0.71 × `stripe` sideways from its line, so a margin of one
        // full `stripe` never drops a stripe that still shows.
        if (x + h + stripe < visible.left() || x - stripe > visible.right()) continue;
        p.drawLine(QPointF(x, h), QPointF(x + h, 0));
    }
    p.restore();
}

void HatchTexture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintHatch(p, size(), color_, stripe_, period_);
}

}  // namespace vantrel
