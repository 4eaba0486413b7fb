/*
 * Turns key presses in the editor window into calls on the EditorStore. The dispatcher filters the
 * application's events, steps aside for text entry and for focused controls that claim the key,
 * and has fromEvent translate the rest into a KeyPress. handle then picks one of three handlers:
 * named keys, Ctrl combinations or plain characters. A result of true means the key is used up,
 * even if nothing happened; false lets it travel on to the widget. The table of shortcuts holds
 * text only and is separate from the handlers.
 */
#include "Editor/EditorShortcuts.h"

#include "Design/KeyboardFocus.h"
#include "Editor/EditorStore.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <set>

namespace vantrel {

namespace EditorShortcuts {

// Built on first use and kept for the life of the program. handle does not read it, so a changed
// shortcut has to be changed in both places.
const std::vector<EditorShortcut>& all() {
    static const std::vector<EditorShortcut> rows{
        {"Playback", "Space / K", "Play / Pause"},
        {"Playback", "J / L", "Back / forward 1 second"},
        {"Playback", "\u2190 / \u2192", "Seek 1 second"},
        {"Playback", "Shift \u2190 / \u2192", "Seek 5 seconds"},
        {"Playback", ", / .  or  Alt \u2190 / \u2192", "Step one frame"},
        {"Playback", "\u2191 / \u2193", "Previous / next split"},
        {"Playback", "Home / End", "Go to start / end"},
        {"Clips", "S / Ctrl+B", "Split at playhead"},
        {"Clips", "X", "Cut / restore clip at playhead"},
        {"Clips", "Delete", "Delete selection"},
        {"Clips", "Q / W", "Trim start / end to playhead"},
        {"Clips", "1 / 2 / 3", "Clip speed 1\u00D7 / 2\u00D7 / 3\u00D7"},
        {"Clips", "[ / ]", "Select previous / next clip"},
        {"Add", "Z", "Add a zoom (click the preview)"},
        {"Add", "Shift+Z", "Auto zoom on / off"},
        {"Add", "C", "Caption at playhead"},
        {"Add", "R", "Crop (Return applies)"},
        {"Timeline", "= / -", "Zoom timeline in / out"},
        {"Timeline", "\\", "Fit timeline"},
        {"Timeline", "Ctrl + Scroll", "Zoom timeline"},
        {"Editor", "Ctrl+1 \u2013 Ctrl+9", "Open tool panel"},
        {"Editor", "Ctrl+Z / Shift+Ctrl+Z", "Undo / Redo"},
        {"Editor", "Ctrl+E", "Export"},
        {"Editor", "Esc", "Cancel / Deselect"},
        {"Editor", "?", "Show shortcuts"},
    };
    return rows;
}

// Searching the output keeps the groups in the order of their first row, where a set would sort
// them by name.
std::vector<std::string> groups() {
    std::vector<std::string> out;
    for (const auto& row : all())
        if (std::find(out.begin(), out.end(), row.group) == out.end()) out.push_back(row.group);
    return out;
}

KeyPress fromEvent(const QKeyEvent& event) {
    using Key = KeyPress::Key;
    KeyPress p;
    const auto mods = event.modifiers();
    p.shift = mods & Qt::ShiftModifier;
    // On macOS, Qt reports the Command key as ControlModifier and the Control key as MetaModifier,
    // which is why these two look swapped.
    p.command = mods & Qt::ControlModifier;
    p.option = mods & Qt::AltModifier;
    p.control = mods & Qt::MetaModifier;
    p.repeat = event.isAutoRepeat();
    switch (event.key()) {
        case Qt::Key_Space: p.key = Key::space; break;
        case Qt::Key_Backspace: p.key = Key::deleteBackward; break;
        case Qt::Key_Delete: p.key = Key::deleteForward; break;
        case Qt::Key_Escape: p.key = Key::escape; break;
        case Qt::Key_Return:
        case Qt::Key_Enter: p.key = Key::enter; break;
        case Qt::Key_Left: p.key = Key::left; break;
        case Qt::Key_Right: p.key = Key::right; break;
        case Qt::Key_Up: p.key = Key::up; break;
        case Qt::Key_Down: p.key = Key::down; break;
        case Qt::Key_Home: p.key = Key::home; break;
        case Qt::Key_End: p.key = Key::end; break;
        default: break;
    }
    p.characters = event.text();
    // With Ctrl held the text is a control character (or nothing); the key
    // itself says which letter or digit was pressed.
    const bool controlText = p.characters.isEmpty() || p.characters.at(0).unicode() < 0x20;
    // Ctrl+B arrives as the control character 0x02 and becomes "b" again here. Named keys are left
    // out, because their key already says enough.
    if (p.key == Key::character && controlText) {
        const int k = event.key();
        if (k >= Qt::Key_A && k <= Qt::Key_Z) {
            // The letter codes are contiguous in Qt, so the distance from Key_A gives the letter.
            const QChar letter(char16_t('a' + (k - Qt::Key_A)));
            p.characters = p.shift ? letter.toUpper() : letter;
        } else if (k >= Qt::Key_0 && k <= Qt::Key_9) {
            p.characters = QChar(char16_t('0' + (k - Qt::Key_0)));
        } else {
            // Any other control text is dropped, so that it matches no shortcut.
            p.characters.clear();
        }
    }
    return p;
}

namespace {

using Key = KeyPress::Key;

// Tells which keys may act again while held down. The characters already include Shift, so both
// forms of a letter are listed.
bool repeats(const KeyPress& p) {
    if (p.key == Key::left || p.key == Key::right || p.key == Key::up || p.key == Key::down) return true;
    static const std::set<QString> keys{"j", "l", "J", "L", ",", ".", "=", "-", "+", "_"};
    return keys.count(p.characters) > 0;
}

void togglePlay(EditorStore& store) {
    if (store.isPlaying()) store.pause();
    else store.play();
}

// The split points of the timeline: both ends of every clip, cut ones too.
std::vector<double> boundaries(const EditorStore& store) {
    std::vector<double> out;
    for (const auto& c : store.segments()) {
        out.push_back(c.start);
        out.push_back(c.end);
    }
    // std::unique removes only neighbours that are equal, so sorting has to come first. Clips 0…4
    // and 4…9 give 0, 4, 9.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool namedKey(const KeyPress& p, EditorStore& store) {
    const double t = store.currentTime();
    switch (p.key) {
        case Key::space: togglePlay(store); return true;
        case Key::deleteBackward:
        case Key::deleteForward: store.deleteSelection(); return true;
        case Key::escape: store.escape(); return true;
        case Key::enter:
            // Outside cropping, Return is not used, so the focused widget can still get it.
            if (!store.cropping()) return false;
            store.applyCrop();
            return true;
        case Key::left:
        case Key::right: {
            // Alt wins over Shift: one sixtieth of a second, then 5 seconds, then 1.
            const double step = p.option ? 1.0 / 60 : p.shift ? 5.0 : 1.0;
            store.seek(t + (p.key == Key::left ? -step : step));
            return true;
        }
        case Key::up: {
            const auto b = boundaries(store);
            // A playhead within 0.01 of a split counts as being on it, so Up does not stick there.
            // With splits 0, 4, 9 and the playhead at 4.005, the search from 3.995 finds 4 and the
            // one before it is 0; from 4.5 it finds 9 and goes to 4. Before the first split the
            // key is used up without a seek.
            auto it = std::lower_bound(b.begin(), b.end(), t - 0.01);
            if (it != b.begin()) store.seek(*std::prev(it));
            return true;
        }
        case Key::down: {
            const auto b = boundaries(store);
            // The mirror of Up: at 3.995 the search starts from 4.005 and goes to 9, not to the
            // split at 4 that is practically reached.
            auto it = std::upper_bound(b.begin(), b.end(), t + 0.01);
            if (it != b.end()) store.seek(*it);
            return true;
        }
        // The start is the trimmed start, which need not be 0.
        case Key::home: store.seek(store.settings().trimStart); return true;
        case Key::end: store.seek(store.editEnd()); return true;
        case Key::character: break;
    }
    return false;
}

// Handles the Ctrl combinations for splitting and for the tool panels. Others, such as Ctrl+Z and
// Ctrl+E, return false and travel on.
bool commandKey(const QString& chars, EditorStore& store) {
    if (chars.toLower() == "b") {
        store.splitAtPlayhead();
        return true;
    }
    bool isNumber = false;
    const int n = chars.toInt(&isNumber);
    if (!isNumber || n < 1 || n > 9) return false;
    const auto tools = store.availableTools();
    // Digits count the tools from 1. With five tools, Ctrl+8 is still used up but changes nothing.
    if (n <= int(tools.size())) store.setTool(tools[size_t(n - 1)]);
    return true;
}

// Letters work in either case except z, where the capital switches auto zoom and the small letter
// adds a zoom. Timeline zoom moves by a factor of 1.5 and stays within 1…20: from 15, zooming in
// gives 22.5, cut to 20.
bool characterKey(const QString& c, EditorStore& store) {
    const double t = store.currentTime();
    if (c == "k" || c == "K") togglePlay(store);
    else if (c == "j" || c == "J") store.seek(t - 1);
    else if (c == "l" || c == "L") store.seek(t + 1);
    else if (c == "," || c == "<") store.seek(t - 1.0 / 60);
    else if (c == "." || c == ">") store.seek(t + 1.0 / 60);
    else if (c == "s" || c == "S") store.splitAtPlayhead();
    else if (c == "x" || c == "X") store.toggleCutAtPlayhead();
    else if (c == "q" || c == "Q") store.trimStartToPlayhead();
    else if (c == "w" || c == "W") store.trimEndToPlayhead();
    else if (c == "1") store.setClipSpeedAtPlayhead(std::nullopt);
    else if (c == "2") store.setClipSpeedAtPlayhead(2);
    else if (c == "3") store.setClipSpeedAtPlayhead(3);
    else if (c == "[" || c == "{") store.selectAdjacentClip(false);
    else if (c == "]" || c == "}") store.selectAdjacentClip(true);
    else if (c == "z") store.toggleAddingZoom();
    else if (c == "Z") store.toggleAutoZoom();
    else if (c == "c" || c == "C") {
        store.addCaptionAtPlayhead();
        store.setTool(EditorTool::captions);
    } else if (c == "r" || c == "R") {
        // The same key leaves a crop in progress without applying it; only Return applies.
        if (store.cropping()) store.setCropping(false);
        else store.startCrop();
    } else if (c == "=" || c == "+") store.setTimelineZoom(std::min(store.timelineZoom() * 1.5, 20.0));
    else if (c == "-" || c == "_") store.setTimelineZoom(std::max(store.timelineZoom() / 1.5, 1.0));
    else if (c == "\\" || c == "|") store.setTimelineZoom(1);
    else return false;
    return true;
}

}  // namespace

// The order of the tests matters. Named keys are settled before the Ctrl test, so Ctrl+Left seeks
// just like Left.
bool handle(const KeyPress& p, EditorStore& store) {
    if (p.control) return false;
    // Holding a key repeats seeking, frame steps and timeline zoom, never a
    // toggle or an edit.
    if (p.repeat && !repeats(p)) return true;
    if (p.key != Key::character) return namedKey(p, store);
    if (p.command) return commandKey(p.characters, store);
    // Comes before the Alt test, so that a question mark typed with Alt held still works.
    if (p.characters == "?") {
        store.setShowShortcuts(!store.showShortcuts());
        return true;
    }
    if (p.option) return false;
    return characterKey(p.characters, store);
}

}  // namespace EditorShortcuts

// The window is the parent and so deletes the dispatcher with itself. The filter sits on the
// application so that keys are seen before any widget in the window handles them.
EditorShortcutDispatcher::EditorShortcutDispatcher(QWidget* window, EditorStore& store)
    : QObject(window), window_(window), store_(&store) {
    qApp->installEventFilter(this);
}

EditorShortcutDispatcher::~EditorShortcutDispatcher() { qApp->removeEventFilter(this); }

// Covers subclasses too, since qobject_cast accepts them. Spin boxes count because they are typed
// into; a combo box counts only while it is editable.
bool EditorShortcutDispatcher::isTextField(const QWidget* w) {
    if (!w) return false;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    auto* combo = qobject_cast<const QComboBox*>(w);
    return combo && combo->isEditable();
}

bool EditorShortcutDispatcher::eventFilter(QObject* watched, QEvent* event) {
    // This runs for every event the filter is shown, so the cheap type test comes first.
    if (event->type() != QEvent::KeyPress || !window_ || !store_) return false;
    auto* target = qobject_cast<QWidget*>(watched);
    // Keys sent to objects that are not widgets are passed over, as are those for dialogs and
    // menus, which are windows of their own.
    if (!target || target->window() != window_) return false;
    // The receiver is tested as well as the focus widget, because the two can differ.
    if (isTextField(window_->focusWidget()) || isTextField(target)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A control reached with Tab keeps the keys it acts on (Space on a button).
    if (KeyboardFocus::claimsKey(window_->focusWidget(), *key)) return false;
    // An unused key returns false here and is delivered as usual.
    if (!EditorShortcuts::handle(EditorShortcuts::fromEvent(*key), *store_)) return false;
    key->accept();
    return true;
}

}  // namespace vantrel
