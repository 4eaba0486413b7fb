#pragma once
// Ctrl + scroll over the Studio tracks zooms the timeline: one notch of a
// wheel moves the zoom by 0.08, a precise (touchpad) delta by 0.01 per
// pixel; scrolling forward zooms out. The zoom stays within 1…20.
#include <QtCore/QPoint>

namespace vantrel::ScrollZoom {

inline constexpr double minimum = 1, maximum = 20;

// The scroll amount of a wheel event: its pixel delta when it has one, else
// its angle delta in notches of eight.
double delta(QPoint pixelDelta, QPoint angleDelta);
// The zoom after scrolling `delta` from `current`.
double next(double current, double delta);

}  // namespace vantrel::ScrollZoom
