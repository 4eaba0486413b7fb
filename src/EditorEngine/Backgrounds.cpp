/*
 * Draws wallpapers, overlay patterns and a window title bar into images of whole pixel size. Each
 * of the three public drawing calls first turns its size into usable pixels, or returns an empty
 * image. It then builds a text key from its inputs and asks the shared cache, which gets a drawing
 * function to run when it needs the image. The drawing functions start from a blank image and give
 * up if that could not be made. The randomness in the paper grain is seeded, so a cached image and
 * a redrawn one agree.
 */
#include "EditorEngine/Backgrounds.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace vantrel::Backgrounds {

namespace {

// Sizes come from views and export settings; anything beyond this many pixels
// is refused rather than allocated.
constexpr double kMaxSide = 16384;
// A second limit besides the side: 16384 by 16384 passes the side test but has about 268 million
// pixels and is refused. 7680 by 4320 has about 33 million and is drawn.
constexpr double kMaxPixels = 40.0 * 1024 * 1024;

// Whole pixel sizes (truncated), or nothing when the size cannot be drawn.
std::optional<std::pair<int, int>> pixelSize(QSizeF size) {
    const double w = size.width(), h = size.height();
    if (!std::isfinite(w) || !std::isfinite(h) || w > kMaxSide || h > kMaxSide) return std::nullopt;
    // The casts come after the finite and upper limit tests, since converting NaN or a huge double
    // to int is undefined. A side of 2.7 becomes 2 and is accepted; 1.9 becomes 1 and is refused.
    const int W = static_cast<int>(w), H = static_cast<int>(h);
    if (W < 2 || H < 2 || double(W) * H > kMaxPixels) return std::nullopt;
    return std::pair{W, H};
}

std::string sizeKey(int W, int H) { return std::to_string(W) + "x" + std::to_string(H); }

// Takes red from the high byte, then green, then blue: 0xFFD6A5 gives 255, 214 and 165.
QColor hex(std::uint32_t rgb, double alpha = 1) {
    QColor c(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// A gradient drawn from a to b and extended past both ends over the whole image.
void linear(QPainter& p, int W, int H, QPointF a, QPointF b,
            std::initializer_list<std::pair<double, std::uint32_t>> stops) {
    QLinearGradient g(a, b);
    for (auto [at, c] : stops) g.setColorAt(at, hex(c));
    g.setSpread(QGradient::PadSpread);
    p.fillRect(QRectF(0, 0, W, H), g);
}

// Position and size as fractions: cx of the width, cy of the height, r of the longer side. A
// centre may lie outside the image, as with a cy of 1.05, which shows only the upper part of a
// glow below the bottom edge.
struct Glow {
    double cx, cy, r;
    std::uint32_t color;
    double alpha;
};

// A radial fade from the colour to transparent at radius r; nothing beyond r.
void glow(QPainter& p, double cx, double cy, double r, QColor c) {
    // Written as a negation so that NaN is turned away along with zero and negative radii.
    if (!(r > 0)) return;
    QRadialGradient g(QPointF(cx, cy), r);
    g.setColorAt(0, c);
    QColor clear = c;
    clear.setAlpha(0);
    g.setColorAt(1, clear);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(cx, cy), r, r);
}

void glows(QPainter& p, double w, double h, std::initializer_list<Glow> list) {
    // On 1920 by 1080, a glow at 0.2, 0.2 with radius 0.55 is centred on (384, 216) and reaches
    // 1056 pixels. Later entries are painted over earlier ones.
    const double M = std::max(w, h);
    for (const Glow& g : list) glow(p, g.cx * w, g.cy * h, g.r * M, hex(g.color, g.alpha));
}

void paperGrain(QPainter& p, double w, double h) {
    const QColor ink = hex(0x786450, 0.045);
    // One speck for every 900 square pixels, so the density stays the same at any size: 1920 by
    // 1080 gets 2304.
    const auto n = static_cast<std::int64_t>(w * h / 900);
    // Fixed seed: a given size always gets the same grain.
    std::uint32_t s = 2654435769u;
    // Unsigned arithmetic wraps around by definition, so the sequence is the same on every
    // platform. Each speck takes three numbers in the order x, y, side; changing that order
    // changes the grain.
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return s;
    };
    for (std::int64_t i = 0; i < n; ++i) {
        const double x = next() / 4294967295.0 * w;
        const double y = next() / 4294967295.0 * h;
        // Maps the number to a side between 0.6 and 2 pixels.
        const double side = next() / 4294967295.0 * 1.4 + 0.6;
        p.fillRect(QRectF(x, y, side, side), ink);
    }
}

void geoTiles(QPainter& p, double w, double h) {
    // An eighth of the shorter side but at least 24: 1920 by 1080 gets tiles of 135. The loops
    // begin one tile outside the image and run past the far edges, so no border is left bare.
    const double s = std::max(std::min(w, h) * 0.125, 24.0);
    const QColor odd = hex(0xE0E7FF, 0.35), evenC = hex(0xC7D2FE, 0.55);
    p.setPen(Qt::NoPen);
    for (double y = -s; y < h + s; y += s) {
        for (double x = -s; x < w + s; x += s) {
            // Column plus row, as on a chessboard. The first column and row are negative, and -1 %
            // 2 is -1 in C++, so the test below compares with zero rather than one.
            const long long parity = static_cast<long long>(std::floor(x / s) + std::floor(y / s));
            // Covers only the upper left half of the tile; the background stays visible in the
            // other half.
            QPainterPath tri;
            tri.moveTo(x, y);
            tri.lineTo(x + s, y);
            tri.lineTo(x, y + s);
            tri.closeSubpath();
            p.fillPath(tri, (parity % 2 != 0) ? odd : evenC);
        }
    }
}

// Every case covers the whole image with an opaque base before adding anything else, because the
// glows, specks and triangles are translucent.
QImage drawWallpaper(WallpaperID id, int W, int H) {
    QImage image = blankImage(W, H);
    if (image.isNull()) return image;
    const double w = W, h = H;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (id) {
        case WallpaperID::meshDawn:
            linear(p, W, H, {0, 0}, {w, h}, {{0, 0xFFF1EB}, {1, 0xACE0F9}});
            glows(p, w, h,
                  {{0.2, 0.2, 0.55, 0xFFD6A5, 0.85},
                   {0.8, 0.12, 0.45, 0xFFADAD, 0.7},
                   {0.55, 0.85, 0.5, 0xADD8E6, 0.55}});
            break;
        case WallpaperID::meshOcean:
            linear(p, W, H, {0, 0}, {w, h}, {{0, 0xCAF0F8}, {1, 0x023E8A}});
            glows(
                p, w, h,
                {{0.15, 0.8, 0.5, 0x48CAE4, 0.75}, {0.85, 0.2, 0.55, 0x0077B6, 0.7}, {0.5, 0.45, 0.4, 0x90E0EF, 0.45}});
            break;
        case WallpaperID::meshOrchid:
            linear(p, W, H, {0, 0}, {w, h}, {{0, 0xF8EDEB}, {1, 0xBDE0FE}});
            glows(
                p, w, h,
                {{0.12, 0.3, 0.5, 0xE0AAFF, 0.75}, {0.88, 0.7, 0.48, 0xC77DFF, 0.65}, {0.5, 0.1, 0.4, 0xFFC8DD, 0.5}});
            break;
        case WallpaperID::softOrbs:
            p.fillRect(QRectF(0, 0, w, h), hex(0xF8FAFC));
            glows(
                p, w, h,
                {{0.3, 0.4, 0.42, 0xFECDD3, 0.85}, {0.72, 0.58, 0.4, 0xBFDBFE, 0.8}, {0.55, 0.2, 0.28, 0xFEF3C7, 0.7}});
            break;
        case WallpaperID::aurora:
            linear(p, W, H, {0, 0}, {w, h}, {{0, 0x0F172A}, {0.35, 0x134E4A}, {0.65, 0x4C1D95}, {1, 0x0F172A}});
            glows(p, w, h, {{0.25, 0.35, 0.45, 0x2DD4BF, 0.35}, {0.75, 0.55, 0.4, 0xA78BFA, 0.4}});
            break;
        case WallpaperID::paperGrain:
            linear(p, W, H, {0, 0}, {0, h}, {{0, 0xFAF7F2}, {1, 0xEFE8DC}});
            paperGrain(p, w, h);
            break;
        case WallpaperID::geoSoft:
            p.fillRect(QRectF(0, 0, w, h), hex(0xF8FAFC));
            geoTiles(p, w, h);
            break;
        case WallpaperID::glowCoral:
            linear(p, W, H, {0, h}, {w, 0}, {{0, 0x1E1B4B}, {1, 0x312E81}});
            glows(p, w, h,
                  {{0.5, 1.05, 0.7, 0xFB7185, 0.55},
                   {0.05, 0.05, 0.45, 0xFDBA74, 0.4},
                   {0.9, 0.3, 0.35, 0xF472B6, 0.35}});
            break;
    }
    return image;
}

// Weighs the channels by perceived brightness, green most. 0x023E8A comes to about 0.21 and counts
// as dark, 0xF8FAFC to about 0.98 and counts as light.
bool isLight(RGB c) {
    const double r = c.value >> 16 & 0xFF, g = c.value >> 8 & 0xFF, b = c.value & 0xFF;
    return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255 > 0.5;
}

// All lines go into one path that is stroked once, so the translucent ink does not double where
// they cross. The spacing has to be positive or the loops would not end; the callers pass at least
// 3.
void gridLines(QPainter& p, double w, double h, double spacing, double width, QColor ink) {
    QPainterPath path;
    for (double x = 0; x <= w; x += spacing) {
        path.moveTo(x, 0);
        path.lineTo(x, h);
    }
    for (double y = 0; y <= h; y += spacing) {
        path.moveTo(0, y);
        path.lineTo(w, y);
    }
    p.strokePath(path, QPen(ink, width, Qt::SolidLine, Qt::FlatCap));
}

QImage drawPattern(PatternKind kind, double opacity, bool light, int W, int H) {
    QImage image = blankImage(W, H);
    if (image.isNull()) return image;
    const double w = W, h = H, M = std::max(w, h);
    // The pattern's unit follows the width alone: 1680 pixels give m = 40 and o = 20. Below 252
    // pixels it stays at 6, which keeps small previews from filling up with marks.
    const double m = std::max(w / 42, 6.0), o = m / 2;
    // Black ink on a light base, white on a dark one. The caller's opacity scales a faint maximum:
    // 0.09 at half opacity gives an alpha of 0.045.
    auto ink = [&](double factor) { return light ? hex(0x000000, factor * opacity) : hex(0xFFFFFF, factor * opacity); };
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
        case PatternKind::none: return {};
        case PatternKind::dots: {
            const double r = std::max(0.085 * m, 1.0);
            QPainterPath path;
            for (double y = o; y < h + m; y += m)
                for (double x = o; x < w + m; x += m) path.addEllipse(QPointF(x, y), r, r);
            p.fillPath(path, ink(0.09));
            break;
        }
        case PatternKind::grid: gridLines(p, w, h, m, std::max(0.028 * m, 1.0), ink(0.09)); break;
        case PatternKind::graph:
            gridLines(p, w, h, o, std::max(0.02 * m, 1.0), ink(0.09));
            // Every fifth line is drawn again, wider and stronger, over the fine one already
            // there.
            gridLines(p, w, h, 5 * o, std::max(0.035 * m, 1.0), ink(0.14));
            break;
        case PatternKind::diagonal: {
            QPainterPath path;
            // Each line moves right by h on its way down, a slope of 45 degrees. Starting at -h is
            // what fills the lower left corner.
            for (double x = -h; x < w + h; x += m) {
                path.moveTo(x, 0);
                path.lineTo(x + h, h);
            }
            p.strokePath(path, QPen(ink(0.09), std::max(0.16 * m, 1.0), Qt::SolidLine, Qt::FlatCap));
            break;
        }
        case PatternKind::waves: {
            const double step = std::max(0.125 * m, 3.0);
            const QPen pen(ink(0.09), std::max(0.05 * m, 1.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            for (double y0 = 0; y0 < h + m; y0 += m) {
                QPainterPath row;
                bool first = true;
                for (double x = 0; x <= w; x += step) {
                    // With m = 40 a wave is 80 pixels long and swings 12 either way, sampled every
                    // 5 pixels, so the straight pieces pass for a curve.
                    const QPointF pt(x, y0 + 0.3 * m * std::sin(M_PI * x / m));
                    if (first) row.moveTo(pt);
                    else row.lineTo(pt);
                    first = false;
                }
                p.strokePath(row, pen);
            }
            break;
        }
        case PatternKind::blobs: {
            const QColor c = ink(0.1);
            // Half the longer side, so the radius factors below are fractions of that half: 0.38
            // on a 1920 wide image gives about 365 pixels.
            const double R = M / 2;
            glow(p, 0.12 * w, 0.18 * h, 0.38 * R, c);
            glow(p, 0.88 * w, 0.22 * h, 0.3 * R, c);
            glow(p, 0.75 * w, 0.85 * h, 0.42 * R, c);
            glow(p, 0.2 * w, 0.9 * h, 0.26 * R, c);
            break;
        }
    }
    return image;
}

QImage drawBar(int W, int H, bool dark, double topRadius) {
    QImage image = blankImage(W, H);
    if (image.isNull()) return image;
    const double w = W, h = H;
    // Holds the radius between 0 and the bar's height: 50 on a bar 28 high becomes 28, so the side
    // edges never run upside down.
    const double r = std::max(0.0, std::min(h, topRadius));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    bar.moveTo(0, h);
    bar.lineTo(0, r);
    bar.quadTo(0, 0, r, 0);
    bar.lineTo(w - r, 0);
    bar.quadTo(w, 0, w, r);
    bar.lineTo(w, h);
    bar.closeSubpath();
    p.fillPath(bar, dark ? hex(0x2B2B2E) : hex(0xECECEE));
    // A hairline on the last pixel row, inside the bar, marks its lower edge.
    p.fillRect(QRectF(0, h - 1, w, 1), dark ? hex(0xFFFFFF, 0.06) : hex(0x000000, 0.08));
    const double R = 0.16 * h;
    const std::uint32_t colors[3] = {0xFF5F57, 0xFEBC2E, 0x28C840};
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 3; ++k) {
        p.setBrush(hex(colors[k]));
        // Everything scales with the height: a bar 50 high has dots of radius 8 centred at x =
        // 27.5, 53.1 and 78.7.
        p.drawEllipse(QPointF(0.55 * h + k * 3.2 * R, h / 2), R, R);
    }
    return image;
}

}  // namespace

