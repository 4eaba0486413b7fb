#pragma once
// Bilinear scaling of a picture into part of another of the same format (opaque
// RGB32, or premultiplied ARGB32 for the window layer under zoom), for the
// video layer: several times faster than a smooth QPainter draw at the sizes
// the compositor works at, and it reuses its buffers, so steady use allocates
// nothing. Weights are in 64ths of a pixel.
#include <QImage>
#include <QRect>
#include <QRectF>

#include <cstdint>
#include <vector>

namespace vantrel {

class BilinearScaler {
public:
    // Scales the rectangle `src` of `from` (pixels, fractions allowed) so that
    // it fills `dst` (pixels of `to`, fractions allowed), writing only the
    // pixels of `clip`, which it replaces. Returns false, drawing nothing, when
    // the pictures differ in format, are neither RGB32 nor premultiplied
    // ARGB32, or the source is smaller than 2 x 2.
    bool draw(const QImage& from, const QRectF& src, QImage& to, const QRectF& dst, const QRect& clip);

private:
    void horizontal(const std::uint32_t* row, std::uint8_t* out, int count) const;

    std::vector<std::int32_t> xIndex_;
    std::vector<std::int8_t> xWeights_;  // per pixel: (64 - w, w) for each of the four channels
    std::vector<std::uint8_t> rows_[2];  // source rows scaled across, 4 bytes a pixel
    int rowOf_[2]{-1, -1};
};

}  // namespace vantrel
