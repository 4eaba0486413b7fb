#include "App/WindowStyle.h"

#include "Design/Theme.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace vantrel::WindowStyle {

namespace {

QPalette palette(const Theme& t) {
    QPalette p;
    p.setColor(QPalette::Window, t.paper());
    p.setColor(QPalette::WindowText, t.ink());
    p.setColor(QPalette::Base, t.card());
    p.setColor(QPalette::AlternateBase, t.cream());
    p.setColor(QPalette::Text, t.ink());
    p.setColor(QPalette::Button, t.card());
    p.setColor(QPalette::ButtonText, t.ink());
    p.setColor(QPalette::Highlight, t.accent());
    p.setColor(QPalette::HighlightedText, t.onAccent());
    p.setColor(QPalette::ToolTipBase, t.card());
    p.setColor(QPalette::ToolTipText, t.ink());
    p.setColor(QPalette::PlaceholderText, t.muted());
    p.setColor(QPalette::Disabled, QPalette::Text, t.muted());
    p.setColor(QPalette::Disabled, QPalette::WindowText, t.muted());
    p.setColor(QPalette::Disabled, QPalette::ButtonText, t.muted());
    return p;
}

}  // namespace

bool isDark(const Theme& theme) { return theme.preset() == Theme::Preset::vezarDark; }

void apply(QWidget* window) {
    if (!window) return;
    window->setPalette(palette(Theme::shared()));
    window->setAutoFillBackground(true);
}

void centerOnScreen(QWidget* window) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

void applyToApplication() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::setPalette(palette(Theme::shared()));
}

}  // namespace vantrel::WindowStyle
