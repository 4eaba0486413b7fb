/*
 * Pins the arithmetic that turns a layout and a base size into whole-pixel canvas, video, padding
 * and bar sizes, along with the rounding, crop and webcam helpers. Most checks compare against
 * exact expected numbers, so a change in rounding order shows up as a one-pixel difference. One
 * test instead feeds extreme values and checks only the bounds that must hold for whatever comes
 * out.
 */
#include "EditorEngine/CanvasGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <limits>

using namespace vantrel;
using namespace vantrel::CanvasGeometry;

namespace vantrel {
// GoogleTest finds this by argument-dependent lookup, so it has to live in the namespace of
// CanvasDims; failures then print named sizes instead of raw bytes.
void PrintTo(const CanvasDims& d, std::ostream* os) {
    *os << "canvas " << d.canvasW << "x" << d.canvasH << " video " << d.videoW << "x" << d.videoH << " at ("
        << d.videoOffX << ", " << d.videoOffY << ") padding " << d.paddingPx << " bar " << d.headerPx;
}
}  // namespace vantrel

namespace {

constexpr double kWide = 16.0 / 9.0;

// The last four numbers of expected are padding, video x, video y and bar height. In "wide padded
// bar" the video's y is 96 + 66 = 162.
struct DimsCase {
    const char* name;
    double base;
    double sourceW, sourceH;
    CropRect crop;
    std::optional<double> aspect;
    bool follow;
    double padding;
    bool bar;
    CanvasDims expected;
};

TEST(CanvasGeometry, DimsTable) {
    const CropRect full{0, 0, 1, 1};
    // "wide padded" fits a 16:10 source into 1920x1080 as 1728x1080, then adds 96 on every side:
    // 2112x1272, with the video at x (2112 - 1728) / 2 = 192. "odd base" shows the rounding: 1921
    // becomes 1922, 1922 / 1.6 = 1201.25 gives a video height of 1201 in an even canvas of 1202,
    // and the half pixel left over rounds to an offset of 1. The quarter-size crop is square only
    // in fractions; on a 1920x1080 source it is 960x540, still 16:9.
    const DimsCase cases[] = {
        {"auto 16:10", 1920, 2880, 1800, full, std::nullopt, false, 0, false, {1920, 1200, 1920, 1200, 0, 0, 0, 0}},
        {"wide padded", 1920, 2880, 1800, full, kWide, false, 10, false, {2112, 1272, 1728, 1080, 96, 192, 96, 0}},
        {"wide padded bar", 1920, 2880, 1800, full, kWide, false, 10, true, {2112, 1338, 1728, 1080, 96, 192, 162, 66}},
        {"square follow fills", 1920, 2880, 1800, full, 1.0, true, 0, false, {1920, 1920, 1920, 1920, 0, 0, 0, 0}},
        {"square fitted", 1920, 2880, 1800, full, 1.0, false, 0, false, {1920, 1920, 1920, 1200, 0, 0, 360, 0}},
        {"auto never follows",
         1920,
         2880,
         1800,
         full,
         std::nullopt,
         true,
         0,
         false,
         {1920, 1200, 1920, 1200, 0, 0, 0, 0}},
        {"4k over block limit",
         3840,
         3840,
         2160,
         full,
         kWide,
         false,
         10,
         false,
         {3918, 2360, 3562, 2002, 178, 178, 178, 0}},
        {"4k over block limit with bar",
         3840,
         3840,
         2160,
         full,
         kWide,
         false,
         10,
         true,
         {3800, 2420, 3454, 1942, 173, 173, 304, 130}},
        {"4k vertical", 3840, 3840, 2160, full, 0.5625, false, 0, false, {2160, 3840, 2160, 1215, 0, 0, 1313, 0}},
        {"odd base", 1921, 2880, 1800, full, std::nullopt, false, 0, false, {1922, 1202, 1922, 1201, 0, 0, 1, 0}},
        {"auto keeps 16:9 under square crop",
         1920,
         1920,
         1080,
         {0.25, 0.25, 0.5, 0.5},
         std::nullopt,
         false,
         0,
         false,
         {1920, 1080, 1920, 1080, 0, 0, 0, 0}},
        {"auto follows a tall crop",
         1920,
         1920,
         1080,
         {0, 0, 0.5, 1},
         std::nullopt,
         false,
         0,
         false,
         {1706, 1920, 1706, 1919, 0, 0, 1, 0}},
        {"zero source height", 1000, 100, 0, full, std::nullopt, false, 0, false, {1000, 10, 1000, 10, 0, 0, 0, 0}},
        {"NaN padding is none",
         1920,
         2880,
         1800,
         full,
         std::nullopt,
         false,
         std::numeric_limits<double>::quiet_NaN(),
         false,
         {1920, 1200, 1920, 1200, 0, 0, 0, 0}},
        {"negative padding is none",
         1920,
         2880,
         1800,
         full,
         std::nullopt,
         false,
         -50,
         false,
         {1920, 1200, 1920, 1200, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Layout l{c.sourceW, c.sourceH, c.crop, c.aspect, c.follow, c.padding, c.bar};
        EXPECT_EQ(dims(l, c.base), c.expected) << c.name;
    }
}

TEST(CanvasGeometry, HugeOrBrokenInputsStayWithinTheEncoderLimit) {
    for (double padding : {1e9, std::numeric_limits<double>::infinity()}) {
        // NaN and negative bases must still give a usable canvas, not just oversized ones.
        for (double base : {1e12, std::numeric_limits<double>::quiet_NaN(), -5.0, 3840.0}) {
            Layout l{1920, 1080, {0, 0, 1, 1}, kWide, false, padding, true};
            CanvasDims d = dims(l, base);
            ASSERT_TRUE(std::isfinite(d.canvasW) && std::isfinite(d.canvasH));
            EXPECT_GE(d.canvasW, 2);
            EXPECT_GE(d.canvasH, 2);
            // The limit counts 16x16 blocks, with partial ones counted whole. The table's
            // 3918x2360 canvas takes 245 x 148 = 36260 of them.
            EXPECT_LE(std::ceil(d.canvasW / 16) * std::ceil(d.canvasH / 16), 36864);
            EXPECT_LE(d.videoW, d.canvasW);
            EXPECT_LE(d.videoH + d.headerPx, d.canvasH);
        }
    }
}

TEST(CanvasGeometry, Rounding) {
    EXPECT_EQ(roundHalfAway(0.5), 1);
    // Ties go away from zero, not to the even neighbour, which would give 2 here.
    EXPECT_EQ(roundHalfAway(2.5), 3);
    EXPECT_EQ(roundHalfAway(-0.5), -1);
    // even never gives 0 here: a tiny size becomes 2. An odd size goes up, as 1921 / 2 = 960.5
    // rounds to 961, giving 1922.
    EXPECT_EQ(even(0.4), 2);
    EXPECT_EQ(even(65.664), 66);
    EXPECT_EQ(even(1921), 1922);
}

TEST(CanvasGeometry, SafeCrop) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CropRect full{0, 0, 1, 1};
    EXPECT_EQ(safeCrop(std::nullopt), full);
    // One bad number discards the whole crop; the good fields are not kept.
    EXPECT_EQ(safeCrop(CropRect{nan, 0, 0.5, 0.5}), full);
    EXPECT_EQ(safeCrop(CropRect{0, 0, 0.5, std::numeric_limits<double>::infinity()}), full);
    // A width of 0.01 is too small as input, yet the clamped crop below may end with that width,
    // so the size is judged before clamping.
    EXPECT_EQ(safeCrop(CropRect{0.2, 0.2, 0.01, 0.5}), full);
    EXPECT_EQ(safeCrop(CropRect{0.2, 0.2, 0.5, -1}), full);
    // x is pulled back to 0.99, which leaves 1 - 0.99 for the width. A negative y moves to 0
    // without shortening the height.
    CropRect c = safeCrop(CropRect{1.2, -0.3, 0.5, 0.4});
    EXPECT_DOUBLE_EQ(c.x, 0.99);
    EXPECT_NEAR(c.width, 0.01, 1e-12);
    EXPECT_EQ(c.y, 0);
    EXPECT_EQ(c.height, 0.4);
    EXPECT_EQ(safeCrop(CropRect{0.1, 0.2, 0.3, 0.4}), (CropRect{0.1, 0.2, 0.3, 0.4}));
}

TEST(CanvasGeometry, WebcamCorners) {
    const CanvasDims d{2112, 1272, 1728, 1080, 96, 192, 96, 0};
    // Centres are fractions of the video, not of the canvas. The bubble is 20 % of 1728 = 345.6
    // wide, so 0.88 puts its right edge at 1693.44, a gap of 2 % of the width.
    Point br = cornerWebcamCenter(d, 20, true, true);
    EXPECT_NEAR(br.x, 0.88, 1e-9);
    EXPECT_NEAR(br.y, 0.82, 1e-9);
    Point tl = cornerWebcamCenter(d, 20, false, false);
    EXPECT_NEAR(tl.x, 0.12, 1e-9);
    EXPECT_NEAR(tl.y, 0.18, 1e-9);
    // With a window bar a bottom corner sits the bar's height higher than a mirror.
    const CanvasDims bar{2112, 1338, 1728, 1080, 96, 192, 162, 66};
    Point bl = cornerWebcamCenter(bar, 20, false, true);
    const double D = 345.6;
    // Turns the centre back into pixels: the gap below the bubble should be 21.6 + 66 = 87.6.
    const double bottomGap = 1080 - (bl.y * 1080 + D / 2);
    EXPECT_NEAR(bottomGap, 0.02 * 1080 + 66, 1e-6);
}

TEST(CanvasGeometry, DimsEquality) {
    CanvasDims a{1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(a, a);
    CanvasDims n = a;
    // NaN never equals itself, so the comparison must go field by field as numbers; comparing
    // bytes would call n equal to itself.
    n.headerPx = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(n == n);
}

}  // namespace
