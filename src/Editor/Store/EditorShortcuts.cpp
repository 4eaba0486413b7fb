/*
 * Translates key presses into store actions. A Qt event is first reduced to a KeyPress; action
 * then picks a closure by modifiers, named key or typed character, and handle runs it. An empty
 * closure means the press is not taken, while a closure that does nothing means it is taken and
 * ignored. The closures hold a pointer to the store and read its state when run, so they must not
 * outlive it. The table of rows for the shortcuts sheet is separate from this dispatch.
 */
#include "Editor/Store/EditorShortcuts.h"

#include "Editor/Store/EditorStore.h"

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

const std::vector<EditorShortcut>& all() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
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

std::vector<std::string> groups() {
    // The linear search keeps the order of first appearance, which a set would lose, and rows of
    // one group need not be adjacent.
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
        // The key stays Key::character, its default, and the press is then identified by its text.
        default: break;
    }
    p.characters = event.text();
    // With Ctrl held the text is a control character (or nothing); the key
    // itself says which letter or digit was pressed.
    const bool controlText = p.characters.isEmpty() || p.characters.at(0).unicode() < 0x20;
    // Rebuilds the text for letters and digits only. Ctrl+Shift+Z, for example, gives 'a' + 25 =
    // 'z', raised to "Z" because Shift is held. Other keys end with empty text, which matches no
    // shortcut.
    if (p.key == Key::character && controlText) {
        const int k = event.key();
        if (k >= Qt::Key_A && k <= Qt::Key_Z) {
            const QChar letter(char16_t('a' + (k - Qt::Key_A)));
            p.characters = p.shift ? letter.toUpper() : letter;
        } else if (k >= Qt::Key_0 && k <= Qt::Key_9) {
            p.characters = QChar(char16_t('0' + (k - Qt::Key_0)));
        } else {
            p.characters.clear();
        }
    }
    return p;
}

