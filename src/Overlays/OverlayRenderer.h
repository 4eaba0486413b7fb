#pragma once
// Turns one overlay plus the project's overlay style into a picture for one
// moment: asks the template of its kind for the layout, paints it into a
// bitmap exactly as large as the layout's whole-pixel rectangle, and keeps
// still pictures in a process-wide cache of 48 images so that a settled
// overlay is painted once. A layout's backdrop (the darkening of the whole
// video that follows the zoom) is painted under the picture every time and
// never cached. Safe to call from several threads at once.
#include "Model/OverlayItem.h"
#include "Overlays/DrawContext.h"

#include <QtCore/QRectF>
#include <QtGui/QImage>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class QPainter;

namespace vantrel::OverlayRenderer {

struct Rendered {
    QImage image;  // premultiplied ARGB32, as large as `rect`
    QRectF rect;   // whole-pixel canvas rectangle
};

// The overlay at time t, or nothing when it is not visible then (t before its
// start or at or after start + max(length, 0.1)), when its rectangle is under
// 2 px either way, or when painting fails. With a backdrop, the image holds
// the backdrop and the picture over it. When `canvas` is given the layout
// rectangle is first cut to it, so nothing off the canvas is allocated.
// `zoomed` tells where the zoom draws the video, for the kinds that darken it
// or point into it; `source` is the part of the recording the video shows
// (fractions), through which the pointing kinds find their target.
std::optional<Rendered> render(const OverlayItem& item, const OverlayStyle& style, double t, const QRectF& video,
                               std::optional<QRectF> canvas = std::nullopt, const TextMetrics* metrics = nullptr,
                               const ZoomedVideo& zoomed = {}, const QRectF& source = QRectF(0, 0, 1, 1));

// Draws the overlay straight onto a canvas painter (top-left, untransformed).
// Still pictures come from the cache as in `render`; animated moments are
// painted in place, clipped to their rectangle, which gives the same pixels
// without a full-size intermediate bitmap every frame.
void draw(QPainter& painter, const OverlayItem& item, const OverlayStyle& style, double t, const QRectF& video,
          const QRectF& canvas, const ZoomedVideo& zoomed = {}, const QRectF& source = QRectF(0, 0, 1, 1));

// The part of the cache key that stands for the style and the item's place
// and texts.
std::string styleKey(const OverlayStyle& style, const OverlayItem& item);
// The whole cache key for a still picture of W x H pixels.
std::string cacheKey(const OverlayItem& item, int width, int height, const std::string& stillKey,
                     const OverlayStyle& style);

// How many pictures were painted so far (for checks of the caching);
// backdrops are not counted.
std::uint64_t paintCount();
// The bytes of the pictures the cache holds.
std::size_t cacheBytes();
// Empties the cache (tests and benchmarks start cold with it).
void clearCache();

}  // namespace vantrel::OverlayRenderer
