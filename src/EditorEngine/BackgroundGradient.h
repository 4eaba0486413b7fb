#pragma once
// The angled background gradient, drawn the same way wherever it shows: the
// compositor's canvas and the background panel's tiles and preview. The line
// runs through the box's centre at the angle (0° left to right, 90° top to
// bottom, 135° from the top-right corner to the bottom-left one) and is as
// long as the box's diagonal, so the two colours reach the farthest corners.
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QLinearGradient>

namespace vantrel {

// The stored angle made safe: NaN reads as 135°, and an angle beyond a
// million degrees either way is held there.
double sanitizedGradientAngle(double degrees);

// From `from` at the line's start to `to` at its end, across `box` in the
// painter's coordinates.
QLinearGradient backgroundGradient(const QRectF& box, const QColor& from, const QColor& to, double degrees);

}  // namespace vantrel
