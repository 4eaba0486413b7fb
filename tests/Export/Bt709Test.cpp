/*
 * Converts small BGRX pictures to I420 planes and checks the bytes in three ways: against the
 * floating-point formulas, between the code paths, and on plain greys with known results. All
 * tests go through one helper that allocates tightly packed planes. Random input comes from fixed
 * seeds, so a failure repeats on the next run.
 */
#include "Export/Bt709.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace vantrel {
namespace {

struct Planes {
    std::vector<uint8_t> y, u, v;
};

// Width and height must be even, since each chroma plane holds one sample per 2 x 2 block. Rows
// have no padding, so the strides are w * 4, w and w / 2.
Planes convert(const std::vector<uint8_t>& bgrx, int w, int h, Bt709::Path path = Bt709::Path::best) {
    Planes p{std::vector<uint8_t>(size_t(w) * h), std::vector<uint8_t>(size_t(w / 2) * (h / 2)),
             std::vector<uint8_t>(size_t(w / 2) * (h / 2))};
    Bt709::bgrxToI420(bgrx.data(), w * 4, p.y.data(), w, p.u.data(), w / 2, p.v.data(), w / 2, w, h, path);
    return p;
}

// The BT.709 video-range formulas in floating point.
double lumaOf(double r, double g, double b) { return 16 + 219.0 / 255 * (0.2126 * r + 0.7152 * g + 0.0722 * b); }
// The divisor is 2 x (1 - 0.0722), which scales the blue difference to the range -0.5 to 0.5. Pure
// blue gives 128 + 224 x 0.5 = 240, and any grey gives 128.
double cbOf(double r, double g, double b) {
    return 128 + 224.0 / 255 * (b - (0.2126 * r + 0.7152 * g + 0.0722 * b)) / 1.8556;
}
double crOf(double r, double g, double b) {
    return 128 + 224.0 / 255 * (r - (0.2126 * r + 0.7152 * g + 0.0722 * b)) / 1.5748;
}

// Random pictures of widths that exercise the wide steps and the plain tails.
TEST(Bt709, MatchesTheFormulasWithinOneLevel) {
    std::mt19937 rng(7);
    for (int w : {2, 6, 16, 22, 38, 64}) {
        const int h = 6;
        std::vector<uint8_t> px(size_t(w) * h * 4);
        // The unused fourth byte is random too, so a converter that let it leak into the result
        // would fail.
        for (auto& b : px) b = uint8_t(rng());
        const Planes p = convert(px, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* s = &px[(size_t(y) * w + x) * 4];
                ASSERT_NEAR(p.y[size_t(y) * w + x], lumaOf(s[2], s[1], s[0]), 1.0) << w << " " << x << "," << y;
            }
        for (int y = 0; y < h / 2; ++y)
            for (int x = 0; x < w / 2; ++x) {
                // Chroma is expected from the mean of the four pixels in a block, so the sample at
                // x = 1, y = 0 covers columns 2 and 3 of rows 0 and 1.
                double r = 0, g = 0, b = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const uint8_t* s = &px[(size_t(2 * y + dy) * w + 2 * x + dx) * 4];
                        b += s[0] / 4.0, g += s[1] / 4.0, r += s[2] / 4.0;
                    }
                ASSERT_NEAR(p.u[size_t(y) * (w / 2) + x], cbOf(r, g, b), 1.0) << w << " " << x << "," << y;
                ASSERT_NEAR(p.v[size_t(y) * (w / 2) + x], crOf(r, g, b), 1.0) << w << " " << x << "," << y;
            }
    }
}

// The vector paths give the plain code's bytes, tails included.
TEST(Bt709, EveryPathGivesTheSameBytes) {
    std::mt19937 rng(11);
    // Widths on and off multiples of 16, such as 30 = 16 + 14 and 46 = 32 + 14, leave different
    // remainders at the row's end.
    for (int w : {2, 14, 16, 30, 32, 46, 1920}) {
        std::vector<uint8_t> px(size_t(w) * 4 * 4);
        for (auto& b : px) b = uint8_t(rng());
        const Planes plain = convert(px, w, 4, Bt709::Path::plain);
        for (auto path : {Bt709::Path::best, Bt709::Path::sse41}) {
            const Planes fast = convert(px, w, 4, path);
            EXPECT_EQ(fast.y, plain.y) << w;
            EXPECT_EQ(fast.u, plain.u) << w;
            EXPECT_EQ(fast.v, plain.v) << w;
        }
    }
}

// With equal channels the luma weights add up to 1, so both colour differences vanish and chroma
// is exactly 128. Luma runs from 16 for black to 16 + 219 = 235 for white.
TEST(Bt709, GreysStayNeutralAndSpanVideoRange) {
    for (int level : {0, 1, 77, 128, 200, 254, 255}) {
        std::vector<uint8_t> px(size_t(32) * 2 * 4, uint8_t(level));
        const Planes p = convert(px, 32, 2);
        for (uint8_t c : p.u) ASSERT_EQ(c, 128) << level;
        for (uint8_t c : p.v) ASSERT_EQ(c, 128) << level;
        if (level == 0) EXPECT_EQ(p.y[0], 16);
        if (level == 255) EXPECT_EQ(p.y[0], 235);
    }
}

}  // namespace
}  // namespace vantrel
