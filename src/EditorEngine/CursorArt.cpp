/*
 * Draws mouse cursors as vector shapes scaled by the cursor height h, on a square image with the
 * shape's origin at its centre. sprite turns a request into a cache key and, on a miss, draws an
 * icon, the arrow or a circle. The shapes are built in two layers: withRimShadow lays down the
 * outline colour with its shadow, then onArt puts the fill colour on top. That order matters,
 * because the fill hides the inner part of the wider outline stroke.
 */
#include "EditorEngine/CursorArt.h"

#include "EditorEngine/SVGPath.h"
#include "Platform/Graphics/Blur.h"

#include <QPainter>

#include <cmath>
#include <functional>

namespace vantrel::CursorArt {

namespace {

// A cursor sprite is three cursor heights square; nothing larger is drawn.
constexpr double kMaxHeight = 4096;

// The three icon paths are in units of h / 32, with their origin at the image centre; at h = 64
// one unit is two pixels.
const char* kPointerPath =
    "M 0 0 C -1.8 0 -2.5 1.5 -2.5 3 L -2.5 17 L -6 13 Q -8 11 -10 13 Q -11 14 -9 17 L -3 26 Q -1 29 2 30 "
    "L 13 30 Q 18 26 18 21 L 18 14 Q 18 11 15 11 Q 13 11 13 14 L 13 11 Q 13 8 10 8 Q 8 8 8 11 L 8 9 "
    "Q 8 6 5 6 Q 2.5 6 2.5 9 L 2.5 3 C 2.5 1.5 1.8 0 0 0 Z";
const char* kGrabPath =
    "M -9 3 L -14 -2 Q -16 -5 -13 -6 Q -11 -7 -8 -3 L -6 -1 L -8 -12 Q -8 -15 -5 -15 Q -3 -15 -3 -12 "
    "L -2 -5 L -2 -16 Q -2 -19 1 -19 Q 4 -19 4 -16 L 4 -5 L 5 -14 Q 5 -17 8 -16 Q 10 -16 10 -13 "
    "L 9 -4 L 11 -10 Q 12 -13 14 -12 Q 16 -11 15 -8 L 12 5 Q 11 10 6 13 L -3 13 Q -7 10 -9 3 Z";
const char* kGrabbingPath =
    "M -11 2 L -11 -4 Q -11 -7 -8 -7 Q -6 -7 -6 -4 L -6 -7 Q -6 -10 -3 -10 Q 0 -10 0 -7 "
    "Q 0 -10 3 -10 Q 6 -10 6 -7 L 6 -5 Q 6 -8 9 -8 Q 12 -8 12 -5 L 12 3 Q 12 8 7 12 L -3 12 "
    "Q -8 10 -12 5 Q -15 1 -12 0 Z";

// Borrows the image, which must outlive it; h is in pixels.
struct Art {
    QImage& image;
    double h;
    QColor fill, outline;
};

// Call once on a fresh painter, since translations add up. For h = 32 the image is 96 pixels wide
// and the origin lands at (48, 48).
QPainter& prepare(QPainter& p, const QImage& image) {
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(image.width() / 2.0, image.height() / 2.0);
    return p;
}

// Draws `draw` with the rim shadow: a soft black shade of what it draws, 0.06 h
// lower, at 35 %.
void withRimShadow(Art& a, const std::function<void(QPainter&)>& draw) {
    // The rim gets a layer of its own so that the shadow is made from it alone, not from what the
    // image already holds. The layer takes the width for both sides, which relies on a square
    // image.
    QImage layer = blankImage(a.image.width(), a.image.width());
    if (layer.isNull()) return;
    {
        // The scope ends the painter before the layer is read for the blur.
        QPainter p(&layer);
        draw(prepare(p, layer));
    }
    QImage shade = Blur::shadow(layer, 0.35, 0.18 * a.h / 2, 0);
    // This painter is not moved to the centre: both layers are already full size and go on from
    // the top-left corner, shadow first.
    QPainter p(&a.image);
    if (!shade.isNull()) p.drawImage(QPointF(0, 0.06 * a.h), shade);
    p.drawImage(0, 0, layer);
}

void onArt(Art& a, const std::function<void(QPainter&)>& draw) {
    QPainter p(&a.image);
    draw(prepare(p, a.image));
}

QPen pen(QColor c, double width) { return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

void drawArrow(Art& a) {
    const QPainterPath arrow = arrowOutline(a.h);
    // A stroke straddles its path and the fill covers the inner half: at h = 100 the pen is 11
    // wide and 5.5 stay visible. The minimum of 1 keeps the rim from fading at small sizes.
    withRimShadow(a, [&](QPainter& p) { p.strokePath(arrow, pen(a.outline, std::max(0.11 * a.h, 1.0))); });
    onArt(a, [&](QPainter& p) { p.fillPath(arrow, a.fill); });
}

// A type that matches no icon gets the arrow.
void drawIcon(Art& a, const std::string& type) {
    const double h = a.h;
    if (type == "text") {
        QPainterPath beam;
        beam.moveTo(-0.16 * h, -0.42 * h);
        beam.lineTo(0.16 * h, -0.42 * h);
        beam.moveTo(0, -0.42 * h);
        beam.lineTo(0, 0.42 * h);
        beam.moveTo(-0.16 * h, 0.42 * h);
        beam.lineTo(0.16 * h, 0.42 * h);
        withRimShadow(a, [&](QPainter& p) { p.strokePath(beam, pen(a.outline, std::max(0.09 * h, 1.0))); });
        // The same lines are stroked again, thinner: at h = 100, 3.5 over 9 leaves a rim of 2.75
        // on each side.
        onArt(a, [&](QPainter& p) { p.strokePath(beam, pen(a.fill, std::max(0.035 * h, 0.8))); });
        return;
    }
    if (type == "resize-ew" || type == "resize-ns") {
        const bool ew = type == "resize-ew";
        // Swapping the axes lets one set of numbers serve both directions.
        auto pt = [ew](double along, double across) { return ew ? QPointF(along, across) : QPointF(across, along); };
        QPainterPath shaft;
        shaft.moveTo(pt(-0.5 * h, 0));
        shaft.lineTo(pt(0.5 * h, 0));
        withRimShadow(a, [&](QPainter& p) { p.strokePath(shaft, pen(a.outline, std::max(0.13 * h, 1.0))); });
        const double t = 0.13 * h;
        QPainterPath heads;
        for (double sgn : {-1.0, 1.0}) {
            heads.moveTo(pt(sgn * 0.5 * h, 0));
            heads.lineTo(pt(sgn * 0.32 * h, -t));
            heads.lineTo(pt(sgn * 0.32 * h, t));
            heads.closeSubpath();
        }
        // The heads come after the shaft and cover its ends. Their rim is drawn here, without a
        // shadow; the shaft itself stays in the outline colour.
        onArt(a, [&](QPainter& p) {
            p.strokePath(heads, pen(a.outline, std::max(0.1 * h, 1.0)));
            p.fillPath(heads, a.fill);
        });
        return;
    }
    const char* text = type == "pointer"    ? kPointerPath
                       : type == "grab"     ? kGrabPath
                       : type == "grabbing" ? kGrabbingPath
                                            : nullptr;
    if (!text) {
        drawArrow(a);
        return;
    }
    auto path = SVGPath::parse(text);
    if (!path) return;
    // The painter's scale applies to pen widths too, so 2.5 below means 5 pixels at h = 64.
    const double k = h / 32;
    withRimShadow(a, [&](QPainter& p) {
        p.scale(k, k);
        p.strokePath(*path, pen(a.outline, 2.5));
    });
    onArt(a, [&](QPainter& p) {
        p.scale(k, k);
        // With the winding rule, places where the outline crosses itself in the same direction are
        // filled instead of left as holes.
        path->setFillRule(Qt::WindingFill);
        p.fillPath(*path, a.fill);
        QPainterPath fingers;
        auto line = [&](double x0, double y0, double x1, double y1) {
            fingers.moveTo(x0, y0);
            fingers.lineTo(x1, y1);
        };
        if (type == "pointer") {
            line(7, 15, 7, 21);
            line(12, 16, 12, 21);
        } else if (type == "grabbing") {
            line(-6, -4, -6, 1);
            line(0, -5, 0, 0);
            line(6, -4, 6, 1);
        }
        // For "grab" the path is empty and nothing is stroked.
        p.strokePath(fingers, pen(a.outline, 0.8));
    });
}

}  // namespace

ImageCache& cache() {
    static ImageCache instance(64, 128 * kMiB);
    return instance;
}

QPainterPath arrowOutline(double h) {
    // Fractions of h with the tip at the origin; the lowest point is exactly h down, so at h = 100
    // it is (36.9, 100).
    static constexpr double pts[7][2] = {{0, 0},         {0, 0.867},    {0.21, 0.672}, {0.369, 1.0},
                                         {0.518, 0.933}, {0.359, 0.61}, {0.636, 0.595}};
    QPainterPath path;
    path.moveTo(pts[0][0] * h, pts[0][1] * h);
    for (int i = 1; i < 7; ++i) path.lineTo(pts[i][0] * h, pts[i][1] * h);
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    return path;
}

QColor contrastOutline(std::uint32_t rgb) {
    const double r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    // Weighted brightness from 0 to 1: pure green gives 0.715 and a near-black outline, pure red
    // 0.213 and a white one. Bits above the low 24 are ignored.
    if ((0.2126 * r + 0.7152 * g + 0.0722 * b) / 255 > 0.6) {
        QColor c;
        c.setRgbF(0.102f, 0.102f, 0.11f, 1);
        return c;
    }
    return Qt::white;
}

QImage sprite(CursorStyle style, const std::optional<std::string>& iconType, double h, std::uint32_t rgb) {
    // Written as a negation so that NaN is refused as well.
    if (!(h >= 4) || h > kMaxHeight) return {};
    std::optional<std::string> type = iconType;
    // An "arrow" icon counts as no icon, so the chosen style decides: with the dot style, a dot is
    // drawn.
    if (type && *type == "arrow") type.reset();
    // The height is rounded in the key, so 31.6 and 32.4 share one sprite, drawn at whichever
    // height was asked for first.
    const std::string key = std::string(rawValue(style)) + "|" + (type ? *type : "-") + "|" +
                            std::to_string(std::llround(h)) + "|" + std::to_string(rgb & 0xFFFFFF);
    return cache().getOrDraw(key, [&]() -> QImage {
        const int A = static_cast<int>(std::round(3 * h));
        if (A <= 8) return {};
        QImage image = blankImage(A, A);
        if (image.isNull()) return image;
        Art a{image, h, QColor(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)), contrastOutline(rgb)};
        // An icon takes precedence over the style.
        if (type) {
            drawIcon(a, *type);
        } else if (style == CursorStyle::arrow) {
            drawArrow(a);
        } else {
            QPainterPath circle;
            circle.addEllipse(QPointF(0, 0), 0.3 * h, 0.3 * h);
            const bool dot = style == CursorStyle::dot;
            // Both circles show a rim of 0.05 h: the dot's fill hides half of 0.1 h, and the
            // ring's 0.12 h stroke sits in the middle of 0.22 h.
            withRimShadow(
                a, [&](QPainter& p) { p.strokePath(circle, pen(a.outline, std::max((dot ? 0.1 : 0.22) * h, 1.0))); });
            onArt(a, [&](QPainter& p) {
                if (dot) p.fillPath(circle, a.fill);
                else p.strokePath(circle, pen(a.fill, std::max(0.12 * h, 1.0)));
            });
        }
        return image;
    });
}

}  // namespace vantrel::CursorArt