// Shared by all three kinds of image, which is why their keys begin with different prefixes.
ImageCache& cache() {
    static ImageCache instance(12, 384 * kMiB);
    return instance;
}

// One flat colour per wallpaper. By isLight() the two dark values count as dark and the default as
// light.
RGB wallpaperBase(WallpaperID id) {
    switch (id) {
        case WallpaperID::meshOcean: return RGB{0x023E8A};
        case WallpaperID::aurora:
        case WallpaperID::glowCoral: return RGB{0x0F172A};
        default: return RGB{0xF8FAFC};
    }
}

// The key uses the truncated size, so 1920.4 and 1920 wide share one image.
QImage wallpaper(WallpaperID id, QSizeF size) {
    auto px = pixelSize(size);
    if (!px) return {};
    auto [W, H] = *px;
    const std::string key = "wp-" + std::string(rawValue(id)) + "-" + sizeKey(W, H);
    return cache().getOrDraw(key, [&] { return drawWallpaper(id, W, H); });
}

QImage pattern(PatternKind kind, double opacity, RGB base, QSizeF size) {
    if (kind == PatternKind::none) return {};
    // Has to precede the clamp, which would let NaN through because every comparison with it is
    // false.
    if (std::isnan(opacity)) return {};
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (!(opacity > 0)) return {};
    auto px = pixelSize(size);
    if (!px) return {};
    auto [W, H] = *px;
    // The base enters both key and drawing only as light or dark, so two different light bases
    // share one image.
    const bool light = isLight(base);
    const std::string key = "pat-" + std::string(rawValue(kind)) + "-" +
                            std::to_string(static_cast<int>(opacity * 100)) + "-" + (light ? "true" : "false") + "-" +
                            sizeKey(W, H);
    return cache().getOrDraw(key, [&] { return drawPattern(kind, opacity, light, W, H); });
}

QImage windowBar(double width, double height, bool dark, double topRadius) {
    auto px = pixelSize(QSizeF(width, height));
    if (!px) return {};
    auto [W, H] = *px;
    // An infinite or NaN radius gives square corners. The clamp in the key keeps the conversion to
    // an integer within range for huge finite values.
    if (!std::isfinite(topRadius)) topRadius = 0;
    const std::string key = "bar-" + sizeKey(W, H) + "-" + (dark ? "true" : "false") + "-" +
                            std::to_string(static_cast<long long>(std::clamp(topRadius, -1e9, 1e9)));
    return cache().getOrDraw(key, [&] { return drawBar(W, H, dark, topRadius); });
}

}  // namespace vantrel::Backgrounds
