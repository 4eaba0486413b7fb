/*
 * Builds a menu bar for a window and routes its commands by kind: application commands go to the
 * delegate in a shared slot, editor commands to the functions in WindowCommands, and text commands
 * to the widget with the keyboard focus. attach() is the usual way in: it needs setDelegate() to
 * have run, calls build(), hands the bar to the window and, for an editor, has followEditor() keep
 * the items' enabled state current. followEditor() finds those items by the object names build()
 * gives them, so the two must agree.
 */
#include "App/MainMenu.h"

#include "App/AppDelegate.h"
#include "Design/Theme.h"
#include "Editor/Window/EditorWindowController.h"
#include "Recording/RecorderStore.h"

#include <QtCore/QPointer>
#include <QtGui/QActionGroup>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include <optional>

namespace vantrel::MainMenu {

namespace {

// The QPointer turns null when the delegate is destroyed; attach() then adds no bar and the recent
// menu is no longer filled.
QPointer<AppDelegate>& delegateSlot() {
    static QPointer<AppDelegate> d;
    return d;
}

// Adds one action, owned by its menu. An empty key leaves it without a shortcut, and an empty
// function makes it do nothing when triggered.
QAction* item(QMenu* menu, const QString& title, const QKeySequence& key, std::function<void()> action) {
    QAction* a = menu->addAction(title);
    if (!key.isEmpty()) a->setShortcut(key);
    QObject::connect(a, &QAction::triggered, a, [action = std::move(action)] {
        if (action) action();
    });
    return a;
}

// Edit commands go to the widget with the keyboard focus, when it has them;
// false when it has not.
bool toFocus(const char* slot) {
    // The slot is looked up by signature, so "copy" is searched for as "copy()", inherited slots
    // included. True means that the widget has the slot, not that it changed anything.
    QWidget* w = QApplication::focusWidget();
    if (!w ||
        w->metaObject()->indexOfMethod(QMetaObject::normalizedSignature((QByteArray(slot) + "()").constData())) < 0)
        return false;
    QMetaObject::invokeMethod(w, slot);
    return true;
}

// Undo and Redo: a text field's own first, else the window's document's.
std::function<void()> undoing(const char* slot, std::function<void()> document) {
    // A focused field with no steps left still takes the command, so the document is not changed
    // behind the user's typing.
    return [slot, document = std::move(document)] {
        if (!toFocus(slot) && document) document();
    };
}

// The undo or redo of the text field with the keyboard focus, if one has it.
std::optional<bool> fieldCan(bool undo) {
    QWidget* w = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(w)) return undo ? line->isUndoAvailable() : line->isRedoAvailable();
    QTextDocument* document = nullptr;
    if (auto* text = qobject_cast<QTextEdit*>(w)) document = text->document();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) document = plain->document();
    // No value means that no text field has the focus, which differs from false, a field with
    // nothing to undo. Callers ask the editor only in the first case.
    if (!document) return std::nullopt;
    return undo ? document->isUndoAvailable() : document->isRedoAvailable();
}

// An editor's commands on its bar are on only while they can act: none while
// a sheet is up over the editor (as under a modal dialog), Undo and Redo while
// there is a step to take (a focused text field's own, else the edit's),
// Export while no export runs. Start Recording and Open Recording, which open
// another window or a take over it, wait under a sheet the same way.
void followEditor(QMenuBar* bar, EditorWindowController* editor) {
    // The search goes down through the menus, which are children of the bar and own these actions.
    // If one name is not found, none of the items is followed.
    QAction* exportItem = bar->findChild<QAction*>(QStringLiteral("exportVideo"));
    QAction* undo = bar->findChild<QAction*>(QStringLiteral("undo"));
    QAction* redo = bar->findChild<QAction*>(QStringLiteral("redo"));
    QAction* toggle = bar->findChild<QAction*>(QStringLiteral("toggleRecording"));
    QAction* open = bar->findChild<QAction*>(QStringLiteral("openRecording"));
    if (!exportItem || !undo || !redo || !toggle || !open) return;
    // The connections below belong to the bar, and focus changes come from the application, so the
    // editor may already be gone when validate runs.
    const QPointer<EditorWindowController> e(editor);
    const auto validate = [e, exportItem, undo, redo, toggle, open] {
        if (!e) return;
        exportItem->setEnabled(e->canExport());
        // With the focus in a line edit that has nothing to undo, Undo is off even if the editor
        // has a step to take, matching what undoing() would do.
        undo->setEnabled(fieldCan(true).value_or(e->canUndo()));
        redo->setEnabled(fieldCan(false).value_or(e->canRedo()));
        toggle->setEnabled(!e->sheetUp());
        open->setEnabled(!e->sheetUp());
    };
    QObject::connect(editor, &EditorWindowController::commandsChanged, bar, validate);
    QObject::connect(qApp, &QApplication::focusChanged, bar, validate);
    // A field's own steps change as it is typed in: its menu reads them as it opens.
    if (auto* edit = qobject_cast<QMenu*>(undo->parent())) QObject::connect(edit, &QMenu::aboutToShow, bar, validate);
    // The signals report later changes only, so the first state is set here.
    validate();
}

}  // namespace

