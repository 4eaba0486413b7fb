/*
 * Turns rows of 32-bit pixels into separate Y, U and V planes, two rows at a time, because each
 * chroma sample covers a 2x2 block. On x86 with SSSE3 the vector functions handle as many whole
 * steps as fit and return where they stopped; the plain functions finish the row from there.
 * Elsewhere the plain ones start at 0 and do it all.
 */
#include "recorder/ColorConvert.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VANTREL_X86 1
#endif

namespace vantrel {

// BT.709 in limited range, coefficients scaled by 128 (7 bits, so that two
// weighted bytes add up within 16 bits):
//   Y  = 16  + ( 23 R + 79 G +  8 B) / 128
//   Cb = 128 + (-13 R - 43 G + 56 B) / 128
//   Cr = 128 + ( 56 R - 51 G -  5 B) / 128
// Chroma is taken from the mean of each 2x2 block.
namespace {

// Adding 64 before the shift rounds to nearest. White gives 110 * 255 + 64 = 28114, shifted to
// 219, plus 16 is 235; black gives 16.
void lumaRowPlain(const uint8_t* src, uint8_t* y, int from, int width) {
    for (int x = from; x < width; ++x) {
        const int b = src[4 * x], g = src[4 * x + 1], r = src[4 * x + 2];
        y[x] = uint8_t(((23 * r + 79 * g + 8 * b + 64) >> 7) + 16);
    }
}

// Each output takes two pixels, 8 bytes, from both rows. The weights of each formula sum to 0, so
// any grey gives 128. Pure blue gives U = (56 * 255 + 64 >> 7) + 128 = 240.
void chromaRowPlain(const uint8_t* s0, const uint8_t* s1, uint8_t* u, uint8_t* v, int from, int halfWidth) {
    for (int x = from; x < halfWidth; ++x) {
        const int b = (s0[8 * x] + s0[8 * x + 4] + s1[8 * x] + s1[8 * x + 4] + 2) >> 2;
        const int g = (s0[8 * x + 1] + s0[8 * x + 5] + s1[8 * x + 1] + s1[8 * x + 5] + 2) >> 2;
        const int r = (s0[8 * x + 2] + s0[8 * x + 6] + s1[8 * x + 2] + s1[8 * x + 6] + 2) >> 2;
        u[x] = uint8_t(((-13 * r - 43 * g + 56 * b + 64) >> 7) + 128);
        v[x] = uint8_t(((56 * r - 51 * g - 5 * b + 64) >> 7) + 128);
    }
}

#ifdef VANTREL_X86
// Sixteen pixels a step with byte multiply-adds, as fast SIMD converters do.
__attribute__((target("ssse3"))) int lumaRowSsse3(const uint8_t* src, uint8_t* y, int width) {
    // Weights in memory order B, G, R, X, with X ignored. They must be the signed operand of
    // maddubs, the pixels the unsigned one. Their sum of 110 keeps a pixel at 28050 or less,
    // within a signed 16-bit lane.
    const __m128i k = _mm_setr_epi8(8, 79, 23, 0, 8, 79, 23, 0, 8, 79, 23, 0, 8, 79, 23, 0);
    const __m128i round = _mm_set1_epi16(64);
    const __m128i offset = _mm_set1_epi8(16);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const auto* p = reinterpret_cast<const __m128i*>(src + 4 * x);
        const __m128i m0 = _mm_maddubs_epi16(_mm_loadu_si128(p), k);
        const __m128i m1 = _mm_maddubs_epi16(_mm_loadu_si128(p + 1), k);
        const __m128i m2 = _mm_maddubs_epi16(_mm_loadu_si128(p + 2), k);
        const __m128i m3 = _mm_maddubs_epi16(_mm_loadu_si128(p + 3), k);
        // maddubs leaves B+G and R+X sums side by side; hadd joins them into one value per pixel,
        // in pixel order.
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_hadd_epi16(m0, m1), round), 7);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_hadd_epi16(m2, m3), round), 7);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y + x), _mm_add_epi8(_mm_packus_epi16(lo, hi), offset));
    }
    // The number of pixels done, a multiple of 16: for width 1930 it is 1920, leaving 10 to
    // lumaRowPlain().
    return x;
}

