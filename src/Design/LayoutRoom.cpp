#include "Design/LayoutRoom.h"

#include "Design/Shapes.h"
#include "Design/Tokens.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>
#include <QtWidgets/private/qwidget_p.h>

namespace vantrel {

void keepRoomOutsideLayout(QWidget* widget, const QMargins& room) {
    // Qt counts these margins from the widget's edge inwards to the layout
    // cell, so room outside the cell is negative.
    QWidgetPrivate::get(widget)->setLayoutItemMargins(-room.left(), -room.top(), -room.right(), -room.bottom());
    widget->updateGeometry();
}

QRectF shapeRect(const QWidget* widget, const QMargins& room) {
    return QRectF(widget->rect()).adjusted(room.left(), room.top(), -room.right(), -room.bottom());
}

void paintFocusRing(QPainter& p, const Tokens& t, const QRectF& shape, double radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.accent, 2));
    p.setBrush(Qt::NoBrush);
    // One point of air between the shape and the ring.
    p.drawPath(continuousRoundedRect(shape.adjusted(-2, -2, 2, 2), radius + 2));
    p.restore();
}

}  // namespace vantrel
