#include "Overlays/OverlayRenderer.h"

#include "Overlays/Templates.h"
#include "Platform/Base/NumberFormat.h"
#include "Platform/Graphics/ImageCache.h"

#include <QtGui/QPainter>

#include <atomic>
#include <cmath>
#include <mutex>

namespace vantrel::OverlayRenderer {

namespace {

// 48 pictures; the byte ceiling keeps a few full-video 4K pictures from
// pinning gigabytes.
ImageCache& cache() {
    static ImageCache instance{48, std::size_t{384} << 20};
    return instance;
}

std::atomic<std::uint64_t> paints{0};

bool finite(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// Pictures larger than this are not painted: no canvas is, and a runaway
// text must not allocate gigabytes.
constexpr double kMaxSide = 16384;
constexpr double kMaxPixels = 36e6;

std::string num(double v) { return formatShortest(v); }

struct Prepared {
    OverlayLayout layout;
    // The picture's whole-pixel rectangle, when it shows.
    std::optional<QRect> integral;
    // For a picture cut by the canvas edge: where the cut part lies in the
    // whole picture, since two cuts of the same size show different parts.
    std::string cut;
    // The backdrop's whole-pixel rectangle, when there is one that shows.
    std::optional<QRect> backdrop;
};

bool finite(const QTransform& m) {
    for (double v : {m.m11(), m.m12(), m.m13(), m.m21(), m.m22(), m.m23(), m.m31(), m.m32(), m.m33()})
        if (!std::isfinite(v)) return false;
    return true;
}

// The whole pixels of `r`, unless it is too large to paint or under 2 px
// either way.
std::optional<QRect> wholePixels(const QRectF& r) {
    if (r.width() > kMaxSide || r.height() > kMaxSide || r.width() * r.height() > kMaxPixels) return std::nullopt;
    if (std::abs(r.left()) > 1e9 || std::abs(r.top()) > 1e9) return std::nullopt;
    const double x0 = std::floor(r.left()), y0 = std::floor(r.top());
    const double x1 = std::ceil(r.right()), y1 = std::ceil(r.bottom());
    if (x1 - x0 < 2 || y1 - y0 < 2) return std::nullopt;
    return QRect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
}

std::optional<Prepared> prepare(const OverlayItem& item, const OverlayStyle& style, double t, const QRectF& video,
                                const std::optional<QRectF>& canvas, const TextMetrics* metrics,
                                const ZoomedVideo& zoomed, const QRectF& source) {
    if (!std::isfinite(t) || !finite(video)) return std::nullopt;
    // A zoom that is not all numbers is drawn as no zoom.
    DrawContext ctx{item, style, t, video, metrics, finite(zoomed.map) ? zoomed : ZoomedVideo{}, source};
    const double d = t - item.startTime;
    if (!(d >= 0) || !(d < ctx.length())) return std::nullopt;
    auto layout = Templates::layout(ctx);
    if (!layout) return std::nullopt;
    Prepared pr{std::move(*layout), std::nullopt, {}, std::nullopt};
    if (finite(pr.layout.rect)) {
        const QRectF whole = pr.layout.rect;
        const QRectF r = canvas ? whole.intersected(*canvas) : whole;
        pr.integral = wholePixels(r);
        if (pr.integral && r != whole)
            pr.cut = "@" + num(pr.integral->x() - std::floor(whole.left())) + "," +
                     num(pr.integral->y() - std::floor(whole.top()));
    }
    if (pr.layout.backdrop && finite(pr.layout.backdropRect)) {
        const QRectF r = canvas ? pr.layout.backdropRect.intersected(*canvas) : pr.layout.backdropRect;
        pr.backdrop = wholePixels(r);
    }
    if (!pr.integral && !pr.backdrop) return std::nullopt;
    return pr;
}

void setHints(QPainter& p) {
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

QImage paint(const Prepared& pr) {
    const QRect& at = *pr.integral;
    QImage image(std::max(at.width(), 1), std::max(at.height(), 1), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        setHints(p);
        p.translate(-at.x(), -at.y());
        if (pr.layout.draw) pr.layout.draw(p);
    }
    paints.fetch_add(1, std::memory_order_relaxed);
    return image;
}

// The cached still picture, painting and storing it on a miss.
QImage still(const OverlayItem& item, const OverlayStyle& style, const Prepared& pr) {
    const std::string key =
        cacheKey(item, pr.integral->width(), pr.integral->height(), *pr.layout.stillKey + pr.cut, style);
    return cache().findOrDraw(key, [&] { return paint(pr); });
}

// Paints the backdrop, then the picture (from the cache when still), onto a
// painter in canvas coordinates.
void drawLayers(QPainter& painter, const OverlayItem& item, const OverlayStyle& style, const Prepared& pr) {
    if (pr.backdrop) {
        painter.save();
        setHints(painter);
        painter.setClipRect(*pr.backdrop, Qt::IntersectClip);
        pr.layout.backdrop(painter);
        painter.restore();
    }
    if (!pr.integral) return;
    if (pr.layout.stillKey) {
        const QImage image = still(item, style, pr);
        if (!image.isNull()) painter.drawImage(pr.integral->topLeft(), image);
        return;
    }
    if (!pr.layout.draw) return;
    painter.save();
    setHints(painter);
    painter.setClipRect(*pr.integral, Qt::IntersectClip);
    pr.layout.draw(painter);
    painter.restore();
    paints.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

std::string styleKey(const OverlayStyle& style, const OverlayItem& item) {
    std::string key{rawValue(style.theme)};
    key += item.accent ? *item.accent : style.accent;
    key += num(style.scale);
    key += "|";
    key += rawValue(item.position);
    key += "|";
    key += num(item.x ? *item.x : -1.0);
    key += ",";
    key += num(item.y ? *item.y : -1.0);
    std::string texts = item.title + '\x01' + item.value + '\x01';
    for (std::size_t i = 0; i < item.items.size(); ++i) {
        if (i) texts += '\x02';
        texts += item.items[i];
    }
    key += "|" + std::to_string(stableHash(texts));
    return key;
}

std::string cacheKey(const OverlayItem& item, int width, int height, const std::string& stillKey,
                     const OverlayStyle& style) {
    return item.id + "|" + std::to_string(width) + "x" + std::to_string(height) + "|" + stillKey + "|" +
           styleKey(style, item);
}

std::optional<Rendered> render(const OverlayItem& item, const OverlayStyle& style, double t, const QRectF& video,
                               std::optional<QRectF> canvas, const TextMetrics* metrics, const ZoomedVideo& zoomed,
                               const QRectF& source) {
    auto pr = prepare(item, style, t, video, canvas, metrics, zoomed, source);
    if (!pr) return std::nullopt;
    if (!pr->backdrop) {
        QImage image = pr->layout.stillKey ? still(item, style, *pr) : paint(*pr);
        if (image.isNull()) return std::nullopt;
        return Rendered{std::move(image), QRectF(*pr->integral)};
    }
    // A backdrop and its picture, one over the other in one image.
    const QRect area = pr->integral ? pr->backdrop->united(*pr->integral) : *pr->backdrop;
    if (!wholePixels(QRectF(area))) return std::nullopt;
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.translate(-area.x(), -area.y());
        drawLayers(p, item, style, *pr);
    }
    return Rendered{std::move(image), QRectF(area)};
}

void draw(QPainter& painter, const OverlayItem& item, const OverlayStyle& style, double t, const QRectF& video,
          const QRectF& canvas, const ZoomedVideo& zoomed, const QRectF& source) {
    if (auto pr = prepare(item, style, t, video, canvas, nullptr, zoomed, source))
        drawLayers(painter, item, style, *pr);
}

std::uint64_t paintCount() { return paints.load(std::memory_order_relaxed); }

std::size_t cacheBytes() { return cache().bytes(); }

void clearCache() { cache().clear(); }

}  // namespace vantrel::OverlayRenderer
