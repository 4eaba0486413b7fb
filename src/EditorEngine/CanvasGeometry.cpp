#include "EditorEngine/CanvasGeometry.h"

#include <algorithm>
#include <cmath>

namespace vantrel::CanvasGeometry {

namespace {
// The frame-size limit of H.264 levels 5.1 and 5.2, in 16 x 16 blocks.
constexpr double kMaxBlocks = 36864;
// The padding setting is a percentage; beyond 100 the video only shrinks to
// nothing inside an ever larger canvas, so larger values are held there.
constexpr double kMaxPadding = 100;

double evenDown(double v) { return std::max(2.0, 2 * std::floor(v / 2)); }
}  // namespace

double roundHalfAway(double v) { return std::round(v); }

double even(double v) { return std::max(2.0, 2 * roundHalfAway(v / 2)); }

double sanitized(double v, double fallback, double lo, double hi) {
    if (std::isnan(v)) return fallback;
    return std::clamp(v, lo, hi);
}

double sourceAspect(const Layout& l) { return (l.crop.width * l.sourceW) / std::max(l.crop.height * l.sourceH, 1.0); }

bool followsCursor(const Layout& l) {
    if (!l.cursorFollow || !l.aspect) return false;
    return std::abs(sourceAspect(l) - *l.aspect) > 0.01;
}

CanvasDims dims(const Layout& l, double baseWidth) {
    double m = sourceAspect(l);
    if (!std::isfinite(m) || m <= 0) m = 1;
    const double a = l.aspect ? *l.aspect : m;
    // A size that is not a number cannot size a canvas; the smallest one stands in.
    const double L = even(std::isfinite(baseWidth) ? std::clamp(baseWidth, 2.0, 1e6) : 2.0);

    double W, H;
    if (a >= 1) {
        W = L;
        H = even(L / a);
    } else {
        H = L;
        W = even(L * a);
    }

    double videoW, videoH;
    if (followsCursor(l)) {
        videoW = W;
        videoH = H;
    } else if (m >= a) {
        videoW = W;
        videoH = roundHalfAway(W / m);
    } else {
        videoH = H;
        videoW = roundHalfAway(m * H);
    }

    const double padding = sanitized(l.padding, 0, 0, kMaxPadding);
    const double P = roundHalfAway(padding / 100 * std::max(W, H) / 2);
    const double header = l.windowBar ? even(0.038 * videoW) : 0;

    CanvasDims d;
    d.canvasW = W + 2 * P;
    d.canvasH = H + 2 * P + header;
    d.videoW = videoW;
    d.videoH = videoH;
    d.paddingPx = P;
    d.videoOffX = roundHalfAway((W - videoW) / 2) + P;
    d.videoOffY = roundHalfAway((H - videoH) / 2) + P + header;
    d.headerPx = header;

    const double blocks = std::ceil(d.canvasW / 16) * std::ceil(d.canvasH / 16);
    if (blocks > kMaxBlocks) {
        const double s = std::sqrt(kMaxBlocks / blocks) * 0.99;
        d.canvasW = evenDown(d.canvasW * s);
        d.canvasH = evenDown(d.canvasH * s);
        d.videoW = evenDown(d.videoW * s);
        d.videoH = evenDown(d.videoH * s);
        if (d.headerPx > 0) d.headerPx = evenDown(d.headerPx * s);
        d.paddingPx = roundHalfAway(d.paddingPx * s);
        d.videoOffX = roundHalfAway(d.videoOffX * s);
        d.videoOffY = roundHalfAway(d.videoOffY * s);
    }
    return d;
}

CropRect safeCrop(const std::optional<CropRect>& crop) {
    const CropRect full{0, 0, 1, 1};
    if (!crop) return full;
    const CropRect& c = *crop;
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.width) || !std::isfinite(c.height)) return full;
    if (c.width <= 0.01 || c.height <= 0.01) return full;
    CropRect r;
    r.x = std::clamp(c.x, 0.0, 0.99);
    r.y = std::clamp(c.y, 0.0, 0.99);
    r.width = std::min(c.width, 1 - r.x);
    r.height = std::min(c.height, 1 - r.y);
    return r;
}

Point cornerWebcamCenter(const CanvasDims& d, double webcamSize, bool right, bool bottom) {
    const double D = webcamSize / 100 * d.videoW;
    double px = d.videoOffX + 0.02 * d.videoW;
    double py = d.videoOffY + 0.02 * d.videoH;
    // Mirrored across the whole canvas: a bottom corner therefore sits the bar's
    // height higher than an exact mirror of the top inset.
    if (right) px = d.canvasW - px - D;
    if (bottom) py = d.canvasH - py - D;
    return {(px + D / 2 - d.videoOffX) / d.videoW, (py + D / 2 - d.videoOffY) / d.videoH};
}

}  // namespace vantrel::CanvasGeometry
