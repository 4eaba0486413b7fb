#pragma once
// What the view tests share: a shown, active window around the widgets under
// test, pointer events sent straight to a widget, pictures of a widget as it
// paints itself, and where those pictures go for a person to look at.
#include <QtCore/QDir>
#include <QtGui/QEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace vantrel::test {

struct Window {
    QWidget w;
    QVBoxLayout* layout = new QVBoxLayout(&w);
    template <class T>
    T* add(T* widget) {
        layout->addWidget(widget);
        return widget;
    }
    void show(int width = 420) {
        w.resize(width, w.sizeHint().height());
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};

inline void hover(QWidget* w, bool on) {
    if (on) {
        QEnterEvent e(QPointF(w->rect().center()), QPointF(w->mapToGlobal(w->rect().center())),
                      QPointF(w->mapToGlobal(w->rect().center())));
        QApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
}

inline void mouse(QWidget* target, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
    QMouseEvent e(type, pos, target->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// The widget as it paints itself, on transparency, at one pixel per point.
inline QImage picture(QWidget* w) {
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline QString artifact(const QString& name) {
    QDir().mkpath(VANTREL_TEST_ARTIFACTS "/views");
    return QStringLiteral(VANTREL_TEST_ARTIFACTS "/views/") + name;
}

// Colours compared channel by channel within `tolerance` (antialiasing).
inline bool near(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

}  // namespace vantrel::test
