#include "Timeline/CursorDynamics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel {

CursorDynamics cursorDynamics(double vx, double vy, double clickAge, double amount, bool text) {
    // Playfulness that is not a number falls back to the default of 65.
    const double k = std::isfinite(amount) ? std::clamp(amount / 100, 0.0, 1.0) : 0.65;
    double tilt = 0, stretch = 0;
    if (!text) {
        tilt = std::clamp(0.015 * vx, -18.0, 18.0) * k;
        stretch = std::min(std::sqrt(vx * vx + vy * vy) / 16000, 0.12) * k;
    }
    // A quick dip of the size at the click that rings out within a fraction of
    // a second.
    double q = 1;
    if (clickAge >= 0 && clickAge < 1) q = 1 - 0.23 * k * std::exp(-15 * clickAge) * std::cos(27 * clickAge);
    return {tilt * std::numbers::pi / 180, (1 + stretch) * q, (1 - stretch) * q};
}

}  // namespace vantrel
