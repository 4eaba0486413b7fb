#include "Design/Shapes.h"

#include <algorithm>

namespace vantrel {
namespace {

// One corner of a continuous rounded rectangle as fractions of its radius,
// measured from the corner along the two edges (the curve is symmetric about
// the corner's diagonal). It spans 1.528 radii along each edge.
constexpr double kExtent = 1.52866483;
constexpr double kA1 = 1.08849323, kA2 = 0.86840689;
constexpr double kAx = 0.66993427, kAy = 0.06549600;
constexpr double kB1x = 0.37282392, kB1y = 0.16906667;

// Appends the corner at `corner`, coming along direction `in` (unit vector
// pointing towards the corner) and leaving along `out`.
void addCorner(QPainterPath& path, QPointF corner, QPointF in, QPointF out, double r) {
    // A point at (u along the incoming edge before the corner, v along the outgoing edge).
    auto at = [&](double u, double v) { return corner - in * (u * r) + out * (v * r); };
    path.cubicTo(at(kA1, 0), at(kA2, 0), at(kAx, kAy));
    path.cubicTo(at(kB1x, kB1y), at(kB1y, kB1x), at(kAy, kAx));
    path.cubicTo(at(0, kA2), at(0, kA1), at(0, kExtent));
}

}  // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, double radius) {
    return continuousRoundedRect(rect, radius, radius);
}

QPainterPath continuousRoundedRect(const QRectF& rect, double top, double bottom) {
    QPainterPath path;
    if (rect.isEmpty()) return path;
    const double half = std::min(rect.width(), rect.height()) / 2;
    top = std::max(0.0, top);
    bottom = std::max(0.0, bottom);
    if (top * kExtent > half || bottom * kExtent > half) {
        // Too small for smooth corners: plain circular ones.
        const double rt = std::min(top, half), rb = std::min(bottom, half);
        const double l = rect.left(), r = rect.right(), t = rect.top(), b = rect.bottom();
        path.moveTo(l + rt, t);
        path.lineTo(r - rt, t);
        if (rt > 0) path.arcTo(QRectF(r - 2 * rt, t, 2 * rt, 2 * rt), 90, -90);
        path.lineTo(r, b - rb);
        if (rb > 0) path.arcTo(QRectF(r - 2 * rb, b - 2 * rb, 2 * rb, 2 * rb), 0, -90);
        path.lineTo(l + rb, b);
        if (rb > 0) path.arcTo(QRectF(l, b - 2 * rb, 2 * rb, 2 * rb), 270, -90);
        path.lineTo(l, t + rt);
        if (rt > 0) path.arcTo(QRectF(l, t, 2 * rt, 2 * rt), 180, -90);
        path.closeSubpath();
        return path;
    }
    const QPointF right(1, 0), down(0, 1), left(-1, 0), up(0, -1);
    path.moveTo(rect.left() + top * kExtent, rect.top());
    path.lineTo(rect.right() - top * kExtent, rect.top());
    if (top > 0) addCorner(path, rect.topRight(), right, down, top);
    path.lineTo(rect.right(), rect.bottom() - bottom * kExtent);
    if (bottom > 0) addCorner(path, rect.bottomRight(), down, left, bottom);
    path.lineTo(rect.left() + bottom * kExtent, rect.bottom());
    if (bottom > 0) addCorner(path, rect.bottomLeft(), left, up, bottom);
    path.lineTo(rect.left(), rect.top() + top * kExtent);
    if (top > 0) addCorner(path, rect.topLeft(), up, right, top);
    path.closeSubpath();
    return path;
}

double Pill::cornerRadius(const QRectF& rect) const {
    const QRectF r = rect.adjusted(inset, inset, -inset, -inset);
    return std::max(0.0, std::min(r.width(), r.height()) / 2);
}

QPainterPath Pill::path(const QRectF& rect) const {
    QPainterPath p;
    const QRectF r = rect.adjusted(inset, inset, -inset, -inset);
    if (r.width() <= 0 || r.height() <= 0) return p;
    const double radius = cornerRadius(rect);
    p.addRoundedRect(r, radius, radius);
    return p;
}

}  // namespace vantrel
