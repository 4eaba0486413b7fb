#pragma once
// Keyboard focus for the controls that paint themselves.
//
// attach() makes a control a keyboard stop: Tab and Shift+Tab reach it, a click
// never does (so a click leaves the focus where it was, and a window's own keys
// such as the editor's Space keep working; a text field keeps its click and all
// its keys), Space, Return and Enter press a button, and while it has the focus
// a ring shows around it: 2 points of the look's ink, 1 point outside the
// control's outline, the point between filled with the look's paper. Ink and
// paper are the look's opposites (15:1 and more apart), so whatever colour the
// control has (an accent-filled toggle, a swatch of any colour, a user's own
// accent), the ring or the band that parts it from the control keeps 3:1 and
// more against it, and the ring keeps as much against the surfaces around it.
// The ring is drawn by one overlay above the control, in the nearest parent
// with room for it, so neither the control's own rectangle nor a tight parent
// cuts it off. A focused control inside a scroll area is scrolled into view.
//
// setUpWindow() is for a window's content: it holds the focus while no control
// has it (the window opens without a ring on its first button; the first Tab
// goes there), and Tab follows the reading order of its layouts, whatever order
// the widgets were made in. The focus is never stranded there: when the focused
// control is deleted or hidden, the focus moves to its nearest surviving
// neighbour in reading order that is a push button or a row of a list, else
// back to the content, so the window's own keys keep working: never to a text
// field, a slider, an option of a group, a toggle or any control whose keys
// would change a value the user never meant to touch (a part that knows a
// safe place among its own controls hands the focus there itself, with
// passFocus, before the control goes). When the focus was not
// the keyboard's (a click put it there), it goes back to the content, and no
// ring appears for the pointer's user.
//
// A group of options (pressable controls of one kind, read as radio buttons,
// that one layout places side by side) is one Tab stop: its chosen option, else its
// first. The arrows move the focus and the choice together within the group,
// Home and End to its ends, as in the segmented controls. The rows of a list
// (pressable controls read as list items) are one Tab stop the same way, but
// the arrows move the focus only: Return acts on the row.
//
// holdFocus() is for a part of a window that keeps the keyboard while it is up
// (a sheet over the content): the focus moves onto a control of its own, Tab
// and Shift+Tab go round its own stops only, and when it hides (or gives the
// keyboard back with releaseFocus) the focus returns to where it was.
#include <QtCore/QtGlobal>
#include <QtGui/QColor>
#include <QtGui/QPainterPath>

#include <functional>
#include <vector>

class QKeyEvent;
class QPainter;
class QWidget;

namespace vantrel {
struct Tokens;
}

namespace vantrel::KeyboardFocus {

// The control's outline in its own coordinates; the ring runs around it.
using Shape = std::function<QPainterPath()>;

enum class Keys {
    press,   // Space, Return and Enter press the button
    arrows,  // the arrows, Home and End move within the control
    row,     // a row of a list: Space, Return and Enter press it; the arrows, Home and End move among the rows
    typing,  // a text field: every key is its own, and a click puts the focus there as well as Tab
};

// Makes `control` a keyboard stop with a ring around `shape` (empty: its
// rectangle with 6-point corners). The keys listed are the control's own while
// it has the focus: no window shortcut takes them.
void attach(QWidget* control, Shape shape = {}, Keys keys = Keys::press);

// Makes Delete and Backspace on `control` (attached), while it has the focus,
// run `remove`: the control stands for one item of a list (a clip, a zoom)
// and the keys take that item away, whether or not it is the one selected,
// once per press (a held key removes one item, not one after another). The
// window's own Delete leaves the control alone. Called again, it replaces the
// action; an empty one gives the keys back to the window.
void setRemoval(QWidget* control, std::function<void()> remove);

// Whether `focus` keeps `key` for itself (window shortcuts then leave it alone).
bool claimsKey(const QWidget* focus, const QKeyEvent& key);

// The ring's geometry and look: the gap around the control filled with
// `gap`, the ring outside it in `ring`.
constexpr double ringGap = 1, ringWidth = 2;
struct RingColors {
    QColor gap, ring;
};
RingColors ringColors(const Tokens& look);
// The area of the ring around `shape`, and of the gap inside it.
QPainterPath ringPath(const QPainterPath& shape);
QPainterPath gapPath(const QPainterPath& shape);
void paintRing(QPainter& p, const RingColors& colors, const QPainterPath& shape);
// The outline of `control` that its ring runs around, in its own coordinates.
QPainterPath outlineOf(const QWidget* control);

// The overlay that shows the ring now, if any; and the control it rings.
QWidget* ringView();
QWidget* ringedControl();

// The content of a window: the focus rests on it (it takes no Tab stop of its
// own) and Tab walks the controls in the order of its layouts.
void setUpWindow(QWidget* content);

// Moves the focus into `scope`, onto `first` when it can take the keyboard (or
// is the scope itself, where the focus then rests with no ring until Tab), else
// onto the scope's first stop, else onto the scope itself, remembering the
// focused widget. The ring shows there only while the window is used from the
// keyboard. While `scope` is shown, Tab and Shift+Tab cycle through its stops
// and a control of it that goes away leaves the focus inside it; when `scope`
// hides, the remembered widget gets the focus back (or the window's content).
// Called again for a scope it holds, it moves the focus onto `first` the same way.
void holdFocus(QWidget* scope, QWidget* first = nullptr);

// Hands the focus from `from`, a control about to go away, to `to` (a fellow
// that knows better than the rescue where the keyboard belongs, such as the
// neighbour of a deleted option whose arrows only choose), or, when `to` is
// null, to the part that holds the keyboard (a sheet) else the window's
// content, as the program moves it on its own: the ring shows there only while
// the window is used from the keyboard. A focus the pointer put on `from` goes
// to the content, as the rescue sends it.
void passFocus(const QWidget* from, QWidget* to);

// `scope` gives the keyboard back now, while it may still be seen (going away
// in a motion): the remembered widget gets the focus back (or the nearest stop
// outside `scope`, else the window's content) and Tab no longer stays inside it.
void releaseFocus(QWidget* scope);

// Space in `content` (set up with setUpWindow) is the window's own key wherever
// the focused control has no use for it: an option of a group and a row of a
// list leave it to the window (their own actions stay on Return and the
// arrows), as sliders and segmented controls do. Buttons, check boxes and
// toggles keep Space for pressing, text fields for typing, and a part that
// holds the focus (a sheet) keeps it for its own controls.
void leaveSpaceToWindow(QWidget* content);

// How the moves of the arrows through a group of options under `content` run:
// `run(stay, move)` runs `move` (the choice that follows the focus). `stay` is
// the same number for every move while the focus stays in one group and
// another once it leaves, so that a window can make the moves of one stay one
// step of its history.
using GroupMoves = std::function<void(quint64 stay, const std::function<void()>& move)>;
void setGroupMoves(QWidget* content, GroupMoves run);

// Runs `move`, a move of the arrows through the options of `control` (a
// control whose options are its own parts, such as a segmented control), the
// way the window's content runs such moves (see setGroupMoves).
void moveChoice(QWidget* control, const std::function<void()>& move);

// The keyboard stops under `root`, in reading order: the items of each layout in
// turn, then widgets placed by hand, top to bottom and left to right; of a group
// of options only its stop.
std::vector<QWidget*> readingOrder(QWidget* root);

}  // namespace vantrel::KeyboardFocus
