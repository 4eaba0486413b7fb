#pragma once
// The editor's keys: the rows of the shortcuts sheet and the handler that
// turns one key press into a playback or edit action of the store. The
// editor's layouts feed it through EditorKeyboard (Editor/Views); keys never
// act while a text field has the focus: typing a title is not editing the video.
//
// Modifiers as the handler names them: "command" is Ctrl, "option" is Alt and
// "control" is the Super (Meta) key, which the editor leaves to the system.
#include <QtCore/QString>

#include <functional>
#include <string>
#include <vector>

class QKeyEvent;
class QWidget;

namespace vantrel {

class EditorStore;

// One row of the shortcuts sheet.
struct EditorShortcut {
    std::string group;
    std::string keys;
    std::string label;
    std::string id() const { return group + keys; }
    bool operator==(const EditorShortcut&) const = default;
};

namespace EditorShortcuts {

// The 25 rows, in the sheet's order. Display data only: the handler does not read it.
const std::vector<EditorShortcut>& all();
// The distinct groups in order of first appearance.
std::vector<std::string> groups();

// A key press as the handler sees it.
struct KeyPress {
    enum class Key { character, space, deleteBackward, deleteForward, escape, enter, left, right, up, down, home, end };
    Key key = Key::character;
    QString characters;  // what the press types, Shift applied ("Z" for Shift-z)
    bool shift = false, command = false, option = false, control = false;
    bool repeat = false;
};

// The press of a Qt key event (characters taken from the key itself when Ctrl
// turned the text into a control character).
KeyPress fromEvent(const QKeyEvent& event);

// What the press does to the store, without doing it yet; empty when the
// press is not the editor's (it then goes on to the menus).
std::function<void()> action(const KeyPress& press, EditorStore& store);
// Performs the press on the store; false when it is not the editor's.
bool handle(const KeyPress& press, EditorStore& store);

// True when the widget takes typed text (line and text edits, spin boxes,
// editable combo boxes): the editor's keys stay out of its way.
bool isTextField(const QWidget* widget);

}  // namespace EditorShortcuts

}  // namespace vantrel
