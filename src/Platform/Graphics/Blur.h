#pragma once
// Our own Gaussian blur for shadows: three box blurs per axis, which match a
// Gaussian of the given standard deviation closely and cost the same at any
// radius.
#include <QImage>

namespace vantrel::Blur {

// Blurs an Alpha8 or premultiplied ARGB32 image in place; sigma in pixels.
// Pixels beyond the edges count as transparent.
void gaussian(QImage& image, double sigma);

// A black shadow of `mask`'s alpha at the given strength, blurred by sigma, on a
// premultiplied ARGB32 image grown by `margin` pixels on every side.
QImage shadow(const QImage& mask, double strength, double sigma, int margin);

}  // namespace vantrel::Blur
