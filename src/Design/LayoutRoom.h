#pragma once
// Room a control draws in outside its layout cell: the hard shadow to the
// right and below, the keyboard focus ring all round. Layouts place and size
// the control's own shape; the widget reaches `room` further on each side, so
// neighbours line up with the shape and the extra drawing is never clipped by
// the widget's own edge.
#include <QtCore/QMargins>
#include <QtCore/QRectF>

class QPainter;
class QWidget;

namespace vantrel {

struct Tokens;

void keepRoomOutsideLayout(QWidget* widget, const QMargins& room);

// The widget's rectangle without `room`: the shape the layout placed.
QRectF shapeRect(const QWidget* widget, const QMargins& room);

// The keyboard focus ring: 2 points of the accent just outside `shape`.
// Needs 4 points of room around the shape.
void paintFocusRing(QPainter& p, const Tokens& t, const QRectF& shape, double radius);
inline constexpr int focusRingRoom = 4;

}  // namespace vantrel
