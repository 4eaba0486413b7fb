#pragma once
// Draws a component at a reduced opacity as one picture, the way a dimmed
// control looks: parts that overlap (a shadow under a fill, an outline on a
// fill) do not show through each other.
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <functional>

namespace vantrel {

inline void paintWithOpacity(QPainter& p, const QWidget* w, double opacity,
                             const std::function<void(QPainter&)>& draw) {
    if (opacity >= 1) {
        draw(p);
        return;
    }
    const qreal dpr = w->devicePixelRatioF();
    QImage layer((QSizeF(w->size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHints(p.renderHints());
        draw(lp);
    }
    p.save();
    p.setOpacity(p.opacity() * opacity);
    p.drawImage(QPointF(0, 0), layer);
    p.restore();
}

}  // namespace vantrel
