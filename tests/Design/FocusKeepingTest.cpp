// Where the keyboard focus goes when what holds it goes away: a sheet keeps
// Tab inside itself and gives the focus back to its opener when it hides, and
// a focused control that is deleted or hidden hands the focus to its nearest
// neighbour in reading order, else to the window's content, never to nothing.
#include "Design/KeyboardFocus.h"
#include "Design/VBtn.h"
#include "Design/VSlider.h"

#include <QtTest/QTest>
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

TEST(SheetFocus, TheSheetTakesTheFocusKeepsTabInsideAndGivesTheFocusBackToItsOpener) {
    Window w;
    w.row[1]->setFocus(Qt::TabFocusReason);
    w.openSheet();
    EXPECT_EQ(focus(), w.sheet) << "the sheet rests the focus on itself";
    EXPECT_EQ(KeyboardFocus::ringView(), nullptr);
    const std::vector<QWidget*> forward{w.ok, w.cancel, w.ok, w.cancel};
    for (QWidget* expected : forward) {
        key(Qt::Key_Tab);
        EXPECT_EQ(focus(), expected);
    }
    key(Qt::Key_Backtab);
    EXPECT_EQ(focus(), w.ok);
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focus(), w.cancel);
    key(Qt::Key_Tab);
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
    EXPECT_EQ(focus(), w.ok);
    w.sheet->hide();
    EXPECT_EQ(focus(), w.content);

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
    key(Qt::Key_Tab);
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
