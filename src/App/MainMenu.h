#pragma once
// The menu bar of every Vantrel window: Vantrel, File, Edit, View, Window and
// Help. Application actions go to the AppDelegate; "Export…" and "Show
// Recording in File Manager" belong to an editor window and are disabled
// elsewhere. On an editor window's bar, Export, Undo and Redo are on only while
// they can act: never while a sheet is up over the editor, Undo and Redo while
// there is a step to take; Start Recording and Open Recording wait under a
// sheet too. The "Open Recent" submenu is one menu shared by all
// bars, filled each time it opens.
#include <functional>

class QWidget;
class QMenu;
class QMenuBar;

namespace vantrel {

class AppDelegate;

namespace MainMenu {

// The commands of the window a bar belongs to (an editor window's own). The
// bar of a window is its only owner of these keys: Ctrl+E, Ctrl+Alt+R,
// Ctrl+Z and Ctrl+Shift+Z reach the window through it.
struct WindowCommands {
    std::function<void()> exportVideo;
    std::function<void()> revealRecording;
    // Undo and Redo of the window's document (an editor's store). A text
    // field with the keyboard focus keeps its own undo.
    std::function<void()> undo;
    std::function<void()> redo;
};

// The "Open Recent" menu, made at first use.
QMenu* recentMenu();

// A complete bar for one window.
QMenuBar* build(AppDelegate& delegate, WindowCommands commands = {});

// The delegate that answers the menus; bars are attached only once it is set.
void setDelegate(AppDelegate* delegate);
AppDelegate* delegate();
// Gives `window` a bar of its own (when a delegate is set): a main window's
// menu bar, or the top of any other window's layout.
void attach(QWidget* window, WindowCommands commands = {});

}  // namespace MainMenu
}  // namespace vantrel
