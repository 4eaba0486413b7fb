/*
 * Paints the shadow, outline and card fill as separate passes over a caller's painter. Each pass
 * saves and restores the painter, so pens, brushes and hints do not leak to the caller, and the
 * card reuses the outline pass for its edge.
 */
#include "Design/Surfaces.h"

#include "Design/Shapes.h"

#include <QtGui/QPainter>

namespace vantrel {

void paintPopShadow(QPainter& p, const Tokens& t, const QRectF& rect, double offset, double radius, bool visible,
                    double opacity) {
    if (!visible || t.studio || opacity <= 0) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(t.shadow, opacity));
    p.drawPath(continuousRoundedRect(rect.translated(offset, offset), radius));
    p.restore();
}

void paintInkBorder(QPainter& p, const Tokens& t, const QRectF& rect, double radius, std::optional<QColor> color,
                    double width) {
    const QColor c = color.value_or(t.line);
    if (c.alpha() == 0 || width <= 0) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Miter joins keep the corners sharp when the radius comes down to 0.
    QPen pen(c, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The stroke runs half a line inside the edge, so all of it stays within rect.
    const QRectF inner = strokeInset(rect, width);
    // The path lies half a line inside, so its radius shrinks by as much: radius 6 and width 1
    // give 5.5, and the outer edge of the stroke keeps 6. A line wider than twice the radius would
    // go negative, hence the clamp.
    p.drawPath(continuousRoundedRect(inner, std::max(0.0, radius - width / 2)));
    p.restore();
}

void paintCardSurface(QPainter& p, const Tokens& t, const QRectF& rect, double radius, std::optional<QColor> fill) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill.value_or(t.card));
    p.drawPath(continuousRoundedRect(rect, radius));
    p.restore();
    // Drawn after the fill, which would otherwise cover the line.
    paintInkBorder(p, t, rect, radius, std::nullopt, 1);
}

}  // namespace vantrel
