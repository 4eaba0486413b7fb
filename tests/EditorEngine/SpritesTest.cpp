/*
 * Paints cursor sprites, window bars, wallpapers, patterns, captions and watermarks, parses path
 * strings, and probes the results at chosen pixels. Expected values are colours, alpha levels and
 * image sizes, with small tolerances where edges are smoothed, and requests that cannot be drawn
 * must come back null or empty. Equal QImage cache keys serve as proof that two calls share one
 * cached image. The wallpaper cache outlives a single call, so tests compare its count or evict
 * entries themselves. Several images are also saved as artifacts to be looked at by eye.
 */
#include "EditorEngine/Backgrounds.h"
#include "EditorEngine/CursorArt.h"
#include "EditorEngine/CursorSprite.h"
#include "EditorEngine/SVGPath.h"
#include "EditorEngine/TextSprite.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <cstring>

using namespace vantrel;
using vantrel::test::alphaAt;
using vantrel::test::near;
using vantrel::test::pixel;
using vantrel::test::saveArtifact;

namespace {

// Size and format are compared first, so both rows have the same length when memcmp runs. Rows are
// compared one at a time because scan lines may carry padding. The factor 4 limits this to formats
// of 32 bits per pixel.
bool sameBytes(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), static_cast<size_t>(a.width()) * 4) != 0) return false;
    return true;
}

TEST(SVGPath, Parse) {
    auto closed = SVGPath::parse("M 0 0 L 1 1 Z");
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->elementCount(), 3);  // move, line, and the line back that closes it
    EXPECT_EQ(closed->currentPosition(), QPointF(0, 0));
    // The position after each curve is its end point, not a control point: Q ends at (2, 0) and C
    // at (5, -1.5). The doubled spaces must be accepted too.
    auto curves = SVGPath::parse("M 0 0  Q 1 1 2 0 C 3 3 4 4 5 -1.5");
    ASSERT_TRUE(curves);
    EXPECT_EQ(curves->currentPosition(), QPointF(5, -1.5));
    auto empty = SVGPath::parse("");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isEmpty());
    // In turn: a lower-case command, a missing coordinate, a word for a number, a Q with three of
    // its four numbers, an unsupported command, a NaN that a number parser might accept, and a
    // number after Z. One bad part rejects the whole string, even after a valid start.
    for (const char* bad : {"m 0 0", "M 0", "M 0 x", "L 1 1 Q 1 2 3", "M 0 0 A 1 1", "M nan 0", "M 0 0 Z 5"})
        EXPECT_FALSE(SVGPath::parse(bad)) << bad;
}

TEST(CursorSprite, RoundedMaskCorners) {
    // A radius of 40 does not fit a height of 50, so it is held at half the shorter side, 25.
    QImage mask = CursorSprite::roundedMask({100, 50}, 40, false);
    ASSERT_EQ(mask.size(), QSize(100, 50));
    EXPECT_EQ(alphaAt(mask, 50, 25), 255);
    EXPECT_EQ(alphaAt(mask, 1, 1), 0);     // radius held at 25: the corner is cut
    EXPECT_EQ(alphaAt(mask, 30, 1), 255);  // beyond the 25-pixel corner: full
    QImage square = CursorSprite::roundedMask({100, 50}, 40, true);
    EXPECT_EQ(alphaAt(square, 0, 0), 255);  // square top corners
    EXPECT_EQ(alphaAt(square, 99, 0), 255);
    EXPECT_EQ(alphaAt(square, 0, 49), 0);  // rounded bottom corners
    EXPECT_TRUE(CursorSprite::roundedMask({2, 50}, 4, false).isNull());
    saveArtifact(square, "mask-square-top");
}

