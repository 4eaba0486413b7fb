/*
 * Holds the scaler's draw to two references: a smooth QPainter draw, which it must match within 6
 * levels per channel, and a plain QImage copy, which a whole-pixel draw at the same size must
 * equal exactly. Each reference starts from the same kind of synthetic picture. The result of draw
 * is asserted before the destination is read, and the second test also pins inputs for which draw
 * must return false.
 */
#include "EditorEngine/BilinearScaler.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cstdlib>

using namespace vantrel;

namespace {

// Each channel stresses the blend differently: red is a ramp that jumps at 256, green a steepening
// curve, blue a checkerboard of 4-pixel cells switching between 0 and 255. Pixel (4, 0) is (28,
// 16, 255).
QImage pattern(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * x + y) % 256, ((x / 4 + y / 4) % 2) * 255));
    return img;
}

// QRect's right() and bottom() are inclusive, hence the <= in the loops. An empty area gives 0,
// which would pass any limit.
int maxDifference(const QImage& a, const QImage& b, const QRect& area) {
    int worst = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// The fast path agrees with a smooth QPainter draw of the same mapping, for
// enlarging, shrinking, fractional placement and a clip.
TEST(BilinearScaler, MatchesSmoothPainterDraw) {
    const QImage src = pattern(97, 61);
    struct Case {
        QRectF from, to;
        QRect clip;
    } cases[] = {
        {{0, 0, 97, 61}, {0, 0, 200, 130}, {0, 0, 200, 130}},
        {{10.5, 5.25, 40, 30}, {-13.3, 7.6, 190, 150}, {0, 10, 170, 120}},
        {{0, 0, 97, 61}, {3, 4, 60, 40}, {0, 0, 200, 130}},
    };
    BilinearScaler scaler;
    for (const auto& c : cases) {
        QImage fast(200, 140, QImage::Format_RGB32), slow(200, 140, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, so both start from the same black.
        fast.fill(Qt::black);
        slow.fill(Qt::black);
        // In the second case the target spans x -14 to 176 once aligned outwards, and the clip
        // cuts it to (0, 10, 170, 120).
        const QRect area = c.clip.intersected(c.to.toAlignedRect()).intersected(fast.rect());
        ASSERT_TRUE(scaler.draw(src, c.from, fast, c.to, area));
        {
            // The block ends the painter before slow is read.
            QPainter p(&slow);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setClipRect(area);
            p.drawImage(c.to, src, c.from);
        }
        // Edges of the placed picture are drawn differently (Qt covers partial
        // pixels); compare inside.
        const QRect inside = area.adjusted(2, 2, -2, -2).intersected(c.to.toRect().adjusted(2, 2, -2, -2));
        EXPECT_LE(maxDifference(fast, slow, inside), 6) << c.to.x();
    }
}

TEST(BilinearScaler, WholePixelCopyIsExactAndOtherFormatsAreRefused) {
    const QImage src = pattern(64, 48);
    QImage out(64, 48, QImage::Format_RGB32);
    out.fill(Qt::black);
    BilinearScaler scaler;
    ASSERT_TRUE(scaler.draw(src, QRectF(8, 4, 40, 30), out, QRectF(2, 3, 40, 30), QRect(2, 3, 40, 30)));
    EXPECT_EQ(out.copy(2, 3, 40, 30), src.copy(8, 4, 40, 30));
    // Column 1 lies just left of the target area and must stay untouched.
    EXPECT_EQ(out.pixel(1, 3), qRgb(0, 0, 0));
    QImage argb = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_FALSE(scaler.draw(argb, QRectF(0, 0, 64, 48), out, QRectF(0, 0, 64, 48), out.rect()));
    EXPECT_FALSE(
        scaler.draw(QImage(1, 5, QImage::Format_RGB32), QRectF(0, 0, 1, 5), out, QRectF(0, 0, 9, 9), out.rect()));
}

}  // namespace
