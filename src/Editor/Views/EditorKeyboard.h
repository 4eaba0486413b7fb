#pragma once
// The editor's keyboard, for a whole editor layout (the classic root, and the
// Studio root alike). The layout's root holds the keyboard focus while no
// control has it, without drawing any frame; every key press and repeat that
// reaches the root (that no focused control or text field took on the way)
// goes to the editor's key handler. While a sheet is up the keys are the
// sheet's alone: Escape cancels it, Return is its default action, and the
// editor's own keys do nothing beneath it (nor do the window's Undo, Redo,
// Export, Start Recording and Open Recording, which its menu bar keeps off
// meanwhile). Releases are never handled.
//
// Keys the handler takes are claimed before any shortcut sees them, so no menu
// command or window shortcut fires for them; everything else (Ctrl+Z,
// Ctrl+E and the application's commands) goes on to the menu bar. While a
// text field has the focus the editor's keys stay out of its way.
//
// Space plays and pauses wherever the focus has no use for it: on the root, a
// row of a list, an option of a group and a slider (their own actions stay on
// Return and the arrows). The arrows walking a group of options make one undo
// step for each stay of the focus in the group.
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

namespace vantrel {

class EditorStore;
class ModalCard;

class EditorKeyboard : public QObject {
    Q_OBJECT
public:
    // `topSheet` gives the sheet shown on top, if any.
    EditorKeyboard(QWidget* root, EditorStore& store, std::function<ModalCard*()> topSheet = {});

    // Presses the handler acted on (tests count them).
    int handled() const { return handled_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpGroupKeys();
    // Whether the editor (a sheet or the handler) wants this press; run it when `perform`.
    bool take(QKeyEvent& key, bool perform);
    // The same while `sheet` is up: the sheet's keys act on it, the editor's are held back.
    bool takeForSheet(ModalCard& sheet, QKeyEvent& key, bool perform);

    QPointer<QWidget> root_;
    QPointer<EditorStore> store_;
    std::function<ModalCard*()> topSheet_;
    int handled_ = 0;
};

}  // namespace vantrel
