/*
 * Resamples a rectangle of one 32-bit picture into part of another, two source pixels across by
 * two down. draw first tries a plain copy; failing that, it tabulates an index and weights for
 * each output column, scales the needed source rows across into two kept buffers, and blends those
 * two into each output line. The AVX2 loops take eight pixels at a time, leave the rest to the
 * plain loops and round the same way, so both give equal bytes. Tables and row buffers belong to
 * the object, so one scaler cannot run two draws at once.
 */
#include "EditorEngine/BilinearScaler.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VANTREL_X86 1
#endif

namespace vantrel {

namespace {

// For sizes of at least 2, index stays within 0..size - 2, so readers load index and index + 1
// without a bounds check.
struct Tap {
    int index;   // first of the two source pixels
    int weight;  // of the second, 0..64
};

// The two source pixels around the centre of destination pixel i.
Tap tap(double start, double step, int i, int size) {
    // Pixel centres lie at halves. With start 0 and step 0.5, i = 3 gives u = 1.25: pixel 1, and
    // weight 16 for pixel 2.
    const double u = start + (i + 0.5) * step - 0.5;
    double f = std::floor(u);
    // Clamped before the cast, because converting a double outside the range of int is undefined.
    int index = static_cast<int>(std::clamp(f, -1.0, double(size)));
    int weight = static_cast<int>(std::lround((u - f) * 64));
    // A fraction such as 0.995 rounds to 64, which is the next pixel at weight 0.
    if (weight >= 64) {
        ++index;
        weight = 0;
    }
    if (index < 0) return {0, 0};
    // The last pixel is expressed as the second of a pair: in a row of 4, index 3 becomes {2, 64},
    // so nothing past the row is read.
    if (index >= size - 1) return {size - 2, 64};
    return {index, weight};
}

// Both passes keep 8-bit results: one source row scaled across is 4 bytes a
// pixel, which halves what the pass down reads.
inline std::uint8_t rounded64(int v) { return static_cast<std::uint8_t>(std::min((v + 32) >> 6, 255)); }

// xw holds eight bytes a pixel, the same pair repeated for the four channels, because the AVX2
// loop loads them directly; this loop reads that layout too.
void horizontalPlain(const std::uint32_t* row, std::uint8_t* out, int count, const std::int32_t* xi,
                     const std::int8_t* xw) {
    for (int i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(row + xi[i]);
        for (int ch = 0; ch < 4; ++ch)
            out[i * 4 + ch] = rounded64(p[ch] * xw[i * 8 + ch * 2] + p[4 + ch] * xw[i * 8 + ch * 2 + 1]);
    }
}

// With wy = 0 the result is exactly a, so b may then be the same row.
void verticalPlain(const std::uint8_t* a, const std::uint8_t* b, int wy, std::uint32_t* out, int count) {
    auto* o = reinterpret_cast<std::uint8_t*>(out);
    for (int i = 0; i < count * 4; ++i) o[i] = rounded64(a[i] * (64 - wy) + b[i] * wy);
}

#ifdef VANTREL_X86
// Built for AVX2 whatever the rest of the program targets, so it may be called only after
// hasAvx2() has said yes.
__attribute__((target("avx2"))) void horizontalAvx2(const std::uint32_t* row, std::uint8_t* out, int count,
                                                    const std::int32_t* xi, const std::int8_t* xw) {
    // Pairs (p0.c, p1.c) side by side for each channel c, per 128-bit lane.
    const __m256i order = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3, 7,
                                           8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i half = _mm256_set1_epi16(32);
    auto four = [&](int i) __attribute__((target("avx2"))) {
        long long a, b, c, d;
        // Eight bytes are two neighbouring pixels; memcpy is used because the address is only
        // 4-byte aligned.
        std::memcpy(&a, row + xi[i], 8);
        std::memcpy(&b, row + xi[i + 1], 8);
        std::memcpy(&c, row + xi[i + 2], 8);
        std::memcpy(&d, row + xi[i + 3], 8);
        const __m256i px = _mm256_shuffle_epi8(_mm256_set_epi64x(d, c, b, a), order);
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xw + i * 8));
        // The largest sum is 255 * 64 + 32 = 16352, which fits a signed 16-bit lane, so the
        // multiply-add never saturates.
        return _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(px, w), half), 6);
    };
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        // Packing works within 128-bit lanes and leaves the pixel pairs as 0-1, 4-5, 2-3, 6-7; the
        // permutation swaps the middle two back into order.
        const __m256i packed = _mm256_packus_epi16(four(i), four(i + 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 4), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    // The tail moves each pointer by its own stride: four output bytes, one index and eight
    // weights a pixel.
    if (i < count) horizontalPlain(row, out + i * 4, count - i, xi + i, xw + i * 8);
}

