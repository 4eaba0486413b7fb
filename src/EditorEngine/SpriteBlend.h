#pragma once
// Lays a small premultiplied sprite onto an opaque RGB32 canvas under any
// affine placement (the drawn pointer tilts, stretches and zooms), with
// bilinear sampling and an opacity. Allocation-free, unlike a rotated QPainter
// draw, which builds a path for every call.
#include <QImage>
#include <QRect>
#include <QTransform>

#include <vector>

namespace vantrel::SpriteBlend {

// `place` maps sprite pixels to canvas pixels; only pixels inside `clip` change.
// Returns false, drawing nothing, for formats it does not handle or a placement
// that cannot be inverted.
bool draw(QImage& canvas, const QImage& sprite, const QTransform& place, double opacity, const QRect& clip);

// A sprite with, per row, the runs of pixels that are not transparent, and of
// those that are fully opaque: laying it down then touches only what shows.
struct Prepared {
    QImage image;  // premultiplied ARGB32
    struct Run {
        int row, from, to;  // pixels [from, to) of that row
        bool opaque;
    };
    std::vector<Run> runs;
    bool isNull() const { return image.isNull(); }
    int width() const { return image.width(); }
    int height() const { return image.height(); }
};
Prepared prepare(QImage sprite);

// The sprite at a whole-pixel place, unscaled.
void over(QImage& canvas, const Prepared& sprite, QPoint at, const QRect& clip);

// The pixels of `rect` of a premultiplied layer the size of the canvas, laid
// over the same pixels of the canvas.
void overRect(QImage& canvas, const QImage& layer, const QRect& rect);

// An opaque RGB32 picture shown through a mask (only its alpha counts), both of
// one size, at a whole-pixel place.
void masked(QImage& canvas, const QImage& picture, const Prepared& mask, QPoint at, const QRect& clip);

// An antialiased circle outline of the colour at `alpha`, centred at `centre`,
// straight onto the canvas: the click ripple changes size every frame, so a
// sprite per size would be drawn and thrown away each time.
void ring(QImage& canvas, QPointF centre, double radius, double lineWidth, QRgb color, double alpha, const QRect& clip);

}  // namespace vantrel::SpriteBlend
