/*
 * Paints plain shapes with QPainter and keeps the results in one process-wide cache, under text
 * keys made of the shape's name and its numbers. The image functions share one path: refuse sizes
 * that cannot be drawn, build the key, then hand getOrDraw a lambda that paints into a blank
 * image. The lambdas return early when that blank image is null, since a QPainter needs real
 * pixels to work on. The rounded outline stands apart from the cache, so that other code can fill
 * the same curve itself.
 */
#include "EditorEngine/CursorSprite.h"

#include "Platform/Base/NumberFormat.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vantrel::CursorSprite {

namespace {

// Sprite sides come from settings and files; nothing larger than this is drawn
// (well above any canvas the renderer makes).
constexpr double kMaxSide = 16384;

// Turns away NaN, infinity and oversized sides before they reach an int cast or an allocation.
// There is no lower bound here, so callers test their own minimum.
bool drawable(double w, double h) { return std::isfinite(w) && std::isfinite(h) && w <= kMaxSide && h <= kMaxSide; }

std::string num(double v) { return formatShortest(v); }

}  // namespace

// The instance is made on the first call and then shared, so the shapes compete for the same room.
ImageCache& cache() {
    static ImageCache instance(64, 256 * kMiB);
    return instance;
}

// Runs clockwise from the left end of the top edge; squareTop replaces just the two upper curves
// with corner points. The radius is not limited here: above half the shorter side the straight
// edges would run backwards, so callers clamp it first.
QPainterPath roundedOutline(const QRectF& rect, double r, bool squareTop) {
    const double x0 = rect.left(), y0 = rect.top(), x1 = rect.right(), y1 = rect.bottom();
    QPainterPath path;
    if (squareTop) {
        path.moveTo(x0, y0);
        path.lineTo(x1, y0);
    } else {
        path.moveTo(x0, y0 + r);
        path.quadTo(x0, y0, x0 + r, y0);
        path.lineTo(x1 - r, y0);
        path.quadTo(x1, y0, x1, y0 + r);
    }
    path.lineTo(x1, y1 - r);
    path.quadTo(x1, y1, x1 - r, y1);
    path.lineTo(x0 + r, y1);
    path.quadTo(x0, y1, x0, y1 - r);
    path.closeSubpath();
    return path;
}

QImage roundedMask(QSizeF size, double radius, bool squareTop) {
    const double w = size.width(), h = size.height();
    // Written as !(w > 2) rather than w <= 2 so that NaN fails the test as well.
    if (!(w > 2) || !(h > 2) || !drawable(w, h)) return {};
    if (!std::isfinite(radius)) radius = 0;
    const std::string key = "mask-" + std::to_string(static_cast<long long>(w)) + "x" +
                            std::to_string(static_cast<long long>(h)) + "-" +
                            std::to_string(static_cast<long long>(4 * radius)) + "-" + (squareTop ? "true" : "false");
    return cache().getOrDraw(key, [&] {
        const int W = static_cast<int>(std::round(w));
        const int H = static_cast<int>(std::round(h));
        // A 40 x 20 mask with radius 50 is drawn with radius 10, the largest at which opposite
        // curves still meet without crossing.
        const double r = std::max(0.0, std::min(std::min(W, H) / 2.0, radius));
        QImage image = blankImage(W, H);
        if (image.isNull()) return image;
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedOutline(QRectF(0, 0, W, H), r, squareTop), Qt::white);
        return image;
    });
}

QImage ripple(double radius, double lineWidth) {
    if (!(radius > 1) || !std::isfinite(lineWidth) || !drawable(radius * 2, lineWidth)) return {};
    // Radius and width are snapped to half pixels before the key is built, and the drawing uses
    // the same snapped values. A radius of 10.3 becomes 10.5, so nearby sizes share one image.
    const double r = std::round(radius * 2) / 2;
    const double lw = std::max(0.0, std::round(lineWidth * 2) / 2);
    const std::string key = "ripple-" + num(r) + "-" + num(lw);
    return cache().getOrDraw(key, [&] {
        // Leaves room for the full line width outside the radius and two spare pixels: radius 10.5
        // and width 1 give a side of 25.
        const int S = static_cast<int>(std::ceil(2 * (r + lw) + 2));
        QImage image = blankImage(S, S);
        if (image.isNull()) return image;
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, lw));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(S / 2.0, S / 2.0), r, r);
        return image;
    });
}

QImage circleMask(QSizeF size) {
    const double w = size.width(), h = size.height();
    if (!(w > 2) || !(h > 2) || !drawable(w, h)) return {};
    // Rounded ahead of the key, so the key names exactly the pixel size that is drawn.
    const int W = static_cast<int>(std::round(w));
    const int H = static_cast<int>(std::round(h));
    const std::string key = "circle-" + std::to_string(W) + "x" + std::to_string(H);
    return cache().getOrDraw(key, [&] {
        QImage image = blankImage(W, H);
        if (image.isNull()) return image;
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(0, 0, W, H));
        return image;
    });
}

QImage ring(QSizeF size, double radius, double lineWidth, double white, double alpha) {
    const double w = size.width(), h = size.height();
    if (!drawable(w, h) || !(w >= 0) || !(h >= 0) || !std::isfinite(radius) || !std::isfinite(lineWidth)) return {};
    // Zero sides are let through above and become one pixel here.
    const int W = std::max(1, static_cast<int>(w));
    const int H = std::max(1, static_cast<int>(h));
    const std::string key = "ring-" + std::to_string(W) + "x" + std::to_string(H) + "-" + num(radius) + "-" +
                            num(lineWidth) + "-" + num(white) + "-" + num(alpha);
    return cache().getOrDraw(key, [&] {
        QImage image = blankImage(W, H);
        if (image.isNull()) return image;
        const QRectF inset = QRectF(0, 0, w, h).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
        const double r = std::max(0.0, std::min(std::min(inset.width(), inset.height()) / 2, radius));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c;
        c.setRgbF(white, white, white, std::clamp(alpha, 0.0, 1.0));
        p.setPen(QPen(c, lineWidth));
        p.setBrush(Qt::NoBrush);
        // Circular corners, so that a ring of half the side is a true circle.
        QPainterPath outline;
        outline.addRoundedRect(inset, r, r);
        p.drawPath(outline);
        return image;
    });
}

}  // namespace vantrel::CursorSprite