TEST(CursorSprite, RippleRingAndCircle) {
    // The ring is centred at 15 in the 30-pixel image, so its stroke is probed at 15 + 12.5 = 27.5
    // and its hollow middle at 15.
    QImage ripple = CursorSprite::ripple(12.3, 1.6);
    ASSERT_EQ(ripple.size(), QSize(30, 30));  // rounded to 12.5 and 1.5
    EXPECT_GT(alphaAt(ripple, 15 + 12.5, 15), 200);
    EXPECT_EQ(alphaAt(ripple, 15, 15), 0);
    EXPECT_TRUE(CursorSprite::ripple(1, 2).isNull());
    QImage circle = CursorSprite::circleMask({40, 40});
    EXPECT_EQ(alphaAt(circle, 20, 20), 255);
    EXPECT_EQ(alphaAt(circle, 1, 1), 0);
    // The stroke lies inside the edge of the 40-pixel image, so the probe one pixel down from the
    // top hits it. An opacity of 0.15 gives 0.15 x 255 = 38.25, and the tolerance of 6 leaves room
    // for smoothing.
    QImage ring = CursorSprite::ring({40, 40}, 20, 2, 1, 0.15);
    EXPECT_NEAR(alphaAt(ring, 20, 1), 38, 6);  // on the stroke, at 15 %
    EXPECT_EQ(alphaAt(ring, 20, 20), 0);
}

TEST(CursorArt, SpriteShapesAndColours) {
    // 1920-pixel video, scale 1, no zoom: h = 32.64 on a 98-pixel canvas.
    QImage arrow = CursorArt::sprite(CursorStyle::arrow, std::nullopt, 32.64, 0x0A0A0A);
    // The canvas side is three times h, taken to a whole pixel: 3 x 32.64 = 97.92 gives 98. The
    // arrow's tip sits at the centre, 49, which the probes below are offset from.
    ASSERT_EQ(arrow.size(), QSize(98, 98));
    // Just inside the tip, below-right of the centre: the dark fill.
    EXPECT_TRUE(near(pixel(arrow, 49 + 4, 49 + 14), QColor(10, 10, 10)));
    // Outside the arrow, up-left of the tip: nothing but maybe shadow.
    EXPECT_LT(alphaAt(arrow, 40, 40), 30);
    // A dark cursor gets a white rim, a white one a dark rim.
    EXPECT_EQ(CursorArt::contrastOutline(0x0A0A0A), QColor(Qt::white));
    EXPECT_LT(CursorArt::contrastOutline(0xFFFFFF).red(), 30);
    QImage white = CursorArt::sprite(CursorStyle::arrow, std::string("arrow"), 32.64, 0xFFFFFF);
    EXPECT_TRUE(near(pixel(white, 49 + 4, 49 + 14), QColor(255, 255, 255)));
    // Half the height gives half the canvas: 3 x 16.32 = 48.96, so 49. At 3.4 the cursor is too
    // small to draw and the result is null.
    EXPECT_EQ(CursorArt::sprite(CursorStyle::arrow, std::nullopt, 16.32, 0).width(), 49);
    EXPECT_TRUE(CursorArt::sprite(CursorStyle::arrow, std::nullopt, 3.4, 0).isNull());

    // The I-beam wins over the dot style: its top bar is drawn, the dot is not.
    QImage beam = CursorArt::sprite(CursorStyle::dot, std::string("text"), 40, 0x0A0A0A);
    QImage dot = CursorArt::sprite(CursorStyle::dot, std::nullopt, 40, 0x0A0A0A);
    // With h = 40 the canvas is 120 wide and its centre is 60. The bar lies 0.42 x 40 = 16.8 above
    // that, at y = 43.2, where the dot leaves next to nothing.
    EXPECT_GT(alphaAt(beam, 60, 60 - 0.42 * 40), 200);
    EXPECT_LT(alphaAt(dot, 60, 60 - 0.42 * 40), 30);
    EXPECT_GT(alphaAt(dot, 60, 60), 200);
    // An unknown cursor type is drawn as the arrow.
    QImage unknown = CursorArt::sprite(CursorStyle::ring, std::string("zoom-in"), 32.64, 0x0A0A0A);
    EXPECT_TRUE(near(pixel(unknown, 49 + 4, 49 + 14), QColor(10, 10, 10)));
    for (const char* t : {"pointer", "grab", "grabbing", "resize-ew", "resize-ns", "text"}) {
        QImage icon = CursorArt::sprite(CursorStyle::arrow, std::string(t), 40, 0x2563EB);
        ASSERT_FALSE(icon.isNull()) << t;
        saveArtifact(icon, std::string("cursor-") + t);
    }
    saveArtifact(arrow, "cursor-arrow");
    saveArtifact(CursorArt::sprite(CursorStyle::ring, std::nullopt, 40, 0xFFFFFF), "cursor-ring-white");
}

