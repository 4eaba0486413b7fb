#pragma once
// Ctrl + wheel over a timeline zooms it, in both editors as in every other
// program: turning the wheel away from the user zooms in, towards the user
// out. One notch changes the zoom by the factor of one press of + or −, a
// touchpad's precise delta in proportion (a notch per 60 points, what a
// notch scrolls a list); the zoom stays within 1…20.
#include <QtCore/QPoint>

namespace vantrel::ScrollZoom {

inline constexpr double minimum = 1, maximum = 20;
// The factor of one notch, and of one press of + or −.
inline constexpr double step = 1.5;
inline constexpr double pointsPerNotch = 60;

// The notches a wheel event turns (positive: away from the user): its pixel
// delta when it has one, else its angle delta, in notches of 120.
double notches(QPoint pixelDelta, QPoint angleDelta);
// The zoom after turning `notches` from `current`.
double next(double current, double notches);

}  // namespace vantrel::ScrollZoom
