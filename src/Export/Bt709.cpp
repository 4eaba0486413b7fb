#include "Export/Bt709.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VANTREL_BT709_X86 1
#endif

namespace vantrel::Bt709 {

namespace {

// BT.709, video range, weights in 1/256: the luma weights span the 219 levels
// of video range, and each chroma row adds up to 0 so that greys stay neutral.
//   Y  =  16 + ( 47 R + 157 G +  16 B) / 256
//   Cb = 128 + (-26 R -  86 G + 112 B) / 256
//   Cr = 128 + (112 R - 102 G -  10 B) / 256
constexpr int kYR = 47, kYG = 157, kYB = 16;
constexpr int kUR = -26, kUG = -86, kUB = 112;
constexpr int kVR = 112, kVG = -102, kVB = -10;

void lumaPlain(const uint8_t* s, uint8_t* y, int from, int width) {
    for (int x = from; x < width; ++x) {
        const int b = s[4 * x], g = s[4 * x + 1], r = s[4 * x + 2];
        y[x] = uint8_t(16 + ((kYR * r + kYG * g + kYB * b + 128) >> 8));
    }
}

void chromaPlain(const uint8_t* s0, const uint8_t* s1, uint8_t* u, uint8_t* v, int from, int half) {
    for (int x = from; x < half; ++x) {
        // Sums of the 2 x 2 block: the weights apply to 4 times the mean.
        const int b = s0[8 * x] + s0[8 * x + 4] + s1[8 * x] + s1[8 * x + 4];
        const int g = s0[8 * x + 1] + s0[8 * x + 5] + s1[8 * x + 1] + s1[8 * x + 5];
        const int r = s0[8 * x + 2] + s0[8 * x + 6] + s1[8 * x + 2] + s1[8 * x + 6];
        u[x] = uint8_t(128 + ((kUR * r + kUG * g + kUB * b + 512) >> 10));
        v[x] = uint8_t(128 + ((kVR * r + kVG * g + kVB * b + 512) >> 10));
    }
}

#ifdef VANTREL_BT709_X86
// Eight pixels a step: the pixels widened to 16-bit (B, G, R, X) lanes and
// weighed by pmaddwd, so the weights keep their full 8 bits.
__attribute__((target("sse4.1"))) int lumaSse(const uint8_t* s, uint8_t* y, int width) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k = _mm_setr_epi16(kYB, kYG, kYR, 0, kYB, kYG, kYR, 0);
    const __m128i round = _mm_set1_epi32(128);
    const __m128i offset = _mm_set1_epi16(16);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x));
        const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x + 16));
        // Each pmaddwd gives (b*kB + g*kG, r*kR + 0) per pixel; hadd joins them.
        const __m128i a0 = _mm_madd_epi16(_mm_unpacklo_epi8(p0, zero), k);
        const __m128i a1 = _mm_madd_epi16(_mm_unpackhi_epi8(p0, zero), k);
        const __m128i a2 = _mm_madd_epi16(_mm_unpacklo_epi8(p1, zero), k);
        const __m128i a3 = _mm_madd_epi16(_mm_unpackhi_epi8(p1, zero), k);
        const __m128i y0 = _mm_srai_epi32(_mm_add_epi32(_mm_hadd_epi32(a0, a1), round), 8);
        const __m128i y1 = _mm_srai_epi32(_mm_add_epi32(_mm_hadd_epi32(a2, a3), round), 8);
        const __m128i y16 = _mm_add_epi16(_mm_packs_epi32(y0, y1), offset);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(y + x), _mm_packus_epi16(y16, y16));
    }
    return x;
}