TEST(Backgrounds, WindowBar) {
    QImage light = Backgrounds::windowBar(400, 40, false, 12);
    ASSERT_EQ(light.size(), QSize(400, 40));
    EXPECT_TRUE(near(pixel(light, 200, 20), QColor(0xEC, 0xEC, 0xEE), 2));
    EXPECT_EQ(alphaAt(light, 0, 0), 0);     // curved top corners
    EXPECT_EQ(alphaAt(light, 0, 39), 255);  // square bottom corners
    // The three buttons sit at x = 22, 22 + 20.48 = 42.48 and 22 + 40.96 = 62.96 for a bar 40
    // high, all at mid-height.
    EXPECT_TRUE(near(pixel(light, 0.55 * 40, 20), QColor(0xFF, 0x5F, 0x57), 2));
    EXPECT_TRUE(near(pixel(light, 0.55 * 40 + 3.2 * 6.4, 20), QColor(0xFE, 0xBC, 0x2E), 2));
    EXPECT_TRUE(near(pixel(light, 0.55 * 40 + 6.4 * 6.4, 20), QColor(0x28, 0xC8, 0x40), 2));
    QImage dark = Backgrounds::windowBar(400, 40, true, 500);  // radius held at the height
    EXPECT_TRUE(near(pixel(dark, 200, 30), QColor(0x2B, 0x2B, 0x2E), 2));
    // With the radius at 40 the corner's centre is (40, 40). Pixel (3, 3) is about 52 away from
    // it, so it is cut off.
    EXPECT_EQ(alphaAt(dark, 3, 3), 0);
    EXPECT_TRUE(Backgrounds::windowBar(1, 40, true, 5).isNull());
    saveArtifact(dark, "window-bar-dark");
}

TEST(Backgrounds, WallpapersAndTheirCache) {
    for (WallpaperID id : allCases<WallpaperID>()) {
        QImage w = Backgrounds::wallpaper(id, {480, 270});
        ASSERT_EQ(w.size(), QSize(480, 270)) << rawValue(id);
        EXPECT_EQ(alphaAt(w, 240, 135), 255) << rawValue(id);
        saveArtifact(w, "wallpaper-" + std::string(rawValue(id)));
    }
    // Sizes are truncated: one entry for both.
    QImage a = Backgrounds::wallpaper(WallpaperID::meshDawn, {640, 360});
    QImage b = Backgrounds::wallpaper(WallpaperID::meshDawn, {640.7, 360.2});
    // Equal keys mean that both calls returned the same cached image: 640.7 x 360.2 became 640 x
    // 360.
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    // Taken before the two refused sizes, one too narrow and one far too wide, to show that a
    // failed request leaves no entry behind.
    const size_t before = Backgrounds::cache().count();
    EXPECT_TRUE(Backgrounds::wallpaper(WallpaperID::meshDawn, {1, 1000}).isNull());
    EXPECT_TRUE(Backgrounds::wallpaper(WallpaperID::meshDawn, {1e12, 1000}).isNull());
    EXPECT_EQ(Backgrounds::cache().count(), before);
    // Forty sizes never hold more than twelve images.
    for (int i = 0; i < 40; ++i) Backgrounds::wallpaper(WallpaperID::softOrbs, {100.0 + i, 60});
    EXPECT_LE(Backgrounds::cache().count(), 12u);
}

TEST(Backgrounds, PaperGrainIsTheSameEveryTime) {
    // The deep copy keeps its own pixels, apart from the image held in the cache.
    QImage first = Backgrounds::wallpaper(WallpaperID::paperGrain, {300, 200}).copy();
    for (int i = 0; i < 13; ++i) Backgrounds::wallpaper(WallpaperID::aurora, {50.0 + i, 50});  // evict it
    // The thirteen sizes above are one more than the cache holds. If the grain were still cached,
    // the comparison below would only match an image with itself. The key is spelled out here, so
    // a change to its format must be made here as well.
    ASSERT_FALSE(Backgrounds::cache().contains("wp-paper-grain-300x200"));
    QImage second = Backgrounds::wallpaper(WallpaperID::paperGrain, {300, 200});
    EXPECT_NE(first.cacheKey(), second.cacheKey());
    EXPECT_TRUE(sameBytes(first, second));
    // The specks are really there: the grain differs from its plain gradient.
    int specked = 0;
    for (int y = 0; y < 200; ++y) {
        int top = 0;
        // The brightest red in a row stands for that row's plain colour. A pixel counts as a speck
        // when it is more than 2 levels darker: in a row with a top of 240, 237 counts and 238
        // does not.
        for (int x = 0; x < 300; ++x) top = std::max(top, pixel(second, x, y).red());
        for (int x = 0; x < 300; ++x) specked += pixel(second, x, y).red() < top - 2;
    }
    EXPECT_GT(specked, 30);
}

