#pragma once
// What an overlay template gets to draw one overlay at one moment, the values
// derived from it (size unit, entrance and exit ramps, colours, placement,
// typeface) and what a template gives back (`OverlayLayout`).
//
// All geometry is in canvas pixels, origin at the canvas's top-left corner,
// y downward.
#include "Model/OverlayItem.h"
#include "Overlays/OverlayText.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QTransform>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QPainter;

namespace vantrel {

// How the video is drawn when the zoom magnifies it: the rectangle it covers
// on the canvas (cut to the canvas) and the map from a canvas point of the
// unzoomed video to where that point is drawn. A null rectangle and the
// identity map mean the video is drawn where it is placed.
struct ZoomedVideo {
    QRectF rect;
    QTransform map;
};

struct DrawContext {
    OverlayItem item;
    OverlayStyle style;
    double ts{};   // the moment drawn, on the clock of the item's times
    QRectF video;  // where the recording's picture sits on the canvas
    // How texts are measured; Qt's layout when null.
    const TextMetrics* metrics{nullptr};
    ZoomedVideo zoomed;
    // The part of the recording the video shows, as fractions of the
    // recording (top-left origin): the crop, or the follow window inside it.
    QRectF source{0, 0, 1, 1};

    // The whole video as drawn: what a backdrop over "the whole video" must
    // cover. Texts and panels stay laid out in `video`.
    QRectF drawnVideo() const;
    // Where a canvas point of the unzoomed video is drawn.
    QPointF drawnPoint(QPointF p) const { return zoomed.map.map(p); }
    // Where a point of the recording (fractions, top-left origin) lies on the
    // unzoomed video: outside `video` when the video does not show it.
    QPointF videoPoint(QPointF recording) const;

    // Every length of the templates is a multiple of this.
    double unit() const;
    // The item's length (at least 0.1 s, so a zero-length or reversed item
    // still has one), the time since its start and the two ramp lengths.
    double length() const;
    double elapsed() const { return ts - item.startTime; }
    double enterRamp() const;
    double exitRamp() const;
    // Entrance and exit progress, 0...1.
    double enter() const;
    double exit() const;
    // Fully in and not yet leaving.
    bool settled() const;
    // The usual overlay fade: ease-out cubic of `enter` times (1 - exit^3).
    double fade() const;

    QColor accent() const;
    QColor muted() const;
    QColor onAccent() const;
    // Panel colours of the style's theme.
    QColor panelFill() const;
    QColor panelOutline() const;
    QColor primaryText() const;

    // A box of `size` inside the video by the item's resolved position; the
    // margin is 4 units unless given.
    QRectF place(QSizeF size, std::optional<double> margin = std::nullopt) const;
    // The overlay typeface "Manrope" at `size` pixels (at least 4) and the
    // weight reduced to heavy, bold, semibold, medium or regular; the system
    // font of that size and the weight as asked when it is missing.
    QFont font(double size, QFont::Weight weight) const;

    const TextMetrics& textMetrics() const { return metrics ? *metrics : qtTextMetrics(); }
    // Measured size, each side rounded up to whole pixels.
    QSizeF measure(const OverlayText& text, double wrapWidth = 0) const;
};

// What a template returns for one moment: a picture, and for the kinds that
// darken the whole video a backdrop under it.
struct OverlayLayout {
    QRectF rect;  // where the picture may paint in this frame, shadows included
    // Present while the picture is the same for every moment with this key.
    std::optional<std::string> stillKey;
    // Paints the picture in canvas coordinates.
    std::function<void(QPainter&)> draw;
    // Paints under the picture, inside `backdropRect`, straight onto the canvas
    // on every frame and never kept: a plain darkening of the video as the zoom
    // draws it changes with every step of the zoom and costs no more to fill
    // than to copy, while the picture of texts above it stays the same.
    QRectF backdropRect;
    std::function<void(QPainter&)> backdrop;
};

namespace Ease {
// p is clamped to 0...1 first.
double outCubic(double p);
double outBack(double p);  // overshoots above 1 before settling
double inOutCubic(double p);
}  // namespace Ease

// 64-bit FNV-1a over the UTF-8 bytes: the same value in every run.
std::uint64_t stableHash(std::string_view text);

}  // namespace vantrel
