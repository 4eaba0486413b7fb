// Where the keyboard focus goes when what holds it goes away: a sheet takes
// the focus onto a control of its own, keeps Tab inside itself and gives the
// focus back to its opener when it hides or lets the keyboard go, and a
// focused control that is deleted or hidden hands the focus to its nearest
// push button in reading order (never a text field, a slider, an option of a
// group or a toggle), else to the window's content, never to nothing.
#include "Design/KeyboardFocus.h"
#include "Design/VBtn.h"
#include "Design/VColorDot.h"
#include "Design/VOption.h"
#include "Design/VSlider.h"
#include "Design/VTextField.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

// A window content with a row of buttons and a sheet over it holding two more.
struct Window {
    QWidget window;
    QWidget* content = new QWidget(&window);
    std::vector<VBtn*> row;
    QWidget* sheet = new QWidget(content);
    VBtn* ok = nullptr;
    VBtn* cancel = nullptr;
    int oks = 0;

    Window() {
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(content);
        auto* line = new QHBoxLayout(content);
        for (const char* title : {"One", "Two", "Three", "Four"}) {
            row.push_back(new VBtn({.title = title}));
            line->addWidget(row.back());
        }
        auto* column = new QVBoxLayout(sheet);
        ok = new VBtn({.title = "OK"}, [this] { ++oks; });
        cancel = new VBtn({.title = "Cancel"});
        column->addWidget(ok);
        column->addWidget(cancel);
        sheet->hide();
        KeyboardFocus::setUpWindow(content);
        window.resize(480, 200);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void openSheet() {
        sheet->setGeometry(content->rect());
        sheet->show();
        sheet->raise();
        KeyboardFocus::holdFocus(sheet);
    }
};

QWidget* focus() { return QApplication::focusWidget(); }

void key(int k, Qt::KeyboardModifiers mods = {}) {
    ASSERT_NE(focus(), nullptr) << "the focus was lost";
    QTest::keyClick(focus(), Qt::Key(k), mods);
}

// The control a screen reader finds focused inside `scope` (what it asks the
// dialog for), if any: its node reports the focused state.
QWidget* accessibleFocusIn(QWidget* scope) {
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(scope);
    QAccessibleInterface* child = node ? node->focusChild() : nullptr;
    if (!child || !child->state().focused) return nullptr;
    return qobject_cast<QWidget*>(child->object());
}

TEST(SheetFocus, TheSheetTakesTheFocusKeepsTabInsideAndGivesTheFocusBackToItsOpener) {
    Window w;
    // Opened with the pointer (the focus at rest): its first control has the
    // focus, without a ring, and a screen reader hears of it.
    w.openSheet();
    EXPECT_EQ(focus(), w.ok) << "the sheet's first control takes the focus";
    EXPECT_EQ(accessibleFocusIn(w.sheet), w.ok) << "a screen reader finds no focus inside the sheet";
    EXPECT_EQ(KeyboardFocus::ringView(), nullptr) << "a ring for the pointer's user";
    w.sheet->hide();
    EXPECT_EQ(focus(), w.content);

    // From the keyboard: the control named (its default) takes the focus, with its ring.
    w.row[1]->setFocus(Qt::TabFocusReason);
    w.openSheet();
    EXPECT_EQ(focus(), w.ok);
    KeyboardFocus::holdFocus(w.sheet, w.cancel);
    EXPECT_EQ(focus(), w.cancel) << "the default control takes the focus";
    EXPECT_EQ(KeyboardFocus::ringedControl(), w.cancel);
    EXPECT_EQ(accessibleFocusIn(w.sheet), w.cancel);
    const std::vector<QWidget*> forward{w.ok, w.cancel, w.ok};
    for (QWidget* expected : forward) {
        key(Qt::Key_Tab);
        EXPECT_EQ(focus(), expected);
    }
    key(Qt::Key_Backtab);
    EXPECT_EQ(focus(), w.cancel);
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focus(), w.ok);
    key(Qt::Key_Return);
    key(Qt::Key_Space);
    EXPECT_EQ(w.oks, 2) << "Return and Space press the sheet's own button";

