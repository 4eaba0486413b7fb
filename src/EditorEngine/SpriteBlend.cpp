/*
 * Blends sprites, masked pictures and rings into an RGB32 canvas by writing its scan lines
 * directly, without a painter. A sprite that is scaled, turned or placed between pixels goes
 * through draw, which samples it bilinearly. One placed on whole pixels is first cut by prepare
 * into runs of equal treatment, which over and masked then walk, so transparent stretches cost
 * nothing and opaque ones are plain copies. Any other canvas format is left untouched.
 */
#include "EditorEngine/SpriteBlend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace vantrel::SpriteBlend {

// False means the formats or the transform cannot be handled and nothing was drawn. True also
// covers the cases with nothing to draw, such as zero opacity or a sprite wholly outside the clip.
bool draw(QImage& canvas, const QImage& sprite, const QTransform& place, double opacity, const QRect& clip) {
    if (canvas.format() != QImage::Format_RGB32 || sprite.format() != QImage::Format_ARGB32_Premultiplied) return false;
    // Checked before anything is mapped, because NaN or huge coordinates would not survive the
    // conversion to an integer rectangle below.
    for (double v : {place.m11(), place.m12(), place.m21(), place.m22(), place.dx(), place.dy()})
        if (!std::isfinite(v) || std::abs(v) > 1e9) return false;
    bool invertible = false;
    const QTransform inverse = place.inverted(&invertible);
    if (!invertible || sprite.isNull()) return false;
    // Opacity becomes a weight from 0 to 256, not 255, so full opacity leaves a value unchanged
    // after the shift by 8. An opacity of 0.5 gives 128.
    const int alpha = static_cast<int>(std::lround(std::clamp(opacity, 0.0, 1.0) * 256));
    if (alpha == 0) return true;
    const QRect area =
        place.mapRect(QRectF(sprite.rect())).toAlignedRect().intersected(clip).intersected(canvas.rect());
    if (area.isEmpty()) return true;
    const int sw = sprite.width(), sh = sprite.height();
    // Sprite texels outside the sprite are transparent.
    auto texel = [&](int x, int y) -> std::uint32_t {
        if (x < 0 || y < 0 || x >= sw || y >= sh) return 0;
        return reinterpret_cast<const std::uint32_t*>(sprite.constScanLine(y))[x];
    };
    // Sprite coordinates advance by a fixed step along a canvas row.
    const double dux = inverse.m11(), dvx = inverse.m12();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // The non-const scanLine detaches a canvas whose pixels are shared, so other copies of the
        // image keep theirs. The sprite is read through constScanLine, which never copies.
        auto* row = reinterpret_cast<std::uint32_t*>(canvas.scanLine(y));
        // Pixel centres are mapped, then moved back by half so that whole numbers fall on texel
        // centres: with an identity transform, canvas pixel 3 gives u = 3 and copies texel 3
        // exactly. Starting afresh on each row keeps rounding errors from adding up down the
        // sprite.
        const QPointF first = inverse.map(QPointF(area.left() + 0.5, y + 0.5)) - QPointF(0.5, 0.5);
        double u = first.x(), v = first.y();
        for (int x = area.left(); x <= area.right(); ++x, u += dux, v += dvx) {
            // Between -1 and 0 a sample still touches the first texel: u = -0.5 mixes it half and
            // half with transparency, which gives the sprite a soft edge. Further out no texel
            // contributes.
            if (u <= -1 || v <= -1 || u >= sw || v >= sh) continue;
            const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
            const int fx = static_cast<int>((u - x0) * 256), fy = static_cast<int>((v - y0) * 256);
            std::uint32_t t00, t10, t01, t11;
            // Inside the sprite all four neighbours exist and are read directly; only the border
            // pays for the bounds checks in texel.
            if (x0 >= 0 && y0 >= 0 && x0 + 1 < sw && y0 + 1 < sh) {
                const auto* r0 = reinterpret_cast<const std::uint32_t*>(sprite.constScanLine(y0)) + x0;
                const auto* r1 = reinterpret_cast<const std::uint32_t*>(sprite.constScanLine(y0 + 1)) + x0;
                t00 = r0[0];
                t10 = r0[1];
                t01 = r1[0];
                t11 = r1[1];
            } else {
                t00 = texel(x0, y0);
                t10 = texel(x0 + 1, y0);
                t01 = texel(x0, y0 + 1);
                t11 = texel(x0 + 1, y0 + 1);
            }
            // Four empty texels would leave the canvas pixel as it is, so the blend is skipped.
            if ((t00 | t10 | t01 | t11) == 0) continue;
            int c[4];
            for (int ch = 0; ch < 4; ++ch) {
                const int sh8 = ch * 8;
                const int a = (t00 >> sh8 & 0xFF) * (256 - fx) + (t10 >> sh8 & 0xFF) * fx;
                const int b = (t01 >> sh8 & 0xFF) * (256 - fx) + (t11 >> sh8 & 0xFF) * fx;
                // The weights of both directions multiply to 65536, hence the shift by 16 with
                // half added for rounding. Four texels of 255 give 16711680, which comes back as
                // exactly 255.
                const int val = (a * (256 - fy) + b * fy + (1 << 15)) >> 16;
                c[ch] = (val * alpha + 128) >> 8;
            }
            // The sample is premultiplied, so only the canvas is scaled: with alpha and red at 128
            // over a red of 100, the canvas keeps 50 and the result is 178. The min calls below
            // stop a colour larger than its alpha from spilling into the next channel.
            const int inv = 255 - c[3];
            const std::uint32_t d = row[x];
            const int r = c[2] + ((int(d >> 16 & 0xFF) * inv + 127) / 255);
            const int g = c[1] + ((int(d >> 8 & 0xFF) * inv + 127) / 255);
            const int b = c[0] + ((int(d & 0xFF) * inv + 127) / 255);
            row[x] = 0xFF000000u | std::uint32_t(std::min(r, 255)) << 16 | std::uint32_t(std::min(g, 255)) << 8 |
                     std::uint32_t(std::min(b, 255));
        }
    }
    return true;
}

