/*
 * Turns wheel movement into a bounded timeline zoom, keeping no state.
 */
#include "Editor/Studio/ScrollZoom.h"

#include <algorithm>
#include <cmath>

namespace vantrel::ScrollZoom {

double delta(QPoint pixelDelta, QPoint angleDelta) {
    if (!pixelDelta.isNull()) return pixelDelta.y();
    // One wheel notch is 120: 120 / 120 * 8 = 8, which next() turns into 0.08.
    return angleDelta.y() / 120.0 * 8;
}

double next(double current, double delta) {
    double zoom = current - 0.01 * delta;
    if (!std::isfinite(zoom)) zoom = current;
    return std::max(minimum, std::min(maximum, zoom));
}

}  // namespace vantrel::ScrollZoom