    // Focus put outside while the sheet is up comes back in with the next Tab.
    w.row[3]->setFocus(Qt::OtherFocusReason);
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), w.ok);

    w.sheet->hide();
    EXPECT_EQ(focus(), w.row[1]) << "the focus goes back to the control that opened the sheet";
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), w.row[2]) << "Tab walks the window again";

    // Opened with the focus at rest, closed: the focus rests on the content.
    w.content->setFocus();
    w.openSheet();
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), w.cancel);
    w.sheet->hide();
    EXPECT_EQ(focus(), w.content);

    // A sheet that lets the keyboard go while it is still shown (going away
    // in a motion): the opener has the focus at once and Tab walks the window.
    w.row[1]->setFocus(Qt::TabFocusReason);
    w.openSheet();
    ASSERT_EQ(focus(), w.ok);
    KeyboardFocus::releaseFocus(w.sheet);
    EXPECT_EQ(focus(), w.row[1]);
    key(Qt::Key_Tab);
    EXPECT_EQ(focus(), w.row[2]);
    w.sheet->hide();
    EXPECT_EQ(focus(), w.row[2]);

    // An opener gone meanwhile: the content takes the focus.
    w.row[0]->setFocus(Qt::TabFocusReason);
    w.openSheet();
    delete w.row[0];
    w.sheet->hide();
    EXPECT_EQ(focus(), w.content);
}

TEST(StrandedFocus, ADeletedOrHiddenControlHandsTheFocusToItsNearestNeighbourElseToTheContent) {
    Window w;
    w.row[1]->setFocus(Qt::TabFocusReason);
    delete w.row[1];
    QCoreApplication::processEvents();
    EXPECT_EQ(focus(), w.row[2]) << "the next stop in reading order";

    w.row[3]->setFocus(Qt::TabFocusReason);
    w.row[3]->hide();
    EXPECT_EQ(focus(), w.row[2]) << "the last one hidden: the one before it";

    // A parent hidden with the focus inside: the neighbour outside it.
    w.openSheet();
    ASSERT_EQ(focus(), w.ok);
    w.ok->hide();
    EXPECT_EQ(focus(), w.cancel) << "inside a sheet the focus stays inside";

    w.sheet->hide();
    w.row[0]->hide();
    w.row[2]->hide();
    EXPECT_EQ(focus(), w.content) << "no stop left: the content holds the focus";

    // The focus never ends on nothing, so the window's own keys keep working.
    auto* last = new VBtn({.title = "Last"});
    w.content->layout()->addWidget(last);
    last->show();
    last->setFocus(Qt::TabFocusReason);
    delete last;
    QCoreApplication::processEvents();
    EXPECT_EQ(focus(), w.content);
}

// The controls around a focused button that goes away (deleted or hidden):
// the focus lands on the nearest push button, past text fields, sliders,
// swatches and toggles, whose next key would type, move a value, choose
// another swatch or flip the toggle; with no push button, on the content.
TEST(StrandedFocus, TheRescueLandsOnTheNearestPushButtonNeverOnAFieldASliderASwatchOrAToggle) {
    enum Kind { field, slider, swatch, toggle, button, gone };
    struct Case {
        const char* name;
        std::vector<Kind> row;
        int lands;  // the index in `row` that gets the focus; -1: the content
    };
    const std::vector<Case> cases{
        {"a field beside it, a button past the slider", {field, gone, slider, button}, 3},
        {"a slider beside it, a button before that", {button, slider, gone, field}, 0},
        {"fields on both sides, buttons beyond", {button, slider, field, gone, field, button}, 5},
        {"a field and a slider only", {field, gone, slider}, -1},
        {"a group of swatches beside it, a button past them", {field, gone, swatch, swatch, button}, 4},
        {"toggles on both sides, a button beyond a field", {button, field, toggle, gone, toggle}, 0},
        {"swatches and a toggle only", {swatch, swatch, gone, toggle}, -1},
    };
    for (const bool hidden : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (hidden ? ", hidden" : ", deleted"));
            QWidget window;
            auto* content = new QWidget(&window);
            auto* outer = new QVBoxLayout(&window);
            outer->addWidget(content);
            auto* line = new QHBoxLayout(content);
            std::vector<QWidget*> made;
            for (const Kind k : c.row) {
                if (k == field) made.push_back(new VTextField(QStringLiteral("End"), QStringLiteral("0:02.0")));
                else if (k == slider) made.push_back(new VSlider(0.5, 0, 1));
                else if (k == swatch) made.push_back(new VColorDot(Qt::darkCyan, made.size() % 2 == 0));
                else if (k == toggle) made.push_back(new VToggleButton({.title = "Shadow"}, true));
                else made.push_back(new VBtn({.title = k == gone ? "Trash" : "Button"}));
                line->addWidget(made.back());
            }
            KeyboardFocus::setUpWindow(content);
            window.resize(900, 120);
            window.show();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            QWidget* removed = made[size_t(std::find(c.row.begin(), c.row.end(), gone) - c.row.begin())];
            removed->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(focus(), removed);
            if (hidden) removed->hide();
            else delete removed;
            QCoreApplication::processEvents();
            QWidget* expected = c.lands < 0 ? content : made[size_t(c.lands)];
            EXPECT_EQ(focus(), expected) << (focus() ? focus()->metaObject()->className() : "nothing");
        }
}