namespace {
// Lays a premultiplied pixel over an opaque one. There is no clamp, so no colour byte of src may
// exceed its alpha, or the sum would carry into the neighbouring channel.
inline std::uint32_t sourceOver(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t a = src >> 24;
    if (a == 0) return dst;
    if (a == 255) return src | 0xFF000000u;
    const std::uint32_t inv = 255 - a;
    // Red and blue, then green, scaled together in one multiply each.
    std::uint32_t rb = (dst & 0xFF00FF) * inv;
    // Divides by 255 with rounding but without a division: 200 * 127 = 25400, plus 99 and 128,
    // shifted by 8, gives 100. Each product stays within 16 bits, so red and blue cannot disturb
    // each other.
    rb = ((rb + ((rb >> 8) & 0xFF00FF) + 0x800080) >> 8) & 0xFF00FF;
    std::uint32_t g = ((dst >> 8) & 0xFF) * inv;
    g = ((g + (g >> 8) + 0x80) >> 8) & 0xFF;
    return 0xFF000000u | ((src & 0xFF00FF) + rb) | (((src >> 8 & 0xFF) + g) << 8);
}
}  // namespace

// Each run covers pixels from x up to but not including end. Alphas 0, 0, 90, 255, 255 give a
// blended run 2 to 3 and an opaque run 3 to 5; transparent pixels get no run. A null sprite gives
// an empty result.
Prepared prepare(QImage sprite) {
    Prepared p;
    if (sprite.isNull()) return p;
    if (sprite.format() != QImage::Format_ARGB32_Premultiplied)
        sprite = sprite.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < sprite.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(sprite.constScanLine(y));
        int x = 0;
        const int w = sprite.width();
        while (x < w) {
            const std::uint32_t a = row[x] >> 24;
            int end = x + 1;
            if (a == 0) {
                while (end < w && (row[end] >> 24) == 0) ++end;
            } else if (a == 255) {
                while (end < w && (row[end] >> 24) == 255) ++end;
                p.runs.push_back({y, x, end, true});
            } else {
                while (end < w && (row[end] >> 24) != 0 && (row[end] >> 24) != 255) ++end;
                p.runs.push_back({y, x, end, false});
            }
            x = end;
        }
    }
    p.image = std::move(sprite);
    return p;
}

void over(QImage& canvas, const Prepared& sprite, QPoint at, const QRect& clip) {
    if (canvas.format() != QImage::Format_RGB32 || sprite.isNull()) return;
    const QRect area = QRect(at, sprite.image.size()).intersected(clip).intersected(canvas.rect());
    if (area.isEmpty()) return;
    for (const auto& run : sprite.runs) {
        const int y = run.row + at.y();
        if (y < area.top() || y > area.bottom()) continue;
        // A run's end is exclusive while QRect's right is the last pixel inside, hence the + 1. A
        // run 2 to 6 placed at x = 10 in an area ending at 13 becomes 12 to 14.
        const int from = std::max(run.from + at.x(), area.left()), to = std::min(run.to + at.x(), area.right() + 1);
        if (from >= to) continue;
        auto* d = reinterpret_cast<std::uint32_t*>(canvas.scanLine(y));
        // Shifted back by the placement so that source and canvas share the canvas x as index.
        const auto* s = reinterpret_cast<const std::uint32_t*>(sprite.image.constScanLine(run.row)) - at.x();
        if (run.opaque) {
            std::memcpy(d + from, s + from, size_t(to - from) * 4);
            continue;
        }
        for (int x = from; x < to; ++x) d[x] = sourceOver(s[x], d[x]);
    }
}

