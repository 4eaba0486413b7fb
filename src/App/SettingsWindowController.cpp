/*
 * Builds the settings window on the first shared() call and hands back that same one afterwards.
 * The constructor takes its recorder, settings and account from ShellServices::current(), so
 * replacements must be set before that call. exists() only looks at the pointer and never builds.
 */
#include "App/SettingsWindowController.h"

#include "App/MainMenu.h"
#include "App/ShellServices.h"
#include "App/WindowStyle.h"
#include "Design/KeyboardFocus.h"
#include "Design/Theme.h"
#include "Settings/RecordingSettingsCard.h"
#include "Settings/SettingsView.h"

#include <QtWidgets/QLayout>
#include <QtWidgets/QMainWindow>

namespace vantrel {

namespace {
SettingsWindowController*& instance() {
    static SettingsWindowController* c = nullptr;
    return c;
}
}  // namespace

SettingsWindowController& SettingsWindowController::shared() {
    if (!instance()) instance() = new SettingsWindowController;
    return *instance();
}

bool SettingsWindowController::exists() { return instance() != nullptr; }

SettingsWindowController::SettingsWindowController() {
    const ShellServices& s = ShellServices::current();
    window_ = new QMainWindow;
    window_->setWindowTitle(QStringLiteral("Settings"));
    window_->setObjectName(QStringLiteral("vantrel.settings"));
    // Made before the view, which takes it as an argument; use() has filled empty services, so
    // both pointers can be dereferenced.
    recording_ = new RecordingSettingsCard(*s.recorder, *s.settings);
    view_ = new SettingsView({&Theme::shared(), s.settings, s.account, recording_});
    view_->setFixedSize(width, height);
    window_->setCentralWidget(view_);
    KeyboardFocus::setUpWindow(view_);
    MainMenu::attach(window_);
    // A fixed size: the content's, plus the menu bar.
    window_->layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The size must settle before centring, which works from the window's current frame.
    window_->adjustSize();
    WindowStyle::centerOnScreen(window_);
    WindowStyle::apply(window_);
    // With the window as context, the connection ends when the window does.
    connect(&Theme::shared(), &Theme::changed, window_, [w = window_] { WindowStyle::apply(w); });
}

void SettingsWindowController::show() {
    window_->show();
    window_->raise();
    window_->activateWindow();
}

}  // namespace vantrel
