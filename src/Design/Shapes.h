#pragma once
// The shapes of the design system: rounded rectangles with continuous (smooth)
// corners, and the capsule `Pill`.
#include <QtCore/QRectF>
#include <QtGui/QPainterPath>

namespace vantrel {

// A rounded rectangle whose corners ease into the straight edges instead of
// meeting them with a circular arc's sudden change of curvature. Where the
// rectangle is too small for the smooth corner it falls back to circular
// corners of at most half the shorter side.
QPainterPath continuousRoundedRect(const QRectF& rect, double radius);

// Same, with separate radii for the top and the bottom corners.
QPainterPath continuousRoundedRect(const QRectF& rect, double topRadius, double bottomRadius);

// `rect` shrunk by half of `lineWidth` on every side: where a stroke of that
// width runs so that it stays inside `rect`.
inline QRectF strokeInset(const QRectF& rect, double lineWidth) {
    const double h = lineWidth / 2;
    return rect.adjusted(h, h, -h, -h);
}

// A capsule drawn `inset` inside the rectangle it is given.
struct Pill {
    double inset = 0;
    // The rectangle inset by `inset`, with circular corners of half its shorter side.
    QPainterPath path(const QRectF& rect) const;
    double cornerRadius(const QRectF& rect) const;
    Pill insetBy(double amount) const { return Pill{inset + amount}; }
};

}  // namespace vantrel