// The layer lies on the canvas pixel for pixel with its origin at the canvas origin, so rect
// selects the same area in both.
void overRect(QImage& canvas, const QImage& layer, const QRect& rect) {
    if (canvas.format() != QImage::Format_RGB32 || layer.format() != QImage::Format_ARGB32_Premultiplied) return;
    const QRect area = rect.intersected(canvas.rect()).intersected(layer.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* d = reinterpret_cast<std::uint32_t*>(canvas.scanLine(y));
        const auto* s = reinterpret_cast<const std::uint32_t*>(layer.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) d[x] = sourceOver(s[x], d[x]);
    }
}

// Only the mask's alpha counts, not its colours. The sizes must match because each run addresses
// the same row and columns in mask and picture.
void masked(QImage& canvas, const QImage& picture, const Prepared& mask, QPoint at, const QRect& clip) {
    if (canvas.format() != QImage::Format_RGB32 || picture.format() != QImage::Format_RGB32 ||
        picture.size() != mask.image.size())
        return;
    const QRect area = QRect(at, picture.size()).intersected(clip).intersected(canvas.rect());
    if (area.isEmpty()) return;
    for (const auto& run : mask.runs) {
        const int y = run.row + at.y();
        if (y < area.top() || y > area.bottom()) continue;
        const int from = std::max(run.from + at.x(), area.left()), to = std::min(run.to + at.x(), area.right() + 1);
        if (from >= to) continue;
        auto* d = reinterpret_cast<std::uint32_t*>(canvas.scanLine(y));
        const auto* p = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(run.row)) - at.x();
        if (run.opaque) {
            std::memcpy(d + from, p + from, size_t(to - from) * 4);
            continue;
        }
        const auto* m = reinterpret_cast<const std::uint32_t*>(mask.image.constScanLine(run.row)) - at.x();
        for (int x = from; x < to; ++x) {
            const std::uint32_t a = m[x] >> 24;
            const std::uint32_t px = p[x];
            // The picture premultiplied by the mask, then laid over.
            std::uint32_t rb = (px & 0xFF00FF) * a;
            rb = ((rb + ((rb >> 8) & 0xFF00FF) + 0x800080) >> 8) & 0xFF00FF;
            std::uint32_t g = ((px >> 8) & 0xFF) * a;
            g = ((g + (g >> 8) + 0x80) >> 8) & 0xFF;
            // Scaling by a leaves no colour above a, as sourceOver requires.
            d[x] = sourceOver((a << 24) | rb | (g << 8), d[x]);
        }
    }
}

// Draws an antialiased circle outline centred on the radius, from each pixel's distance to that
// circle. Opacity comes from alpha; the alpha inside color is not read.
void ring(QImage& canvas, QPointF centre, double radius, double lineWidth, QRgb color, double alpha,
          const QRect& clip) {
    // Written as negated comparisons so that NaN is turned away too.
    if (canvas.format() != QImage::Format_RGB32 || !(radius > 0) || !(lineWidth > 0) || !(alpha > 0)) return;
    if (!std::isfinite(centre.x()) || !std::isfinite(centre.y()) || !std::isfinite(radius + lineWidth)) return;
    // Half the line plus a pixel of room for the soft edge: radius 10 and width 2 search 12 pixels
    // out, while coverage ends at 11.5.
    const double outer = radius + lineWidth / 2 + 1;
    const QRect area = QRectF(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer)
                           .toAlignedRect()
                           .intersected(clip)
                           .intersected(canvas.rect());
    const double half = lineWidth / 2;
    const double a = std::min(alpha, 1.0);
    const int cr = qRed(color), cg = qGreen(color), cb = qBlue(color);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(canvas.scanLine(y));
        const double dy = y + 0.5 - centre.y();
        for (int x = area.left(); x <= area.right(); ++x) {
            const double dx = x + 0.5 - centre.x();
            const double off = std::abs(std::sqrt(dx * dx + dy * dy) - radius);
            // Coverage falls from 1 to 0 over one pixel across the line's edge. For width 2, a
            // distance of 0.5 gives 1, 1 gives 0.5 and 1.5 gives 0.
            const double cover = std::clamp(half + 0.5 - off, 0.0, 1.0) * a;
            if (cover <= 0) continue;
            // Runs up to 256, so full coverage replaces the canvas colour exactly.
            const int k = static_cast<int>(cover * 256 + 0.5);
            const std::uint32_t d = row[x];
            auto mix = [k](int under, int over) { return (under * (256 - k) + over * k + 128) >> 8; };
            row[x] = 0xFF000000u | std::uint32_t(mix(int(d >> 16 & 0xFF), cr)) << 16 |
                     std::uint32_t(mix(int(d >> 8 & 0xFF), cg)) << 8 | std::uint32_t(mix(int(d & 0xFF), cb));
        }
    }
}

}  // namespace vantrel::SpriteBlend
