// A group of options is one Tab stop, whatever control makes its options: Tab
// reaches its chosen option once, the arrows move the focus and the choice
// within it (clamped at the ends, Home and End to them), and Tab leaves it for
// the next control. A picture of a focused group shows its ring
// (build/test-artifacts/access/option-group.png).
#include "Design/AccessibleControl.h"
#include "Design/KeyboardFocus.h"
#include "Design/Theme.h"
#include "Design/VBtn.h"
#include "Design/VChip.h"
#include "Design/VColorDot.h"
#include "Design/VOption.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

using namespace vantrel;

namespace {

// Makes option `i` of a group of three, chosen or not, with the action that chooses it.
using Maker = std::function<QAbstractButton*(int i, bool chosen, std::function<void()> choose)>;

// Binds the way to build one kind of option to the way to repaint it. The test body sees only
// QAbstractButton, so a new control joins the test by adding one entry to cases().
struct GroupCase {
    const char* name;
    Maker make;
    std::function<void(QAbstractButton*, bool)> show;  // shows the option chosen or not
};

// A window of "Before", a row of three options (the second chosen), "After".
struct GroupWindow {
    QWidget window;
    VBtn* before = new VBtn({.title = "Before"});
    VBtn* after = new VBtn({.title = "After"});
    std::vector<QAbstractButton*> options;
    int chosen = 1;

    // Fills the window before KeyboardFocus::setUpWindow runs and before it is shown. Widgets are
    // made without a parent; the layouts hand them to window, which deletes them when the
    // GroupWindow goes at the end of a loop pass.
    explicit GroupWindow(const GroupCase& c) {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(before);
        auto* row = new QHBoxLayout;
        for (int i = 0; i < 3; ++i) {
            // Runs when option i is chosen: it records i, then repaints all three so exactly one
            // shows as chosen. It indexes options 0 to 2, so it must not fire until the loop has
            // made every option. It keeps its own copy of the case but a plain pointer to this
            // window.
            QAbstractButton* o = c.make(i, i == chosen, [this, c, i] {
                chosen = i;
                for (int j = 0; j < 3; ++j) c.show(options[size_t(j)], j == i);
            });
            options.push_back(o);
            row->addWidget(o);
        }
        column->addLayout(row);
        column->addWidget(after);
        KeyboardFocus::setUpWindow(&window);
        window.resize(360, window.sizeHint().height());
        window.show();
        window.activateWindow();
    }
};

// Sends the key to whichever widget holds the focus now, so each press starts where the last one
// left it. Something must hold the focus, which is why the test first waits for its window to be
// active.
void key(int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); }

// The static_cast in each show is valid only because make in the same entry builds that very
// class; change the two together.
const std::vector<GroupCase>& cases() {
    static const std::vector<GroupCase> all = {
        {"tiles",
         [](int i, bool on, std::function<void()> choose) {
             return new VOption(on, 6, std::move(choose), new QLabel(QStringLiteral("%1:9").arg(16 - i)));
         },
         [](QAbstractButton* b, bool on) { static_cast<VOption*>(b)->setOn(on); }},
        {"chips",
         [](int i, bool on, std::function<void()> choose) {
             return new VChipButton(QStringLiteral("%1×").arg(i + 1), on, std::move(choose));
         },
         [](QAbstractButton* b, bool on) { static_cast<VChipButton*>(b)->setSelected(on); }},
        {"colour dots",
         [](int i, bool on, std::function<void()> choose) {
             return new VColorDot(QColor::fromHsv(i * 100, 200, 220), on, std::move(choose));
         },
         [](QAbstractButton* b, bool on) { static_cast<VColorDot*>(b)->setSelected(on); }},
        {"swatch tiles",
         [](int i, bool on, std::function<void()> choose) {
             return new VSwatchTile(QStringLiteral("Swatch %1").arg(i), on, 40,
                                    VSwatchTile::brushFill(QColor::fromHsv(i * 100, 120, 240)), std::move(choose));
         },
         [](QAbstractButton* b, bool on) { static_cast<VSwatchTile*>(b)->setSelected(on); }},
    };
    return all;
}

}  // namespace

TEST(OptionGroup, IsOneTabStopAndTheArrowsMoveTheChoiceWithin) {
    for (const GroupCase& c : cases()) {
        SCOPED_TRACE(c.name);
        GroupWindow g(c);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&g.window));
        const auto& o = g.options;

        // The whole group counts as one stop in the reading order, and the chosen option stands
        // for it: o[0] and o[2] are missing from the list.
        EXPECT_EQ(KeyboardFocus::readingOrder(&g.window), (std::vector<QWidget*>{g.before, o[1], g.after}));
        key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), g.before);
        key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), o[1]) << "Tab reaches the chosen option";
        EXPECT_EQ(KeyboardFocus::ringedControl(), o[1]);

        key(Qt::Key_Right);
        EXPECT_EQ(QApplication::focusWidget(), o[2]);
        EXPECT_EQ(g.chosen, 2) << "the choice follows the arrows";
        EXPECT_EQ(KeyboardFocus::ringedControl(), o[2]);
        // A second Right on the last option must neither wrap round to o[0] nor leave the group.
        key(Qt::Key_Right);
        EXPECT_EQ(QApplication::focusWidget(), o[2]) << "the last option stays";
        key(Qt::Key_Home);
        EXPECT_EQ(g.chosen, 0);
        // Down and Up step like Right and Left although the options stand in a row: 0 to 1, then
        // back to 0.
        key(Qt::Key_Down);
        EXPECT_EQ(g.chosen, 1);
        key(Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), o[0]);
        EXPECT_EQ(g.chosen, 0);
        // Option 0 was built unchosen, so a checked state here shows that the choice made by keys
        // reached the control's accessible state too.
        auto* a = QAccessible::queryAccessibleInterface(o[0]);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::RadioButton);
        EXPECT_TRUE(a->state().checked);

        // One picture is enough, taken while o[0] holds the focus. The folder is made first
        // because saving an image does not create it.
        if (QByteArray(c.name) == "tiles") {
            QDir().mkpath(QStringLiteral(VANTREL_TEST_ARTIFACTS "/access"));
            g.window.grab().save(QStringLiteral(VANTREL_TEST_ARTIFACTS "/access/option-group.png"));
        }

        key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), g.after) << "Tab leaves the group";
        // The group's stop has moved with the choice: coming back lands on o[0], not on o[1] where
        // the group was first entered.
        key(Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), o[0]) << "Shift+Tab comes back to the chosen option";
        key(Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), g.before);
    }
}