TEST(Backgrounds, PatternInkAndKeys) {
    QImage onWhite = Backgrounds::pattern(PatternKind::grid, 1, RGB{0xFFFFFF}, {420, 200});
    ASSERT_FALSE(onWhite.isNull());
    EXPECT_GT(alphaAt(onWhite, 0, 100), 0);  // the line at x = 0
    EXPECT_TRUE(near(pixel(onWhite, 0, 100), QColor(0, 0, 0), 0));
    QImage onBlack = Backgrounds::pattern(PatternKind::grid, 1, RGB{0x000000}, {420, 200});
    EXPECT_TRUE(near(pixel(onBlack, 0, 100), QColor(255, 255, 255), 0));
    // Luminance exactly 0.5 is not light: white ink. (0x808080 is just above.)
    QImage mid = Backgrounds::pattern(PatternKind::grid, 1, RGB{0x7F7F7F}, {420, 200});
    // 127 / 255 is about 0.498, just under the half, so the ink is white.
    EXPECT_TRUE(near(pixel(mid, 0, 100), QColor(255, 255, 255), 0));
    // The strength is cut, not rounded, before it enters the cache key: both values become 28
    // hundredths, where rounding would give 28 and 29 and two images.
    EXPECT_EQ(Backgrounds::pattern(PatternKind::dots, 0.281, RGB{0xFFFFFF}, {420, 200}).cacheKey(),
              Backgrounds::pattern(PatternKind::dots, 0.289, RGB{0xFFFFFF}, {420, 200}).cacheKey());
    EXPECT_TRUE(Backgrounds::pattern(PatternKind::none, 1, RGB{0xFFFFFF}, {420, 200}).isNull());
    EXPECT_TRUE(Backgrounds::pattern(PatternKind::dots, 0, RGB{0xFFFFFF}, {420, 200}).isNull());
    EXPECT_TRUE(Backgrounds::pattern(PatternKind::dots, std::nan(""), RGB{0xFFFFFF}, {420, 200}).isNull());
    for (PatternKind k : allCases<PatternKind>()) {
        if (k == PatternKind::none) continue;
        QImage img(480, 270, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(0xF1, 0xF5, 0xF9));
        // The pattern is only ink on a transparent image, so it is laid over the colour it was
        // made for. The temporary painter ends with this statement, before the image is saved.
        QPainter(&img).drawImage(0, 0, Backgrounds::pattern(k, 1, RGB{0xF1F5F9}, {480, 270}));
        saveArtifact(img, "pattern-" + std::string(rawValue(k)));
    }
}

TEST(TextSprite, WatermarkAndCaption) {
    EXPECT_FALSE(TextSprite::watermark("Made with Vantrel", 3.9));
    auto first = TextSprite::watermark("Made with Vantrel", 24);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->inset, 6);
    auto again = TextSprite::watermark("Made with Vantrel", 24);
    ASSERT_TRUE(again);
    // The second call with the same text and size must reuse the first image.
    EXPECT_EQ(first->image.cacheKey(), again->image.cacheKey());
    QImage cap = TextSprite::caption("Hello there", 49);
    ASSERT_FALSE(cap.isNull());
    EXPECT_EQ(cap.height(), 103);                      // 1.3 x 49 + 2 x 19.6 = 102.9
    // Row 3 lies in the 19.6-pixel padding above the text, so only the box is measured: 0.7 x 255
    // = 178.5.
    EXPECT_GT(alphaAt(cap, cap.width() / 2, 3), 170);  // the box at 70 % black
    EXPECT_TRUE(TextSprite::caption("x", 3).isNull());
    QImage shown(first->image.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, so it must be filled before the watermark is
    // blended onto it.
    shown.fill(QColor(40, 90, 160));
    QPainter(&shown).drawImage(0, 0, first->image);
    saveArtifact(shown, "watermark-24");
    saveArtifact(cap, "caption-pill-49");
}

}  // namespace
