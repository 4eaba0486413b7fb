#pragma once
// Cached white shapes the compositor tints and places: the rounded-rectangle
// mask of the video and the window, the click-ripple ring, and the circle mask
// and light ring of the webcam bubble. Each gives a premultiplied ARGB32 image
// with its corner at the origin, or a null image when it cannot be made.
#include "Platform/Graphics/ImageCache.h"

#include <QImage>
#include <QSizeF>

namespace vantrel::CursorSprite {

// White rounded rectangle; with squareTop the two top corners are square.
// Corners are quadratic curves with the corner point as control.
QImage roundedMask(QSizeF size, double radius, bool squareTop);
// White ring of the rounded radius and line width, centred in its square.
QImage ripple(double radius, double lineWidth);
// White ellipse filling the size.
QImage circleMask(QSizeF size);
// A stroked rounded rectangle in a grey level and alpha.
QImage ring(QSizeF size, double radius, double lineWidth, double white, double alpha);

// The outline of a rounded rectangle as the masks draw it, in top-left
// coordinates.
QPainterPath roundedOutline(const QRectF& rect, double radius, bool squareTop);

ImageCache& cache();

}  // namespace vantrel::CursorSprite