__attribute__((target("sse4.1"))) int chromaSse(const uint8_t* s0, const uint8_t* s1, uint8_t* u, uint8_t* v,
                                                int half) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ku = _mm_setr_epi16(kUB, kUG, kUR, 0, kUB, kUG, kUR, 0);
    const __m128i kv = _mm_setr_epi16(kVB, kVG, kVR, 0, kVB, kVG, kVR, 0);
    const __m128i round = _mm_set1_epi32(512);
    const __m128i offset = _mm_set1_epi16(128);
    int x = 0;
    // Four chroma samples (eight pixels of two rows) a step.
    for (; x + 4 <= half; x += 4) {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s0 + 8 * x));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s0 + 8 * x + 16));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s1 + 8 * x));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s1 + 8 * x + 16));
        // Sum the two rows in 16 bits, then neighbouring pixels.
        const __m128i r0 = _mm_add_epi16(_mm_unpacklo_epi8(a0, zero), _mm_unpacklo_epi8(b0, zero));  // px 0,1
        const __m128i r1 = _mm_add_epi16(_mm_unpackhi_epi8(a0, zero), _mm_unpackhi_epi8(b0, zero));  // px 2,3
        const __m128i r2 = _mm_add_epi16(_mm_unpacklo_epi8(a1, zero), _mm_unpacklo_epi8(b1, zero));  // px 4,5
        const __m128i r3 = _mm_add_epi16(_mm_unpackhi_epi8(a1, zero), _mm_unpackhi_epi8(b1, zero));  // px 6,7
        // Pair sums: (px0 + px1) lies in the low and high halves of r0.
        const __m128i p01 = _mm_add_epi16(r0, _mm_srli_si128(r0, 8));
        const __m128i p23 = _mm_add_epi16(r1, _mm_srli_si128(r1, 8));
        const __m128i p45 = _mm_add_epi16(r2, _mm_srli_si128(r2, 8));
        const __m128i p67 = _mm_add_epi16(r3, _mm_srli_si128(r3, 8));
        // Sums of the 2 x 2 blocks, two blocks per register.
        const __m128i m0 = _mm_unpacklo_epi64(p01, p23);
        const __m128i m1 = _mm_unpacklo_epi64(p45, p67);
        const __m128i u0 = _mm_hadd_epi32(_mm_madd_epi16(m0, ku), _mm_madd_epi16(m1, ku));
        const __m128i v0 = _mm_hadd_epi32(_mm_madd_epi16(m0, kv), _mm_madd_epi16(m1, kv));
        const __m128i us = _mm_add_epi16(_mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(u0, round), 10), zero), offset);
        const __m128i vs = _mm_add_epi16(_mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(v0, round), 10), zero), offset);
        const __m128i uv = _mm_packus_epi16(us, vs);  // u in bytes 0..3, v in bytes 8..11
        const int ui = _mm_cvtsi128_si32(uv);
        const int vi = _mm_cvtsi128_si32(_mm_srli_si128(uv, 8));
        __builtin_memcpy(u + x, &ui, 4);
        __builtin_memcpy(v + x, &vi, 4);
    }
    return x;
}

// Sixteen pixels a step with byte multiply-adds: a byte shuffle pairs each
// pixel's green with its blue and with its red, so that the weights split as
// (78 G + 16 B) + (79 G + 47 R), each half within pmaddubsw's signed 16 bits
// and their sum (at most 56100) within unsigned 16 bits. Same result as the
// plain formula, bit for bit.
__attribute__((target("avx2"))) int lumaAvx2(const uint8_t* s, uint8_t* y, int width) {
    // Per 128-bit lane of four pixels: (G, B) pairs, then (G, R) pairs.
    const __m256i pairs = _mm256_setr_epi8(1, 0, 5, 4, 9, 8, 13, 12, 1, 2, 5, 6, 9, 10, 13, 14, 1, 0, 5, 4, 9, 8, 13,
                                           12, 1, 2, 5, 6, 9, 10, 13, 14);
    const __m256i k = _mm256_setr_epi8(78, kYB, 78, kYB, 78, kYB, 78, kYB, kYG - 78, kYR, kYG - 78, kYR, kYG - 78, kYR,
                                       kYG - 78, kYR, 78, kYB, 78, kYB, 78, kYB, 78, kYB, kYG - 78, kYR, kYG - 78, kYR,
                                       kYG - 78, kYR, kYG - 78, kYR);
    const __m256i round = _mm256_set1_epi16(128);
    const __m128i offset = _mm_set1_epi8(16);
    const __m128i order = _mm_setr_epi8(0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const auto* p = reinterpret_cast<const __m256i*>(s + 4 * x);
        // [gb 0-3, gr 0-3 | gb 4-7, gr 4-7] and the same for pixels 8-15.
        const __m256i a = _mm256_maddubs_epi16(_mm256_shuffle_epi8(_mm256_loadu_si256(p), pairs), k);
        const __m256i b = _mm256_maddubs_epi16(_mm256_shuffle_epi8(_mm256_loadu_si256(p + 1), pairs), k);
        // [y 0-3, y 8-11 | y 4-7, y 12-15], unsigned
        const __m256i sum = _mm256_add_epi16(_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b));
        const __m256i w = _mm256_srli_epi16(_mm256_add_epi16(sum, round), 8);
        // Bytes [0-3, 8-11, 4-7, 12-15] after the lanes are joined.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(w, w), 0x08);
        const __m128i ys = _mm_shuffle_epi8(_mm256_castsi256_si128(bytes), order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y + x), _mm_add_epi8(ys, offset));
    }
    return x;
}

