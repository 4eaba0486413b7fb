#include "Overlays/TemplateKit.h"

#include "Platform/Graphics/ImageCache.h"
#include "Platform/Graphics/Blur.h"

#include <QtGui/QImage>

#include <cmath>
#include <mutex>

namespace vantrel::TemplateKit {

namespace {

// Blurred shadows of axis-aligned shapes are reused by size: a panel that
// slides into place keeps its size, so its shadow is blurred once.
ImageCache& shadowCache() {
    static ImageCache instance{64, std::size_t{64} << 20};
    return instance;
}

// Shadows larger than this are not made (a panel as large as a 4K canvas
// would cost more than it shows).
constexpr double kMaxShadowSide = 4096;

}  // namespace

QPainterPath roundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    const double r = std::max(0.0, std::min({radius, rect.width() / 2, rect.height() / 2}));
    path.addRoundedRect(rect, r, r);
    return path;
}

void drawShadow(QPainter& p, const QPainterPath& path, double blur, double alpha, double offsetUp, double offsetRight) {
    const double opacity = p.opacity() * alpha;
    if (!(opacity > 0) || path.isEmpty()) return;
    const QTransform t = p.transform();
    const QPainterPath device = t.map(path);
    const QRectF bounds = device.boundingRect();
    if (!(bounds.width() > 0) || !(bounds.height() > 0) || bounds.width() > kMaxShadowSide ||
        bounds.height() > kMaxShadowSide || !std::isfinite(bounds.x()) || !std::isfinite(bounds.y()))
        return;
    const double sigma = std::max(blur, 0.0) / 2;
    const int margin = static_cast<int>(std::ceil(3 * sigma)) + 1;
    const QPointF origin(std::floor(bounds.x()), std::floor(bounds.y()));
    const QPointF frac = bounds.topLeft() - origin;
    const int w = static_cast<int>(std::ceil(bounds.width() + frac.x()));
    const int h = static_cast<int>(std::ceil(bounds.height() + frac.y()));

    auto make = [&] {
        QImage mask(w, h, QImage::Format_Alpha8);
        if (mask.isNull()) return QImage();
        mask.fill(0);
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing);
        m.translate(-origin);
        m.fillPath(device, Qt::black);
        m.end();
        return Blur::shadow(mask, 1.0, sigma, margin);
    };
    QImage shadow;
    if (t.type() <= QTransform::TxTranslate) {
        // Same shape and size, same blur: same shadow. The key rounds the
        // position within its pixel, which a blur of this size cannot show.
        const QRectF local = path.boundingRect();
        const std::string key =
            std::to_string(std::lround(local.width() * 4)) + "x" + std::to_string(std::lround(local.height() * 4)) +
            "|" + std::to_string(std::lround(sigma * 8)) + "|" + std::to_string(path.elementCount()) + "|" +
            std::to_string(std::lround(frac.x() * 2)) + "," + std::to_string(std::lround(frac.y() * 2)) + "|" +
            std::to_string(static_cast<long long>(std::llround(path.length() * 4)));
        shadow = shadowCache().findOrDraw(key, make);
    } else {
        shadow = make();
    }
    if (shadow.isNull()) return;
    p.save();
    p.resetTransform();
    p.setOpacity(opacity);
    p.drawImage(QPointF(origin.x() - margin + offsetRight, origin.y() - margin - offsetUp), shadow);
    p.restore();
}

void drawPanel(QPainter& p, const QRectF& rect, double radius, const QColor& fill, const QColor& outline, double blur) {
    const QPainterPath path = roundedRect(rect, radius);
    drawShadow(p, path, blur, 0.35, 0.35 * blur);
    p.fillPath(path, fill);
    QPen pen(outline, 1);
    p.strokePath(path, pen);
}

OverlayText text(const DrawContext& ctx, const QString& s, double size, QFont::Weight weight, const QColor& color,
                 double kern) {
    return OverlayText{cappedText(s), ctx.font(size, weight), color, kern};
}

}  // namespace vantrel::TemplateKit
