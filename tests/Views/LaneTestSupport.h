#pragma once
// A store on a generated recording and the pointer as the lanes see it: mouse
// events sent straight to a widget, in its own coordinates.
#include "Editor/EditorTestSupport.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace vantrel::test {

inline void sendMouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
inline void press(QWidget* w, QPointF at) {
    sendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}
inline void drag(QWidget* w, QPointF at) { sendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
inline void release(QWidget* w, QPointF at) {
    sendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}
inline void click(QWidget* w, QPointF at) {
    press(w, at);
    release(w, at);
}
inline void hover(QWidget* w, QPointF at) { sendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }

}  // namespace vantrel::test