// Eight chroma samples a step, from 16 pixels of each row. Averaging in two rounds, each rounding
// up, can come out one above the plain mean: 1, 0, 0, 0 gives 1 here and 0 there.
__attribute__((target("ssse3"))) int chromaRowSsse3(const uint8_t* s0, const uint8_t* s1, uint8_t* u, uint8_t* v,
                                                    int halfWidth) {
    const __m128i ku = _mm_setr_epi8(56, -43, -13, 0, 56, -43, -13, 0, 56, -43, -13, 0, 56, -43, -13, 0);
    const __m128i kv = _mm_setr_epi8(-5, -51, 56, 0, -5, -51, 56, 0, -5, -51, 56, 0, -5, -51, 56, 0);
    const __m128i round = _mm_set1_epi16(64);
    const __m128i flip = _mm_set1_epi8(char(0x80));
    int x = 0;
    for (; x + 8 <= halfWidth; x += 8) {
        const auto* a = reinterpret_cast<const __m128i*>(s0 + 8 * x);
        const auto* b = reinterpret_cast<const __m128i*>(s1 + 8 * x);
        // Mean of the two rows, then of each pair of neighbouring pixels.
        const __m128 r0 = _mm_castsi128_ps(_mm_avg_epu8(_mm_loadu_si128(a), _mm_loadu_si128(b)));
        const __m128 r1 = _mm_castsi128_ps(_mm_avg_epu8(_mm_loadu_si128(a + 1), _mm_loadu_si128(b + 1)));
        const __m128 r2 = _mm_castsi128_ps(_mm_avg_epu8(_mm_loadu_si128(a + 2), _mm_loadu_si128(b + 2)));
        const __m128 r3 = _mm_castsi128_ps(_mm_avg_epu8(_mm_loadu_si128(a + 3), _mm_loadu_si128(b + 3)));
        // 0x88 gathers the even pixels of both registers and 0xdd the odd ones, so the average
        // pairs each pixel with its right neighbour.
        const __m128i c0 = _mm_avg_epu8(_mm_castps_si128(_mm_shuffle_ps(r0, r1, 0x88)),
                                        _mm_castps_si128(_mm_shuffle_ps(r0, r1, 0xdd)));
        const __m128i c1 = _mm_avg_epu8(_mm_castps_si128(_mm_shuffle_ps(r2, r3, 0x88)),
                                        _mm_castps_si128(_mm_shuffle_ps(r2, r3, 0xdd)));
        // The sums can be negative, so the shift must be arithmetic, unlike the one for luma.
        const __m128i us = _mm_srai_epi16(
            _mm_add_epi16(_mm_hadd_epi16(_mm_maddubs_epi16(c0, ku), _mm_maddubs_epi16(c1, ku)), round), 7);
        const __m128i vs = _mm_srai_epi16(
            _mm_add_epi16(_mm_hadd_epi16(_mm_maddubs_epi16(c0, kv), _mm_maddubs_epi16(c1, kv)), round), 7);
        // Values lie within -112 to 112 and fit signed bytes. Flipping the top bit adds 128: 112
        // becomes 240 and -112 becomes 16. U fills the low eight bytes, V the high eight.
        const __m128i uv = _mm_xor_si128(_mm_packs_epi16(us, vs), flip);  // + 128
        _mm_storel_epi64(reinterpret_cast<__m128i*>(u + x), uv);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(v + x), _mm_srli_si128(uv, 8));
    }
    return x;
}

bool haveSsse3() {
    // Asked once and kept. The SSSE3 functions may run only when this is true, as other processors
    // would fault on their instructions.
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}
#endif

}  // namespace

void bgrxToI420Bt709(const uint8_t* src, int srcStride, uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v,
                     int vStride, int width, int height) {
#ifdef VANTREL_X86
    const bool simd = haveSsse3();
#else
    const bool simd = false;
#endif
    // Takes rows in pairs: 1080 rows make 540 passes, and a last odd row would not be converted.
    for (int row = 0; row + 1 < height; row += 2) {
        // Widened before multiplying, so that where long has 64 bits the offset of a large picture
        // does not overflow int.
        const uint8_t* s0 = src + long(row) * srcStride;
        const uint8_t* s1 = s0 + srcStride;
        uint8_t* y0 = y + long(row) * yStride;
        uint8_t* y1 = y0 + yStride;
        uint8_t* ur = u + long(row / 2) * uStride;
        uint8_t* vr = v + long(row / 2) * vStride;
        int lumaDone = 0, chromaDone = 0, lumaDone1 = 0;
#ifdef VANTREL_X86
        if (simd) {
            lumaDone = lumaRowSsse3(s0, y0, width);
            lumaDone1 = lumaRowSsse3(s1, y1, width);
            chromaDone = chromaRowSsse3(s0, s1, ur, vr, width / 2);
        }
#endif
        lumaRowPlain(s0, y0, lumaDone, width);
        lumaRowPlain(s1, y1, lumaDone1, width);
        chromaRowPlain(s0, s1, ur, vr, chromaDone, width / 2);
    }
}

}  // namespace vantrel