// The menu has no parent, so it belongs to no single bar. If it is ever destroyed, the QPointer
// turns null and the next call makes a new one.
QMenu* recentMenu() {
    static QPointer<QMenu> menu;
    if (!menu) {
        menu = new QMenu(QStringLiteral("Open Recent"));
        QObject::connect(menu, &QMenu::aboutToShow, menu, [] {
            if (AppDelegate* d = delegateSlot()) d->fillRecentMenu(menu);
        });
    }
    return menu;
}

void setDelegate(AppDelegate* d) { delegateSlot() = d; }
AppDelegate* delegate() { return delegateSlot(); }

QMenuBar* build(AppDelegate& d, WindowCommands commands) {
    // Each title carries a mnemonic: Alt and its underlined letter open it.
    auto* bar = new QMenuBar;
    // The actions keep this plain pointer, so the delegate must still exist whenever one of them
    // is triggered.
    AppDelegate* del = &d;

    QMenu* app = bar->addMenu(QStringLiteral("V&antrel"));
    item(app, QStringLiteral("About Vantrel"), {}, [del] { del->showAbout(); });
    app->addSeparator();
    item(app, QStringLiteral("Settings…"), QKeySequence(QStringLiteral("Ctrl+,")), [del] { del->showSettings(); });
    app->addSeparator();
    item(app, QStringLiteral("Quit Vantrel"), QKeySequence(QStringLiteral("Ctrl+Q")), [del] { del->requestQuit(); });

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    item(file, QStringLiteral("New Recording"), QKeySequence(QStringLiteral("Ctrl+N")), [del] { del->newRecording(); });
    QAction* toggle = item(file, QStringLiteral("Start Recording"), QKeySequence(QStringLiteral("Ctrl+Shift+R")),
                           [del] { del->toggleRecording(); });
    // This name, like "openRecording", "exportVideo", "undo" and "redo" below, is what
    // followEditor() searches for.
    toggle->setObjectName(QStringLiteral("toggleRecording"));
    file->addSeparator();
    QAction* open = item(file, QStringLiteral("Open Recording…"), QKeySequence(QStringLiteral("Ctrl+O")),
                         [del] { del->openRecording(); });
    open->setObjectName(QStringLiteral("openRecording"));
    // Adding an existing menu does not pass on its ownership, so the shared menu outlives this
    // bar.
    file->addMenu(recentMenu());
    file->addSeparator();
    item(file, QStringLiteral("Close Window"), QKeySequence(QStringLiteral("Ctrl+W")), [bar] {
        // The window is looked up when the item is used, because the bar has none yet while it is
        // being built.
        if (QWidget* w = bar->window()) w->close();
    });
    file->addSeparator();
    QAction* exportItem =
        item(file, QStringLiteral("Export…"), QKeySequence(QStringLiteral("Ctrl+E")), commands.exportVideo);
    exportItem->setObjectName(QStringLiteral("exportVideo"));
    // An empty function counts as false, so a window that passes no export command shows the item
    // disabled.
    exportItem->setEnabled(bool(commands.exportVideo));
    QAction* reveal = item(file, QStringLiteral("Show Recording in File Manager"),
                           QKeySequence(QStringLiteral("Ctrl+Alt+R")), commands.revealRecording);
    reveal->setEnabled(bool(commands.revealRecording));
    // The title follows the recording phase each time the menu opens.
    QObject::connect(file, &QMenu::aboutToShow, toggle, [del, toggle] { del->validate(toggle); });

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    // Unlike Export, this stays enabled without a document command, since a focused text field may
    // still take it.
    item(edit, QStringLiteral("Undo"), QKeySequence::Undo, undoing("undo", commands.undo))
        ->setObjectName(QStringLiteral("undo"));
    item(edit, QStringLiteral("Redo"), QKeySequence(QStringLiteral("Ctrl+Shift+Z")), undoing("redo", commands.redo))
        ->setObjectName(QStringLiteral("redo"));
    edit->addSeparator();
    item(edit, QStringLiteral("Cut"), QKeySequence::Cut, [] { toFocus("cut"); });
    item(edit, QStringLiteral("Copy"), QKeySequence::Copy, [] { toFocus("copy"); });
    item(edit, QStringLiteral("Paste"), QKeySequence::Paste, [] { toFocus("paste"); });
    item(edit, QStringLiteral("Select All"), QKeySequence::SelectAll, [] { toFocus("selectAll"); });

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    QMenu* theme = view->addMenu(QStringLiteral("Theme"));
    for (Theme::Preset preset : Theme::allPresets) {
        const QString raw = Theme::rawValue(preset);
        QAction* a = item(theme, AppDelegate::presetTitle(preset), {}, [del, raw] { del->chooseTheme(raw); });
        a->setCheckable(true);
        // Keeps the preset's raw value on the action too, so that code given only the action can
        // tell which preset it stands for.
        a->setData(raw);
    }
    // Refreshed on each opening because the theme can change while the bar exists.
    QObject::connect(theme, &QMenu::aboutToShow, theme, [del, theme] {
        for (QAction* a : theme->actions()) del->validate(a);
    });
    view->addSeparator();
    item(view, QStringLiteral("Enter Full Screen"), QKeySequence::FullScreen, [bar] {
        // Flips the full-screen bit alone: a maximised window (2) becomes 6 and, on the next use,
        // 2 again, so it returns maximised.
        if (QWidget* w = bar->window()) w->setWindowState(w->windowState() ^ Qt::WindowFullScreen);
    });

    QMenu* window = bar->addMenu(QStringLiteral("&Window"));
    item(window, QStringLiteral("Minimize"), QKeySequence(QStringLiteral("Ctrl+M")), [bar] {
        if (QWidget* w = bar->window()) w->showMinimized();
    });
    item(window, QStringLiteral("Zoom"), {}, [bar] {
        if (QWidget* w = bar->window()) w->setWindowState(w->windowState() ^ Qt::WindowMaximized);
    });
    window->addSeparator();
    item(window, QStringLiteral("Home"), QKeySequence(QStringLiteral("Ctrl+0")), [del] { del->showHome(); });
    window->addSeparator();
    item(window, QStringLiteral("Bring All to Front"), {}, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !(w->windowFlags() & Qt::Tool)) w->raise();
    });

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    item(help, QStringLiteral("Vantrel Help"), QKeySequence(QStringLiteral("Ctrl+?")), [del] { del->openHelp(); });
    return bar;
}

void attach(QWidget* window, WindowCommands commands) {
    AppDelegate* d = delegateSlot();
    if (!d) return;
    // The bar has no parent yet; the window or layout that accepts it below takes ownership.
    QMenuBar* bar = build(*d, std::move(commands));
    // Tested before the layout, because a main window has a layout of its own but takes its bar
    // through setMenuBar().
    if (auto* main = qobject_cast<QMainWindow*>(window)) main->setMenuBar(bar);
    else if (QLayout* layout = window->layout()) layout->setMenuBar(bar);
    else {
        // With no place to put it, nothing else would own or delete the bar.
        delete bar;
        return;
    }
    // Other windows keep the enabled states that build() set.
    if (auto* editor = qobject_cast<EditorWindowController*>(window)) followEditor(bar, editor);
}

}  // namespace vantrel::MainMenu
