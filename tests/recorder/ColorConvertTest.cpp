/*
 * Checks bgrxToI420Bt709 in two ways: solid colours against fixed expected values, and
 * pseudo-random pixels against the same conversion done in double precision. Both tests fill a
 * four-byte-per-pixel buffer, convert it into separate Y, U and V planes, and compare within a
 * small tolerance. Luma is compared per pixel and chroma per 2x2 block, so the widths and heights
 * used here are even.
 */
#include "recorder/ColorConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace vantrel;

namespace {

struct Yuv {
    double y, u, v;
};

// BT.709, limited range, in double precision.
Yuv reference(double r, double g, double b) {
    // For pure red, yl is 54.2, which gives y 62.6, u 102.3 and v 240: the rounded values of the
    // red case below.
    const double yl = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    return {16 + 219 * yl / 255, 128 + 224 * (b - yl) / 1.8556 / 255, 128 + 224 * (r - yl) / 1.5748 / 255};
}

}  // namespace

TEST(ColorConvert, UsesBt709LimitedRange) {
    // Solid colours, where BT.601 and full range give clearly different values.
    struct Case {
        uint8_t r, g, b;
        int y, u, v;
    };
    const Case cases[] = {
        {0, 0, 0, 16, 128, 128},  {255, 255, 255, 235, 128, 128}, {255, 0, 0, 63, 102, 240},
        {0, 255, 0, 173, 42, 26}, {0, 0, 255, 32, 240, 118},
    };
    for (const auto& c : cases) {
        const int w = 34, h = 4;  // wider than one SIMD step, with a remainder
        std::vector<uint8_t> src(size_t(w * h * 4));
        for (size_t i = 0; i < src.size(); i += 4) {
            // Bytes lie in memory as blue, green, red, filler; swapping blue and red would
            // exchange the red and blue cases.
            src[i] = c.b;
            src[i + 1] = c.g;
            src[i + 2] = c.r;
            src[i + 3] = 0xFF;
        }
        std::vector<uint8_t> y(size_t(w * h)), u(size_t(w * h / 4)), v(size_t(w * h / 4));
        bgrxToI420Bt709(src.data(), w * 4, y.data(), w, u.data(), w / 2, v.data(), w / 2, w, h);
        for (int i = 0; i < w * h; ++i)
            ASSERT_NEAR(y[size_t(i)], c.y, 1) << int(c.r) << "," << int(c.g) << "," << int(c.b) << " at " << i;
        for (int i = 0; i < w * h / 4; ++i) {
            ASSERT_NEAR(u[size_t(i)], c.u, 1) << int(c.r) << "," << int(c.g) << "," << int(c.b);
            ASSERT_NEAR(v[size_t(i)], c.v, 1) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        }
    }
}

TEST(ColorConvert, MatchesTheFormulaOnNoiseWithOddRowLengths) {
    // The fixed seed repeats the same pixels on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    for (const int w : {2, 30, 64, 102}) {
        const int h = 6;
        const int stride = w * 4 + 12;  // rows with padding
        std::vector<uint8_t> src(size_t(stride * h));
        // The row padding gets noise too, so a converter that took it for pixels would miss the
        // expected values.
        for (auto& b : src) b = uint8_t(rng());
        std::vector<uint8_t> y(size_t(w * h)), u(size_t(w * h / 4)), v(size_t(w * h / 4));
        bgrxToI420Bt709(src.data(), stride, y.data(), w, u.data(), w / 2, v.data(), w / 2, w, h);
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &src[size_t(row * stride + x * 4)];
                ASSERT_NEAR(y[size_t(row * w + x)], reference(p[2], p[1], p[0]).y, 1.5) << w << " " << row << " " << x;
            }
        for (int row = 0; row < h / 2; ++row)
            for (int x = 0; x < w / 2; ++x) {
                // Chroma is expected from the mean colour of the block; chroma x = 1 in row 0
                // averages columns 2 and 3 of rows 0 and 1.
                double r = 0, g = 0, b = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const uint8_t* p = &src[size_t((2 * row + dy) * stride + (2 * x + dx) * 4)];
                        b += p[0] / 4.0;
                        g += p[1] / 4.0;
                        r += p[2] / 4.0;
                    }
                const Yuv want = reference(r, g, b);
                ASSERT_NEAR(u[size_t(row * w / 2 + x)], want.u, 2.5) << w << " " << row << " " << x;
                ASSERT_NEAR(v[size_t(row * w / 2 + x)], want.v, 2.5) << w << " " << row << " " << x;
            }
    }
}