// A part that knows a safe place among its own controls hands the focus there
// itself before the focused one goes (the rescue then has nothing to do): onto
// the fellow it names, with its ring while the keyboard is in use; with none
// named, or with the pointer in use, onto the content.
TEST(StrandedFocus, APartHandsTheFocusOnToTheFellowItNamesElseToTheContent) {
    Window w;
    w.row[1]->setFocus(Qt::TabFocusReason);
    KeyboardFocus::passFocus(w.row[1], w.row[3]);
    EXPECT_EQ(focus(), w.row[3]);
    EXPECT_EQ(KeyboardFocus::ringedControl(), w.row[3]);
    delete w.row[1];
    QCoreApplication::processEvents();
    EXPECT_EQ(focus(), w.row[3]) << "the rescue moved the focus again";

    KeyboardFocus::passFocus(w.row[3], nullptr);
    EXPECT_EQ(focus(), w.content);

    auto* field = new VTextField(QStringLiteral("Caption"), QStringLiteral("Hello"));
    w.content->layout()->addWidget(field);
    field->show();
    QTest::mouseClick(field->lineEdit(), Qt::LeftButton, {}, field->lineEdit()->rect().center());
    ASSERT_EQ(focus(), field->lineEdit());
    KeyboardFocus::passFocus(field->lineEdit(), w.row[0]);
    EXPECT_EQ(focus(), w.content) << "the pointer's user got the focus on a control";
    EXPECT_EQ(KeyboardFocus::ringView(), nullptr);
}

// A text field the pointer clicked goes away: the content takes the focus (a
// control would hold it unseen) and no ring appears for the pointer's user.
TEST(StrandedFocus, AClickedFieldThatGoesAwayLeavesTheFocusOnTheContentWithoutARing) {
    Window w;
    w.row[0]->setFocus(Qt::TabFocusReason);  // the keyboard was used before
    auto* field = new VTextField(QStringLiteral("Caption"), QStringLiteral("Hello"));
    w.content->layout()->addWidget(field);
    field->show();
    QTest::mouseClick(field->lineEdit(), Qt::LeftButton, {}, field->lineEdit()->rect().center());
    ASSERT_EQ(focus(), field->lineEdit());
    delete field;
    QCoreApplication::processEvents();
    EXPECT_EQ(focus(), w.content);
    EXPECT_EQ(KeyboardFocus::ringView(), nullptr) << "the pointer's user got a ring";
}

TEST(Gestures, ASliderDeletedHiddenOrLeftByItsReleaseEndsItsDragOnce) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    window.resize(300, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::vector<bool> told;
    auto make = [&] {
        auto* s = new VSlider(0.5, 0, 1);
        s->setOnEditingChanged([&told](bool editing) { told.push_back(editing); });
        column->addWidget(s);
        s->show();
        QCoreApplication::processEvents();
        QTest::mousePress(s, Qt::LeftButton, {}, QPoint(20, s->height() / 2));
        EXPECT_TRUE(s->dragging());
        return s;
    };
    const std::vector<bool> oneDrag{true, false};

    delete make();
    EXPECT_EQ(told, oneDrag) << "deleted mid-drag";
    told.clear();

    VSlider* hidden = make();
    hidden->hide();
    EXPECT_EQ(told, oneDrag) << "hidden mid-drag";
    EXPECT_FALSE(hidden->dragging());
    told.clear();

    // The release went elsewhere: the next move without the button ends the drag.
    VSlider* lost = make();
    const double at = lost->value();
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 5), lost->mapToGlobal(QPointF(60, 5)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(lost, &move);
    EXPECT_EQ(told, oneDrag) << "release lost";
    EXPECT_EQ(lost->value(), at) << "a move after the lost release drags nothing";
}

}  // namespace
