#pragma once
// Where a frame shows a target and where the pointing overlays aim at it: a
// recording whose white picture holds one magenta block at the target, found
// again in the output frame, the callout's solid dot and the spotlight's
// undarkened hole. Readings are centres in canvas pixels; they hold for frames
// decoded from exports as well as for rendered ones.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vantrel::test {

// Magenta: no other layer of a frame has it.
inline bool markerLike(QRgb p) { return qRed(p) > 180 && qGreen(p) < 100 && qBlue(p) > 180; }

// A white picture with a magenta block of `side` pixels centred on `at`
// (fractions of the picture).
inline QImage pictureWithMarker(int w, int h, QPointF at, int side) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(QRectF(at.x() * w - side / 2.0, at.y() * h - side / 2.0, side, side), QColor(255, 0, 255));
    return img;
}

// The middle of the marker's pixels; none when the frame does not show it.
inline std::optional<QPointF> markerAt(const QImage& frame) {
    QPointF sum;
    int n = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (markerLike(frame.pixel(x, y))) sum += QPointF(x + 0.5, y + 0.5), ++n;
    if (!n) return std::nullopt;
    return sum / n;
}

// The callout's dot in the default accent colour: the one place of solid
// accent wide enough to hold a disc of 0.8 units (the line is 0.35 units
// wide, the ring lighter), `u` being the overlay unit in pixels.
inline std::optional<QPointF> calloutDotAt(const QImage& frame, double u) {
    auto accent = [&](int x, int y) {
        if (!frame.rect().contains(x, y)) return false;
        const QRgb p = frame.pixel(x, y);
        return qRed(p) < 70 && std::abs(qGreen(p) - 132) < 40 && qBlue(p) > 200;
    };
    const int reach = static_cast<int>(std::ceil(0.8 * u));
    QPointF sum;
    int n = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            if (!accent(x, y)) continue;
            bool whole = true;
            for (int dy = -reach; dy <= reach && whole; ++dy)
                for (int dx = -reach; dx <= reach && whole; ++dx)
                    if (dx * dx + dy * dy <= 0.64 * u * u && !accent(x + dx, y + dy)) whole = false;
            if (whole) sum += QPointF(x + 0.5, y + 0.5), ++n;
        }
    if (!n) return std::nullopt;
    return sum / n;
}

// The spotlight's hole over a white recording on a dark canvas: the middle of
// the pixels left white (or showing the marker) while the rest of the video
// is darkened. None when nothing is left bright.
inline std::optional<QPointF> spotlightHoleAt(const QImage& frame) {
    QPointF sum;
    int n = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb p = frame.pixel(x, y);
            if (std::min({qRed(p), qGreen(p), qBlue(p)}) > 200 || markerLike(p)) sum += QPointF(x + 0.5, y + 0.5), ++n;
        }
    if (!n) return std::nullopt;
    return sum / n;
}

}  // namespace vantrel::test