__attribute__((target("avx2"))) void verticalAvx2(const std::uint8_t* a, const std::uint8_t* b, int wy,
                                                  std::uint32_t* out, int count) {
    const __m256i w = _mm256_set1_epi16(static_cast<short>((wy << 8) | (64 - wy)));  // bytes (64 - wy, wy)
    const __m256i half = _mm256_set1_epi16(32);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i * 4));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i * 4));
        // Unpacking and packing both stay within 128-bit lanes and cancel out, so no permutation
        // is needed here.
        __m256i lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(va, vb), w);
        __m256i hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(va, vb), w);
        lo = _mm256_srli_epi16(_mm256_add_epi16(lo, half), 6);
        hi = _mm256_srli_epi16(_mm256_add_epi16(hi, half), 6);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
    if (i < count) verticalPlain(a + i * 4, b + i * 4, wy, out + i, count - i);
}

bool hasAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

}  // namespace

// The column tables must already hold at least count entries; draw fills them before its first
// call.
void BilinearScaler::horizontal(const std::uint32_t* row, std::uint8_t* out, int count) const {
#ifdef VANTREL_X86
    if (hasAvx2()) {
        horizontalAvx2(row, out, count, xIndex_.data(), xWeights_.data());
        return;
    }
#endif
    horizontalPlain(row, out, count, xIndex_.data(), xWeights_.data());
}

