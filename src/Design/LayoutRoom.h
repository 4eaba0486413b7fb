#pragma once
// Room a control draws in outside its layout cell (the hard shadow to the
// right and below). Layouts place and size the control's own shape; the widget
// reaches `room` further on each side, so neighbours line up with the shape
// and the extra drawing is never clipped by the widget's own edge.
#include <QtCore/QMargins>
#include <QtCore/QRectF>

class QWidget;

namespace vantrel {

void keepRoomOutsideLayout(QWidget* widget, const QMargins& room);

// The widget's rectangle without `room`: the shape the layout placed.
QRectF shapeRect(const QWidget* widget, const QMargins& room);

}  // namespace vantrel
