#include "Platform/Graphics/Blur.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vantrel::Blur {

namespace {

// Widths of three boxes whose sequence matches a Gaussian of sigma.
std::array<int, 3> boxWidths(double sigma) {
    const int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int wl = static_cast<int>(std::floor(ideal));
    if (wl % 2 == 0) --wl;
    const int wu = wl + 2;
    const double mIdeal = (12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4.0 * wl - 4);
    const int m = static_cast<int>(std::lround(mIdeal));
    std::array<int, 3> w{};
    for (int i = 0; i < n; ++i) w[i] = i < m ? wl : wu;
    return w;
}

// One box pass over `count` samples spaced `stride` apart, for `channels`
// interleaved bytes. `tmp` holds a copy of the line.
void boxLine(uchar* p, int count, int stride, int channels, int radius, std::vector<int>& tmp) {
    if (radius <= 0 || count <= 0) return;
    const int width = 2 * radius + 1;
    const std::int64_t scale = ((std::int64_t(1) << 24) + width / 2) / width, half = std::int64_t(1) << 23;
    for (int c = 0; c < channels; ++c) {
        tmp.resize(count);
        for (int i = 0; i < count; ++i) tmp[i] = p[i * stride + c];
        long sum = 0;
        for (int i = 0; i <= std::min(radius, count - 1); ++i) sum += tmp[i];
        for (int i = 0; i < count; ++i) {
            p[i * stride + c] = static_cast<uchar>((std::int64_t(sum) * scale + half) >> 24);
            const int add = i + radius + 1;
            const int sub = i - radius;
            if (add < count) sum += tmp[add];
            if (sub >= 0) sum -= tmp[sub];
        }
    }
}

// One box pass down every column at once: running sums per column, row by row,
// so the picture is read in memory order. `copy` holds the rows before the pass.
void boxColumns(uchar* bits, int bpl, int rowBytes, int h, int radius, std::vector<uchar>& copy,
                std::vector<int>& sums) {
    if (radius <= 0 || h <= 0) return;
    const int width = 2 * radius + 1;
    // Dividing by the width as a multiply: a division per pixel would cost more
    // than the rest of the pass.
    const std::int64_t scale = ((std::int64_t(1) << 24) + width / 2) / width, half = std::int64_t(1) << 23;
    copy.resize(static_cast<size_t>(rowBytes) * h);
    for (int y = 0; y < h; ++y) std::memcpy(&copy[size_t(y) * rowBytes], bits + size_t(y) * bpl, size_t(rowBytes));
    sums.assign(static_cast<size_t>(rowBytes), 0);
    auto row = [&](int y) { return &copy[size_t(y) * rowBytes]; };
    for (int y = 0; y <= std::min(radius, h - 1); ++y) {
        const uchar* r = row(y);
        for (int x = 0; x < rowBytes; ++x) sums[x] += r[x];
    }
    for (int y = 0; y < h; ++y) {
        uchar* out = bits + size_t(y) * bpl;
        for (int x = 0; x < rowBytes; ++x) out[x] = static_cast<uchar>((std::int64_t(sums[x]) * scale + half) >> 24);
        const int add = y + radius + 1, sub = y - radius;
        if (add < h) {
            const uchar* r = row(add);
            for (int x = 0; x < rowBytes; ++x) sums[x] += r[x];
        }
        if (sub >= 0) {
            const uchar* r = row(sub);
            for (int x = 0; x < rowBytes; ++x) sums[x] -= r[x];
        }
    }
}

}  // namespace

void gaussian(QImage& image, double sigma) {
    if (image.isNull() || !(sigma > 0.2) || !std::isfinite(sigma)) return;
    int channels = 0;
    if (image.format() == QImage::Format_Alpha8 || image.format() == QImage::Format_Grayscale8) channels = 1;
    else if (image.format() == QImage::Format_ARGB32_Premultiplied) channels = 4;
    else return;
    const auto widths = boxWidths(sigma);
    const int w = image.width();
    const int h = image.height();
    const int bpl = static_cast<int>(image.bytesPerLine());
    uchar* bits = image.bits();
    std::vector<int> tmp;
    std::vector<uchar> copy;
    for (int pass = 0; pass < 3; ++pass) {
        const int r = (widths[pass] - 1) / 2;
        for (int y = 0; y < h; ++y) boxLine(bits + y * bpl, w, channels, channels, r, tmp);
        boxColumns(bits, bpl, w * channels, h, r, copy, tmp);
    }
}

QImage shadow(const QImage& mask, double strength, double sigma, int margin) {
    if (mask.isNull() || margin < 0) return {};
    QImage alpha(mask.width() + 2 * margin, mask.height() + 2 * margin, QImage::Format_Alpha8);
    if (alpha.isNull()) return {};
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.setOpacity(std::clamp(strength, 0.0, 1.0));
        p.drawImage(margin, margin, mask);
    }
    gaussian(alpha, sigma);
    // Black at the blurred alpha: premultiplied, so only the alpha byte is set.
    QImage out(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return {};
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar* a = alpha.constScanLine(y);
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < alpha.width(); ++x) o[x] = qRgba(0, 0, 0, a[x]);
    }
    return out;
}

}  // namespace vantrel::Blur