bool BilinearScaler::draw(const QImage& from, const QRectF& src, QImage& to, const QRectF& dst, const QRect& clip) {
    // The four channels are interpolated alike: right for opaque pictures and
    // for premultiplied ones, which is why both sides must share the format.
    const bool formatOk = from.format() == to.format() && (from.format() == QImage::Format_RGB32 ||
                                                           from.format() == QImage::Format_ARGB32_Premultiplied);
    if (!formatOk) return false;
    const int W = from.width(), H = from.height();
    // A pair of pixels is needed each way: at width 1, tap would return index -1.
    if (W < 2 || H < 2) return false;
    for (double v : {src.x(), src.y(), src.width(), src.height(), dst.x(), dst.y(), dst.width(), dst.height()})
        if (!std::isfinite(v) || std::abs(v) > 1e9) return true;  // nothing sensible to draw
    const QRect area = clip.intersected(to.rect());
    if (area.isEmpty() || !(dst.width() > 0) || !(dst.height() > 0)) return true;
    // Source pixels per destination pixel: above 1 shrinks, below 1 enlarges.
    const double kx = src.width() / dst.width(), ky = src.height() / dst.height();
    const int n = area.width();

    // Whole-pixel placement at scale 1 is a copy.
    const double ox = src.x() - dst.x() * kx, oy = src.y() - dst.y() * ky;
    if (kx == 1 && ky == 1 && ox == std::floor(ox) && oy == std::floor(oy)) {
        // ox is the source position of destination column 0: src.x 10 and dst.x 4 give 6, so an
        // area starting at column 4 reads from column 10.
        const int sx = area.left() + static_cast<int>(ox), sy = area.top() + static_cast<int>(oy);
        // An area reaching outside the source goes on to the scaler, which repeats the edge
        // pixels.
        if (sx >= 0 && sy >= 0 && sx + n <= W && sy + area.height() <= H) {
            // A picture already written in place needs no copy.
            if (from.constBits() == to.constBits() && sx == area.left() && sy == area.top()) return true;
            for (int y = 0; y < area.height(); ++y)
                std::memcpy(to.scanLine(area.top() + y) + area.left() * 4, from.constScanLine(sy + y) + sx * 4,
                            static_cast<size_t>(n) * 4);
            return true;
        }
    }

    // The buffers only grow, so they can be longer than this draw needs; loops must run to n, not
    // to their size.
    if (xIndex_.size() < size_t(n)) {
        xIndex_.resize(n);
        xWeights_.resize(size_t(n) * 8);
    }
    if (rows_[0].size() < size_t(n) * 4) {
        rows_[0].resize(size_t(n) * 4);
        rows_[1].resize(size_t(n) * 4);
    }
    for (int i = 0; i < n; ++i) {
        // The start is moved to the clip's left edge, so clipping does not shift the picture.
        const Tap t = tap(src.x() + (area.left() - dst.x()) * kx, kx, i, W);
        xIndex_[i] = t.index;
        for (int ch = 0; ch < 4; ++ch) {
            xWeights_[size_t(i) * 8 + ch * 2] = static_cast<std::int8_t>(64 - t.weight);
            xWeights_[size_t(i) * 8 + ch * 2 + 1] = static_cast<std::int8_t>(t.weight);
        }
    }
    rowOf_[0] = rowOf_[1] = -1;  // the columns changed: rows must be redone

    auto fill = [&](int slot, int sourceRow) {
        horizontal(reinterpret_cast<const std::uint32_t*>(from.constScanLine(sourceRow)), rows_[slot].data(), n);
        rowOf_[slot] = sourceRow;
    };
    auto find = [&](int sourceRow) { return rowOf_[0] == sourceRow ? 0 : rowOf_[1] == sourceRow ? 1 : -1; };

    const double startY = src.y() + (area.top() - dst.y()) * ky;
    for (int j = 0; j < area.height(); ++j) {
        // Clamping repeats the first and last rows beyond the source's edges.
        const double v = std::clamp(startY + (j + 0.5) * ky - 0.5, 0.0, double(H - 1));
        int y0 = static_cast<int>(v);
        int wy = static_cast<int>(std::lround((v - y0) * 64));
        if (wy >= 64) {
            ++y0;
            wy = 0;
        }
        y0 = std::min(y0, H - 1);
        // The last row has no row below it, and weight 0 keeps y0 + 1 from being fetched.
        if (y0 == H - 1) wy = 0;
        // Horizontally scaled source rows are kept for the next lines: when
        // enlarging, each serves several output lines.
        int ia = find(y0);
        if (ia < 0) {
            // If the other row of the pair is already held in slot 0, slot 1 is used so that it
            // survives.
            ia = (rowOf_[0] == y0 + 1) ? 1 : 0;
            fill(ia, y0);
        }
        int ib = ia;
        if (wy) {
            ib = find(y0 + 1);
            if (ib < 0) {
                // The slot not holding y0 is overwritten. Going from rows 3 and 4 to 4 and 5, row
                // 4 stays where it is and 5 replaces 3.
                ib = ia ^ 1;
                fill(ib, y0 + 1);
            }
        }
        const std::uint8_t* a = rows_[ia].data();
        const std::uint8_t* b = rows_[ib].data();
        auto* out = reinterpret_cast<std::uint32_t*>(to.scanLine(area.top() + j)) + area.left();
#ifdef VANTREL_X86
        if (hasAvx2()) {
            verticalAvx2(a, b, wy, out, n);
            continue;
        }
#endif
        verticalPlain(a, b, wy, out, n);
    }
    return true;
}

}  // namespace vantrel
