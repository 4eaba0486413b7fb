/*
 * Builds the home window on the first call of shared() and keeps it for every later one. The
 * constructor takes its parts from ShellServices, which must be ready by then, and restores the
 * stored frame or falls back to a centred default size. show() refreshes the data before it brings
 * the window forward, while an event filter writes the frame back to the settings.
 */
#include "App/HomeWindowController.h"

#include "App/MainMenu.h"
#include "App/ShellServices.h"
#include "App/WindowStyle.h"
#include "Design/KeyboardFocus.h"
#include "Design/Theme.h"
#include "Home/HomeView.h"
#include "Home/NewRecordingCard.h"
#include "Library/Library.h"
#include "Platform/Core/SettingsStore.h"
#include "Recording/RecorderStore.h"

#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenuBar>

namespace vantrel {

namespace {
// Holding the pointer here lets exists() look at it without making the window.
HomeWindowController*& instance() {
    static HomeWindowController* c = nullptr;
    return c;
}
}  // namespace

HomeWindowController& HomeWindowController::shared() {
    if (!instance()) instance() = new HomeWindowController;  // lives as long as the process
    return *instance();
}

bool HomeWindowController::exists() { return instance() != nullptr; }

HomeWindowController::HomeWindowController() {
    const ShellServices& s = ShellServices::current();
    window_ = new QMainWindow;
    window_->setWindowTitle(QStringLiteral("Vantrel"));
    window_->setObjectName(QStringLiteral("vantrel.vantrel"));
    card_ = new NewRecordingCard(*s.recorder, s.sound, s.scheduler);
    view_ = new HomeView({s.library, s.probe, s.scheduler, card_});
    window_->setCentralWidget(view_);
    KeyboardFocus::setUpWindow(view_);
    window_->setMinimumSize(minimumWidth, minimumHeight);
    MainMenu::attach(window_);

    // The frame is kept as base64 text of Qt's geometry bytes; a missing entry or one Qt rejects
    // leads to the default size.
    const auto saved = s.settings->data(QLatin1String(frameKey));
    if (!saved || !window_->restoreGeometry(QByteArray::fromBase64(*saved))) {
        // The default size is the content's; the menu bar comes on top. A
        // screen too small for it gets the window as large as it allows.
        QSize size(defaultWidth, defaultHeight + window_->menuBar()->sizeHint().height());
        if (QScreen* screen = QGuiApplication::primaryScreen())
            size = size.boundedTo(screen->availableGeometry().size());
        // The minimum is applied last and so wins over the screen: with 1024 x 600 available, a
        // height of 740 plus the menu bar is cut to 600, then raised to 620.
        window_->resize(size.expandedTo(window_->minimumSize()));
        WindowStyle::centerOnScreen(window_);
    }
    // Installed once the first geometry is set, so the filter does not see the calls above.
    window_->installEventFilter(this);
    WindowStyle::apply(window_);
    connect(&Theme::shared(), &Theme::changed, window_, [w = window_] { WindowStyle::apply(w); });
}

void HomeWindowController::show() {
    const ShellServices& s = ShellServices::current();
    s.library->reload();
    s.recorder->refresh();
    // A minimised window comes back as it was.
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void HomeWindowController::saveFrame() {
    ShellServices::current().settings->setValue(QLatin1String(frameKey), window_->saveGeometry().toBase64());
}

bool HomeWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
                // Changes to a hidden window are not stored; a close stores the frame in either
                // case.
                if (window_->isVisible()) saveFrame();
                break;
            case QEvent::Close: saveFrame(); break;
            default: break;
        }
    }
    // The filter only watches: the window still gets the event.
    return QObject::eventFilter(watched, event);
}

}  // namespace vantrel
