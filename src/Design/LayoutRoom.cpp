#include "Design/LayoutRoom.h"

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

}  // namespace vantrel
