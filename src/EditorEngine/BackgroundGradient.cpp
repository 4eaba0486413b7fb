/*
 * Turns a box and an angle into a two-colour linear gradient, bounding the angle before any
 * trigonometry.
 */
#include "EditorEngine/BackgroundGradient.h"

#include "EditorEngine/CanvasGeometry.h"

#include <cmath>
#include <numbers>

namespace vantrel {

double sanitizedGradientAngle(double degrees) { return CanvasGeometry::sanitized(degrees, 135, -1e6, 1e6); }

QLinearGradient backgroundGradient(const QRectF& box, const QColor& from, const QColor& to, double degrees) {
    const double theta = sanitizedGradientAngle(degrees) * std::numbers::pi / 180;
    const double diagonal = std::hypot(box.width(), box.height());
    // A 300 by 400 box has a diagonal of 500; at 0° this is (250, 0), reaching 250 either side of
    // the centre.
    const QPointF half(std::cos(theta) * diagonal / 2, std::sin(theta) * diagonal / 2);
    QLinearGradient g(box.center() - half, box.center() + half);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

}  // namespace vantrel
