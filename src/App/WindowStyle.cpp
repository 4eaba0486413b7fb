/*
 * Applies the theme's live tokens to windows and to the application as Qt palettes, and centres
 * windows.
 */
#include "App/WindowStyle.h"

#include "Design/Theme.h"
#include "Design/WindowPalette.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace vantrel::WindowStyle {

bool isDark(const Theme& theme) { return theme.preset() == Theme::Preset::vezarDark; }

void apply(QWidget* window) {
    if (!window) return;
    window->setPalette(windowPalette(Tokens::live()));
    window->setAutoFillBackground(true);
}

void centerOnScreen(QWidget* window) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame includes the title bar once the window system has added one, and move() also
        // places the frame's corner.
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

void applyToApplication() {
    // False for a missing or non-widget application, which has no widget palette to set.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setPalette(windowPalette(Tokens::live()));
}

}  // namespace vantrel::WindowStyle
