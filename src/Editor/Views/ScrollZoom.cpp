/*
 * Turns wheel movement into notches, and notches into a zoom within limits.
 */
#include "Editor/Views/ScrollZoom.h"

#include <algorithm>
#include <cmath>

namespace vantrel::ScrollZoom {

double notches(QPoint pixelDelta, QPoint angleDelta) {
    if (!pixelDelta.isNull()) return pixelDelta.y() / pointsPerNotch;
    return angleDelta.y() / 120.0;
}

double next(double current, double notches) {
    double zoom = current * std::pow(step, notches);
    // An overflowing power leaves the zoom as it was.
    if (!std::isfinite(zoom)) zoom = current;
    return std::max(minimum, std::min(maximum, zoom));
}

}  // namespace vantrel::ScrollZoom
