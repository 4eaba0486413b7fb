#include "recorder/ColorConvert.h"

namespace vantrel {

// Fixed-point BT.709, limited range, scaled by 256:
//   Y  = 16  + ( 47 R + 157 G + 16 B) / 256
//   Cb = 128 + (-26 R -  86 G + 112 B) / 256
//   Cr = 128 + (112 R - 102 G -  10 B) / 256
// Chroma is taken from the mean of each 2x2 block. The loops are written so that
// the compiler vectorises them.
namespace {

void lumaRow(const uint8_t* __restrict src, uint8_t* __restrict y, int width)
{
    for (int x = 0; x < width; ++x) {
        // 16-bit arithmetic (the sum stays below 65536) vectorises twice as wide.
        const uint16_t b = src[4 * x], g = src[4 * x + 1], r = src[4 * x + 2];
        y[x] = uint8_t((uint16_t(47 * r + 157 * g + 16 * b + 128) >> 8) + 16);
    }
}

void chromaRow(const uint8_t* __restrict s0, const uint8_t* __restrict s1, uint8_t* __restrict u,
    uint8_t* __restrict v, int halfWidth)
{
    for (int x = 0; x < halfWidth; ++x) {
        // Block means first, so that the weighted sums fit in 16 bits.
        const int16_t b = int16_t((s0[8 * x] + s0[8 * x + 4] + s1[8 * x] + s1[8 * x + 4] + 2) >> 2);
        const int16_t g = int16_t((s0[8 * x + 1] + s0[8 * x + 5] + s1[8 * x + 1] + s1[8 * x + 5] + 2) >> 2);
        const int16_t r = int16_t((s0[8 * x + 2] + s0[8 * x + 6] + s1[8 * x + 2] + s1[8 * x + 6] + 2) >> 2);
        u[x] = uint8_t((int16_t(-26 * r - 86 * g + 112 * b + 128) >> 8) + 128);
        v[x] = uint8_t((int16_t(112 * r - 102 * g - 10 * b + 128) >> 8) + 128);
    }
}

} // namespace

void bgrxToI420Bt709(const uint8_t* src, int srcStride, uint8_t* y, int yStride, uint8_t* u, int uStride,
    uint8_t* v, int vStride, int width, int height)
{
    for (int row = 0; row + 1 < height; row += 2) {
        const uint8_t* s0 = src + long(row) * srcStride;
        const uint8_t* s1 = s0 + srcStride;
        lumaRow(s0, y + long(row) * yStride, width);
        lumaRow(s1, y + long(row + 1) * yStride, width);
        chromaRow(s0, s1, u + long(row / 2) * uStride, v + long(row / 2) * vStride, width / 2);
    }
}

} // namespace vantrel