namespace {

using Key = KeyPress::Key;

// Characters are compared as typed, so both cases of J and L are listed, as are the shifted forms
// of = and -.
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
    std::sort(out.begin(), out.end());
    // Adjoining clips share a time, which would otherwise appear twice. unique drops only
    // neighbouring equal values, so the sort has to come first.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// What a key does, as an action to run; none for a key that is not the editor's.
using Action = std::function<void()>;

Action namedKey(const KeyPress& p, EditorStore& store) {
    EditorStore* s = &store;
    switch (p.key) {
        case Key::space: return [s] { togglePlay(*s); };
        case Key::deleteBackward:
        case Key::deleteForward: return [s] { s->deleteSelection(); };
        case Key::escape: return [s] { s->escape(); };
        case Key::enter:
            // Outside cropping Enter is not taken, so handle returns false for it.
            if (!store.cropping()) return {};
            return [s] { s->applyCrop(); };
        case Key::left:
        case Key::right: {
            // Alt is tested before Shift, so Alt+Shift+Left steps one frame back, -1/60 s, and not
            // 5 s.
            const double step = (p.option ? 1.0 / 60 : p.shift ? 5.0 : 1.0) * (p.key == Key::left ? -1 : 1);
            return [s, step] { s->seek(s->currentTime() + step); };
        }
        case Key::up:
            return [s] {
                const double t = s->currentTime();
                const auto b = boundaries(*s);
                // The 0.01 s margin keeps a playhead resting on a split from finding that same
                // split again. With splits 0, 4 and 9 and the playhead at 4, the search for 3.99
                // lands on 4 and the one before it, 0, is used; from 6 it lands on 9 and goes to
                // 4.
                auto it = std::lower_bound(b.begin(), b.end(), t - 0.01);
                if (it != b.begin()) s->seek(*std::prev(it));
            };
        case Key::down:
            return [s] {
                const double t = s->currentTime();
                const auto b = boundaries(*s);
                // Mirrors the margin above: from 4 the search for 4.01 finds 9. Past the last
                // split nothing is found and the playhead stays.
                auto it = std::upper_bound(b.begin(), b.end(), t + 0.01);
                if (it != b.end()) s->seek(*it);
            };
        case Key::home: return [s] { s->seek(s->settings().trimStart); };
        case Key::end: return [s] { s->seek(s->editEnd()); };
        case Key::character: break;
    }
    return {};
}

// Takes Ctrl+B and Ctrl+1 to Ctrl+9. Any other text, including an empty one, fails the number test
// and returns no action.
Action commandKey(const QString& chars, EditorStore& store) {
    EditorStore* s = &store;
    if (chars.toLower() == "b") return [s] { s->splitAtPlayhead(); };
    bool isNumber = false;
    const int n = chars.toInt(&isNumber);
    if (!isNumber || n < 1 || n > 9) return {};
    return [s, n] {
        // The digit counts through the tools available at that moment, so without a webcam video
        // the tools after it move up one place. A digit beyond the list is still taken but changes
        // nothing.
        const auto tools = s->availableTools();
        if (n <= int(tools.size())) s->setTool(tools[size_t(n - 1)]);
    };
}

// Letters are matched in both cases so that Shift or Caps Lock makes no difference, except for z
// and Z, which are two separate actions.
Action characterKey(const QString& c, EditorStore& store) {
    EditorStore* s = &store;
    const auto seekBy = [s](double by) { return [s, by] { s->seek(s->currentTime() + by); }; };
    if (c == "k" || c == "K") return [s] { togglePlay(*s); };
    if (c == "j" || c == "J") return seekBy(-1);
    if (c == "l" || c == "L") return seekBy(1);
    if (c == "," || c == "<") return seekBy(-1.0 / 60);
    if (c == "." || c == ">") return seekBy(1.0 / 60);
    if (c == "s" || c == "S") return [s] { s->splitAtPlayhead(); };
    if (c == "x" || c == "X") return [s] { s->toggleCutAtPlayhead(); };
    if (c == "q" || c == "Q") return [s] { s->trimStartToPlayhead(); };
    if (c == "w" || c == "W") return [s] { s->trimEndToPlayhead(); };
    if (c == "1") return [s] { s->setClipSpeedAtPlayhead(std::nullopt); };
    if (c == "2") return [s] { s->setClipSpeedAtPlayhead(2); };
    if (c == "3") return [s] { s->setClipSpeedAtPlayhead(3); };
    if (c == "[" || c == "{") return [s] { s->selectAdjacentClip(false); };
    if (c == "]" || c == "}") return [s] { s->selectAdjacentClip(true); };
    if (c == "z") return [s] { s->toggleAddingZoom(); };
    if (c == "Z") return [s] { s->toggleAutoZoom(); };
    if (c == "c" || c == "C")
        return [s] {
            s->addCaptionAtPlayhead();
            s->setTool(EditorTool::captions);
        };
    if (c == "r" || c == "R")
        return [s] {
            // Pressing R again leaves crop mode without calling applyCrop; Enter is the key that
            // applies.
            if (s->cropping()) s->setCropping(false);
            else s->startCrop();
        };
    // Zoom moves in factors of 1.5 and is held between 1 and 20: from 15 the next step would be
    // 22.5 and becomes 20, and zooming out from 1.2 would give 0.8 and becomes 1.
    if (c == "=" || c == "+") return [s] { s->setTimelineZoom(std::min(s->timelineZoom() * 1.5, 20.0)); };
    if (c == "-" || c == "_") return [s] { s->setTimelineZoom(std::max(s->timelineZoom() / 1.5, 1.0)); };
    if (c == "\\" || c == "|") return [s] { s->setTimelineZoom(1); };
    return {};
}

}  // namespace

// The order of the tests decides which modifiers count. Named keys are resolved before Ctrl is
// looked at, so Ctrl+Space still toggles playback. Ctrl is tested before Alt, so Ctrl+Alt with a
// character goes to commandKey.
std::function<void()> action(const KeyPress& p, EditorStore& store) {
    if (p.control) return {};
    // Holding a key repeats seeking, frame steps and timeline zoom, never a
    // toggle or an edit: other repeats are taken and do nothing.
    if (p.repeat && !repeats(p)) return [] {};
    if (p.key != Key::character) return namedKey(p, store);
    if (p.command) return commandKey(p.characters, store);
    // Tested ahead of the Alt check, so a "?" typed with Alt held still toggles the sheet, while
    // other characters with Alt are left alone.
    if (p.characters == "?") {
        EditorStore* s = &store;
        return [s] { s->setShowShortcuts(!s->showShortcuts()); };
    }
    if (p.option) return {};
    return characterKey(p.characters, store);
}

bool handle(const KeyPress& p, EditorStore& store) {
    const auto run = action(p, store);
    // Tests whether an action exists, not whether it changes anything: an ignored repeat also
    // returns true.
    if (!run) return false;
    run();
    return true;
}

bool isTextField(const QWidget* w) {
    if (!w) return false;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    // A combo box takes typing only when editable; a fixed list returns false, so the editor's
    // keys keep working while it has the focus.
    auto* combo = qobject_cast<const QComboBox*>(w);
    return combo && combo->isEditable();
}

}  // namespace EditorShortcuts

}  // namespace vantrel