// Eight chroma samples (sixteen pixels of two rows) a step.
__attribute__((target("avx2"))) int chromaAvx2(const uint8_t* s0, const uint8_t* s1, uint8_t* u, uint8_t* v, int half) {
    const __m256i ku = _mm256_setr_epi16(kUB, kUG, kUR, 0, kUB, kUG, kUR, 0, kUB, kUG, kUR, 0, kUB, kUG, kUR, 0);
    const __m256i kv = _mm256_setr_epi16(kVB, kVG, kVR, 0, kVB, kVG, kVR, 0, kVB, kVG, kVR, 0, kVB, kVG, kVR, 0);
    const __m256i round = _mm256_set1_epi32(512);
    const __m256i offset = _mm256_set1_epi16(128);
    int x = 0;
    for (; x + 8 <= half; x += 8) {
        const auto* a = reinterpret_cast<const __m128i*>(s0 + 8 * x);
        const auto* b = reinterpret_cast<const __m128i*>(s1 + 8 * x);
        __m256i sums[4];
        for (int i = 0; i < 4; ++i) {
            // Four pixels of both rows: [p0 p1 | p2 p3], then the pairs added
            // so that each lane's low half holds one block's sum.
            const __m256i r = _mm256_add_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(a + i)),
                                               _mm256_cvtepu8_epi16(_mm_loadu_si128(b + i)));
            sums[i] = _mm256_add_epi16(r, _mm256_srli_si256(r, 8));
        }
        // Blocks [0 2 | 1 3] and [4 6 | 5 7].
        const __m256i m0 = _mm256_unpacklo_epi64(sums[0], sums[1]);
        const __m256i m1 = _mm256_unpacklo_epi64(sums[2], sums[3]);
        // [0 2 4 6 | 1 3 5 7]
        const __m256i us = _mm256_srai_epi32(
            _mm256_add_epi32(_mm256_hadd_epi32(_mm256_madd_epi16(m0, ku), _mm256_madd_epi16(m1, ku)), round), 10);
        const __m256i vs = _mm256_srai_epi32(
            _mm256_add_epi32(_mm256_hadd_epi32(_mm256_madd_epi16(m0, kv), _mm256_madd_epi16(m1, kv)), round), 10);
        const __m256i w = _mm256_add_epi16(_mm256_packs_epi32(us, vs), offset);  // [u0 u2 u4 u6 v0 v2 v4 v6 | u1 ...]
        const __m256i bytes = _mm256_packus_epi16(w, w);
        const __m128i uv = _mm_unpacklo_epi8(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(u + x), uv);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(v + x), _mm_srli_si128(uv, 8));
    }
    return x;
}

bool haveAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool haveSse41() {
    static const bool has = __builtin_cpu_supports("sse4.1");
    return has;
}
#endif

}  // namespace

void bgrxToI420(const uint8_t* src, int srcStride, uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v,
                int vStride, int width, int height, Path path) {
    const int half = width / 2;
#ifdef VANTREL_BT709_X86
    const bool avx2 = path == Path::best && haveAvx2();
    const bool sse = path != Path::plain && haveSse41();
#endif
    for (int row = 0; row + 1 < height; row += 2) {
        const uint8_t* s0 = src + static_cast<ptrdiff_t>(row) * srcStride;
        const uint8_t* s1 = s0 + srcStride;
        uint8_t* y0 = y + static_cast<ptrdiff_t>(row) * yStride;
        uint8_t* y1 = y0 + yStride;
        uint8_t* ur = u + static_cast<ptrdiff_t>(row / 2) * uStride;
        uint8_t* vr = v + static_cast<ptrdiff_t>(row / 2) * vStride;
        int l0 = 0, l1 = 0, c = 0;
#ifdef VANTREL_BT709_X86
        if (avx2) {
            l0 = lumaAvx2(s0, y0, width);
            l1 = lumaAvx2(s1, y1, width);
            c = chromaAvx2(s0, s1, ur, vr, half);
        } else if (sse) {
            l0 = lumaSse(s0, y0, width);
            l1 = lumaSse(s1, y1, width);
            c = chromaSse(s0, s1, ur, vr, half);
        }
#endif
        lumaPlain(s0, y0, l0, width);
        lumaPlain(s1, y1, l1, width);
        chromaPlain(s0, s1, ur, vr, c, half);
    }
}

}  // namespace vantrel::Bt709
