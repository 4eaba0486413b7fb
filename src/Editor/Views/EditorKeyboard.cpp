#include "Editor/Views/EditorKeyboard.h"

#include "Design/KeyboardFocus.h"
#include "Editor/Store/EditorShortcuts.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Views/ModalCard.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace vantrel {

EditorKeyboard::EditorKeyboard(QWidget* root, EditorStore& store, std::function<ModalCard*()> topSheet)
    : QObject(root), root_(root), store_(&store), topSheet_(std::move(topSheet)) {
    // The root holds the focus while no control has it; Tab walks the
    // controls in reading order. No frame is drawn around the root.
    KeyboardFocus::setUpWindow(root);
    root->installEventFilter(this);
    setUpGroupKeys();
}

void EditorKeyboard::setUpGroupKeys() {
    // Space plays on the rows, options and sliders that have no use for it.
    KeyboardFocus::leaveSpaceToWindow(root_);
    // The arrows walking a group of options change the edit once per stay of the focus.
    KeyboardFocus::setGroupMoves(root_, [store = store_](quint64 stay, const std::function<void()>& move) {
        if (store) store->joinSteps(stay, move);
        else move();
    });
}

bool EditorKeyboard::take(QKeyEvent& key, bool perform) {
    if (!root_ || !store_) return false;
    QWidget* focus = root_->window()->focusWidget();
    if (ModalCard* sheet = topSheet_ ? topSheet_() : nullptr; sheet && !sheet->leaving())
        return takeForSheet(*sheet, key, perform);
    // Typing is not editing the video; a control reached with Tab keeps its keys.
    if (EditorShortcuts::isTextField(focus)) return false;
    if (KeyboardFocus::claimsKey(focus, key)) return false;
    const auto run = EditorShortcuts::action(EditorShortcuts::fromEvent(key), *store_);
    if (!run) return false;
    if (perform) {
        ++handled_;
        run();
    }
    return true;
}

bool EditorKeyboard::takeForSheet(ModalCard& sheet, QKeyEvent& key, bool perform) {
    // The sheet keeps the focus on a control of its own, where its keys stop;
    // a key reaches the root beneath only when the focus was put outside it.
    if (sheet.closesWith(key)) {
        if (!perform) return sheet.handlesKey(Qt::Key_Escape);
        sheet.handleKey(Qt::Key_Escape);
        return true;
    }
    const int k = key.key();
    const bool sheetKey = k == Qt::Key_Escape || k == Qt::Key_Return || k == Qt::Key_Enter;
    if (sheetKey && !(key.modifiers() & ~Qt::KeypadModifier)) {
        if (!perform) return sheet.handlesKey(k);
        if (sheet.handleKey(k)) return true;
    }
    // The editor's own keys are claimed and dropped: nothing happens beneath
    // the sheet. Other keys (the application's commands) go on as ever.
    return bool(EditorShortcuts::action(EditorShortcuts::fromEvent(key), *store_));
}

bool EditorKeyboard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != root_) return false;
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // Claimed here, the press comes to the root as a key press instead of
        // firing a shortcut.
        if (take(*key, false)) key->accept();
        return false;
    }
    if (!take(*key, true)) return false;
    key->accept();
    return true;
}

}  // namespace vantrel
