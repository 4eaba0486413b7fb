/*
 * Sends synthesized mouse and key events to real widgets and checks what their callbacks report
 * and what state they are left in. Most tests build a Window, add widgets to it, register
 * callbacks that write to local counters or vectors, call show(), send input and then compare the
 * recorded values. Showing comes before input because focus and laid-out geometry depend on an
 * active, visible window. The colour panel bridge and the animation switch are shared beyond a
 * single test, so the tests that use them set the state they need themselves.
 */
#include "Design/AnimatedValue.h"
#include "Design/ColorPanelBridge.h"
#include "Design/Textures.h"
#include "Design/VBtn.h"
#include "Design/VChip.h"
#include "Design/VColorDot.h"
#include "Design/VOption.h"
#include "Design/VSegmented.h"
#include "Design/VSlider.h"
#include "Design/VTextField.h"

#include "QtPrint.h"

#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

// A shown, active window holding the widgets under test.
struct Window {
    QWidget w;
    // Built after w because members initialise in declaration order, and owned by w as its parent.
    // Widgets passed to add() become children of w too, so they are deleted with the Window and no
    // test deletes them.
    QVBoxLayout* layout = new QVBoxLayout(&w);
    template <class T>
    T* add(T* widget) {
        layout->addWidget(widget);
        return widget;
    }
    void show() {
        w.resize(420, w.sizeHint().height());
        w.show();
        w.activateWindow();
        // Activation arrives asynchronously from the window system, and keyboard focus is only
        // delivered to an active window. Without the wait, the focus checks would race with it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};

// Takes a fractional position in the target's own coordinates. The event goes straight to the
// target and is handled before the call returns, so a position outside the widget still reaches it
// and results can be read at once. The buttons argument is the state after the event: LeftButton
// while pressing or dragging, NoButton on release.
void sendMouse(QWidget* target, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
    QMouseEvent e(type, pos, target->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

}  // namespace

TEST(Interaction, ButtonClickRunsItsActionOnceAndSpaceDoesNotRepeatIt) {
    Window win;
    int clicks = 0, chipClicks = 0, toggles = 0;
    auto* btn =
        win.add(new VBtn({.title = "Export", .systemImage = "arrow.down.to.line", .variant = VButtonVariant::accent},
                         [&] { ++clicks; }));
    auto* chip = win.add(new VChipButton("Auto", false, [&] { ++chipClicks; }));
    auto* toggle =
        win.add(new VToggleButton({.title = "Countdown", .systemImage = "timer"}, false, [&] { ++toggles; }));
    auto* field = win.add(new VTextField("Name", ""));
    win.show();
    // Focus rests in the text field, so the Space sent after the click goes there. A button that
    // took focus when clicked would receive that Space and raise clicks to 2.
    field->lineEdit()->setFocus();

    QTest::mouseClick(btn, Qt::LeftButton, {}, btn->rect().center());
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(btn->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(clicks, 1);

    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    // Sent to the window itself, so neither the chip nor the toggle may have left itself reachable
    // by Space after its click. Both counters must stay at 1.
    QTest::keyClick(&win.w, Qt::Key_Space);
    EXPECT_EQ(chipClicks, 1);
    EXPECT_EQ(toggles, 1);
    // The caller owns the on state: a click alone changes nothing.
    EXPECT_FALSE(toggle->isOn());

    // A disabled button ignores the click, so the count stays where the first click left it.
    btn->setEnabled(false);
    QTest::mouseClick(btn, Qt::LeftButton, {}, btn->rect().center());
    EXPECT_EQ(clicks, 1);
}

TEST(Interaction, SliderDragsAndArrowKeysSnapToSteps) {
    Window win;
    auto* slider = win.add(new VSlider(0.5, 0, 1, 0.1));
    std::vector<double> written;
    std::vector<bool> editing;
    slider->setOnChange([&](double v) { written.push_back(v); });
    slider->setOnEditingChanged([&](bool b) { editing.push_back(b); });
    win.show();

    const QRectF f = slider->frameRect();
    const double thumb = 18, travel = f.width() - thumb;
    // Gives the x of the thumb's centre for a fraction of the range. The centre runs from 9 points
    // inside the left edge to 9 points inside the right edge, because half of the 18-point thumb
    // stays within the frame at either end.
    auto xFor = [&](double fraction) { return f.left() + thumb / 2 + travel * fraction; };
    const double y = f.center().y();
    sendMouse(slider, QEvent::MouseButtonPress, {xFor(0.23), y}, Qt::LeftButton);
    EXPECT_TRUE(slider->dragging());
    sendMouse(slider, QEvent::MouseMove, {xFor(0.47), y}, Qt::LeftButton);
    sendMouse(slider, QEvent::MouseMove, {f.right() + 40, y}, Qt::LeftButton);  // past the end
    sendMouse(slider, QEvent::MouseButtonRelease, {f.right() + 40, y}, Qt::NoButton);
    // The press and the two moves write one value each and the release adds none. This is an
    // ASSERT because the next lines index the vector.
    ASSERT_EQ(written.size(), 3u);
    // With a step of 0.1, the press at 0.23 snaps to 0.2, the move to 0.47 snaps to 0.5, and the
    // move 40 points past the right edge clamps to 1.0.
    EXPECT_NEAR(written[0], 0.2, 1e-9);
    EXPECT_NEAR(written[1], 0.5, 1e-9);
    EXPECT_NEAR(written[2], 1.0, 1e-9);
    EXPECT_EQ(editing, (std::vector<bool>{true, false}));
    EXPECT_FALSE(slider->dragging());
    EXPECT_NEAR(slider->thumbOffset(), travel, 1e-9);

    // A click without movement: one edit bracket, one value.
    written.clear(), editing.clear();
    sendMouse(slider, QEvent::MouseButtonPress, {xFor(0.0), y}, Qt::LeftButton);
    sendMouse(slider, QEvent::MouseButtonRelease, {xFor(0.0), y}, Qt::NoButton);
    EXPECT_EQ(written, (std::vector<double>{0.0}));
    EXPECT_EQ(editing, (std::vector<bool>{true, false}));

    // Arrow keys move by one step, snapped to the grid and clamped.
    slider->setValue(0.33);
    // The callback record is cleared after setValue, so the three entries read below come from the
    // keys alone.
    slider->setFocus();
    written.clear();
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Left);
    // From 0.33, one step right gives 0.43, which snaps to 0.4. The next goes to 0.5, and the step
    // left returns to 0.4.
    EXPECT_NEAR(written.at(0), 0.4, 1e-9);
    EXPECT_NEAR(written.at(1), 0.5, 1e-9);
    EXPECT_NEAR(written.at(2), 0.4, 1e-9);
    slider->setValue(1.0);
    QTest::keyClick(slider, Qt::Key_Up);
    // The last value recorded before this was 0.4, so 1.0 at the back shows that a step above the
    // maximum is held at the maximum.
    EXPECT_NEAR(written.back(), 1.0, 1e-9);
}

TEST(Interaction, TextFieldReportsEditsFocusAndCommit) {
    Window win;
    win.add(new QLineEdit);  // takes the window's first focus
    auto* field = win.add(new VTextField("Title", ""));
    auto* other = win.add(new VTextField("Other", ""));
    std::vector<QString> edits;
    std::vector<bool> focus;
    int commits = 0;
    field->setOnTextChange([&](const QString& s) { edits.push_back(s); });
    field->setOnFocusChange([&](bool f) { focus.push_back(f); });
    field->setOnCommit([&] { ++commits; });
    win.show();
    EXPECT_TRUE(focus.empty());  // building the view unfocused calls nothing

    QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(focus, (std::vector<bool>{true}));
    EXPECT_TRUE(field->focused());
    QTest::keyClicks(field->lineEdit(), "Hi!");
    // keyClicks types one character at a time, so the callback gets the whole text after each key,
    // not the single character typed.
    EXPECT_EQ(edits, (std::vector<QString>{"H", "Hi", "Hi!"}));
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(commits, 1);
    EXPECT_TRUE(field->focused());  // Return does not move focus

    QTest::mouseClick(other->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(focus, (std::vector<bool>{true, false}));

    // Without callbacks the field behaves the same.
    QTest::mouseClick(other->lineEdit(), Qt::LeftButton);
    QTest::keyClicks(other->lineEdit(), "x");
    QTest::keyClick(other->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(other->text(), "x");
    // Setting the text from outside is not an edit.
    field->setText("Set by owner");
    // Still the three entries from typing "Hi!". An owner that calls setText from its own change
    // callback therefore does not trigger itself again.
    EXPECT_EQ(edits.size(), 3u);
}

TEST(Interaction, TextFieldKeepsFocusWhileAMenuOrAnotherWindowBorrowsTheKeyboard) {
    Window win;
    auto* field = win.add(new VTextField("Title", ""));
    auto* other = win.add(new QLineEdit);
    std::vector<bool> focus;
    field->setOnFocusChange([&](bool f) { focus.push_back(f); });
    win.show();
    QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
    // The later checks compare the whole history with this single entry, so a false followed by a
    // true during an interruption would show up even if the field ends up focused.
    ASSERT_EQ(focus, (std::vector<bool>{true}));

    // A context menu opens over the field and closes again.
    QMenu menu;
    menu.addAction("Paste");
    menu.popup(field->mapToGlobal(QPoint(10, 10)));
    // popup() returns at once instead of blocking, so the test waits until the menu really holds
    // the popup grab before it looks at the field.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == &menu; }));
    EXPECT_TRUE(field->focused());
    menu.close();
    // Lets events queued by the closing menu arrive before focus is checked.
    QApplication::processEvents();
    EXPECT_TRUE(field->focused());

    // Another window comes to the front, then this one again.
    QWidget elsewhere;
    elsewhere.resize(200, 100);
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    // Qt takes focus from the line edit when its window goes inactive, yet the field goes on
    // reporting itself as focused, because the window will give the focus back.
    EXPECT_TRUE(field->focused());
    win.w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&win.w));
    EXPECT_TRUE(field->focused());
    EXPECT_EQ(focus, (std::vector<bool>{true}));  // no flicker reported

    // Focus moved to another widget while the window was away: that is real.
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    // In an inactive window, setFocus only chooses which widget gets the keyboard on reactivation.
    // The loss therefore has to be noticed without an ordinary focus change in an active window.
    other->setFocus(Qt::OtherFocusReason);
    win.w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&win.w));
    EXPECT_FALSE(field->focused());
    EXPECT_EQ(focus, (std::vector<bool>{true, false}));

    // And a click elsewhere in the window, as before.
    QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(focus, (std::vector<bool>{true, false, true, false}));
}

TEST(Interaction, SecondColourWellTakesOverThePanel) {
    auto* first = new QWidget;
    auto* second = new QWidget;
    std::vector<QColor> toFirst, toSecond;
    ColorPanelBridge& bridge = ColorPanelBridge::shared();
    // The widget is the owner whose lifetime bounds the callback, and the callback receives the
    // picks made while that owner holds the panel.
    bridge.open(QColor(0x11, 0x22, 0x33), first, [&](const QColor& c) { toFirst.push_back(c); });
    EXPECT_TRUE(toFirst.empty());  // opening on a colour is not a pick
    EXPECT_FALSE(bridge.panel()->testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_FALSE(bridge.panel()->isModal());
    bridge.panel()->setCurrentColor(QColor(0xAA, 0, 0));
    ASSERT_EQ(toFirst.size(), 1u);

    bridge.open(QColor(0x44, 0x55, 0x66), second, [&](const QColor& c) { toSecond.push_back(c); });
    EXPECT_EQ(bridge.panel()->currentColor(), QColor(0x44, 0x55, 0x66));
    bridge.panel()->setCurrentColor(QColor(0, 0xBB, 0));
    // The second open replaces the receiver instead of adding one, so the green pick reaches only
    // the second vector.
    EXPECT_EQ(toFirst.size(), 1u);
    ASSERT_EQ(toSecond.size(), 1u);
    EXPECT_EQ(rgbFromColor(toSecond[0]), 0x00BB00u);

    // Closing the second well's widget disconnects it from the panel.
    delete second;
    // Destroying the owner must drop its callback as well. Otherwise the next colour change would
    // still run it and toSecond would grow to 2.
    EXPECT_FALSE(bridge.hasReceiver());
    bridge.panel()->setCurrentColor(QColor(0, 0, 0xCC));
    EXPECT_EQ(toSecond.size(), 1u);
    EXPECT_EQ(toFirst.size(), 1u);
    // The first well's widget dying later does not disturb anything.
    delete first;
    // Opening with no owner and an empty callback must also work. The panel is then hidden because
    // the bridge is shared and stays around after this test.
    bridge.open(Qt::white, nullptr, {});
    bridge.panel()->hide();
}

TEST(Interaction, SegmentsSamplesAndTexturesPassClicksRight) {
    Window win;
    QVariant chosen;
    auto* seg = win.add(new VSegmented({{1, "16:9"}, {2, "4:3"}, {3, "1:1"}}, QVariant(7)));
    seg->setOnSelect([&](const QVariant& v) { chosen = v; });
    int dotClicks = 0, under = 0;
    auto* dot = win.add(new VColorDot(Qt::red, false, [&] { ++dotClicks; }));
    auto* btn = win.add(new VBtn({.title = "Beneath"}, [&] { ++under; }));
    win.show();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(seg->isSelected(i));  // 7 matches no segment

    const auto rects = seg->segmentRects();
    QTest::mouseClick(seg, Qt::LeftButton, {}, rects[2].center().toPoint());
    // The callback gets the segment's value, not its position: the segment at index 2 carries the
    // value 3.
    EXPECT_EQ(chosen, QVariant(3));
    EXPECT_TRUE(seg->isSelected(2));
    EXPECT_FALSE(seg->isSelected(0));

    QTest::mouseClick(dot, Qt::LeftButton, {}, dot->rect().center());
    EXPECT_EQ(dotClicks, 1);

    // A hatch laid over the button lets the click through.
    auto* hatch = new HatchTexture(Qt::red, 3, 8, &win.w);
    hatch->setGeometry(btn->geometry());
    hatch->show();
    hatch->raise();
    // The click goes to whatever childAt finds under the button's centre. Clicking btn directly
    // would bypass the hatch and prove nothing about it.
    QTest::mouseClick(win.w.childAt(btn->geometry().center()), Qt::LeftButton, {}, btn->rect().center());
    EXPECT_EQ(win.w.childAt(btn->geometry().center()), btn);
    EXPECT_EQ(under, 1);
}

TEST(Interaction, SegmentsWithEqualValuesAreBothSelected) {
    VSegmented seg({{1, "One"}, {2, "Two"}, {1, "Also one"}}, QVariant(1));
    // Selection is decided by comparing values, so indexes 0 and 2, which both carry 1, count as
    // selected together.
    EXPECT_TRUE(seg.isSelected(0));
    EXPECT_FALSE(seg.isSelected(1));
    EXPECT_TRUE(seg.isSelected(2));
    EXPECT_EQ(seg.segmentRects().size(), 3u);
}

TEST(Interaction, EmptySegmentedNeverSelects) {
    Window win;
    bool called = false;
    auto* seg = win.add(new VSegmented({}, QVariant(1)));
    seg->setOnSelect([&](const QVariant&) { called = true; });
    win.show();
    // There is no segment rectangle to aim at, so the click uses a fixed point near the corner.
    // The stored selection of 1 stays although no segment matches it.
    QTest::mouseClick(seg, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(called);
    EXPECT_EQ(seg->selection(), QVariant(1));
    EXPECT_TRUE(seg->segmentRects().empty());
}

TEST(Interaction, AnimatedValuesRunToTheirTargetOrJumpWhenAnimationIsOff) {
    QWidget owner;
    AnimatedValue v(&owner, 0);
    Springs::setAnimationsEnabled(true);
    v.animateTo(1, Springs::lift());
    EXPECT_EQ(v.value(), 0);  // starts where it was
    double peak = 0;
    // Runs the event loop for up to two seconds while sampling the value. The exact comparison
    // with 1.0 requires the spring to finish precisely on its target, not merely near it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            peak = std::max(peak, v.value());
            return v.value() == 1.0;
        },
        2000));
    EXPECT_GE(peak, 1.0);
    Springs::setAnimationsEnabled(false);
    v.animateTo(0, Springs::pop());
    // No events run between animateTo and this check, so with animations off the value has to
    // change inside the call.
    EXPECT_EQ(v.value(), 0);
}
