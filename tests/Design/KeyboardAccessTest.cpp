// The painted controls from the keyboard and to a screen reader: each is a Tab
// stop that a click never focuses, Space and Return press, arrows move within a
// segmented control and a slider, the focus ring shows outside the control and
// keeps 3:1 against it and its surroundings in every look (pictures in
// build/test-artifacts/access/), and the accessible tree names each control
// and tells its state.
#include "Design/AccessibleControl.h"
#include "Design/KeyCap.h"
#include "Design/KeyboardFocus.h"
#include "Design/Theme.h"
#include "Design/VBtn.h"
#include "Design/VCard.h"
#include "Design/VChip.h"
#include "Design/VColorDot.h"
#include "Design/VOption.h"
#include "Design/VSegmented.h"
#include "Design/VSlider.h"
#include "Design/VTextField.h"
#include "Support/AccessibleTree.h"

#include "QtPrint.h"

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// The macro has to expand to a string literal, because it is joined with "/access" at compile
// time.
const QString kOut = QStringLiteral(VANTREL_TEST_ARTIFACTS "/access");

// One of each keyboard control, in a window whose content rests the focus.
struct Panel {
    // Members initialise in declaration order, and that order matters here: the column needs the
    // window, and each control below calls add(), which needs the column. The controls become
    // children of the window and are deleted with it. Several callbacks capture this, so they rely
    // on the Panel staying where it was built.
    QWidget window;
    QVBoxLayout* column = new QVBoxLayout(&window);
    int clicks = 0;
    bool on = false;
    // These start at the same values as the segmented control and the slider, and only the
    // callbacks write them. A changed value therefore shows that a callback ran.
    QVariant fps = 30;
    double amount = 0.5;
    int dotPicks = 0;

    VBtn* button = add(new VBtn({.title = "Export", .systemImage = "arrow.down.to.line"}, [this] { ++clicks; }));
    VToggleButton* toggle = add(new VToggleButton({.title = "Microphone", .systemImage = "mic.fill"}, false));
    VSegmented* segmented = add(new VSegmented({{30, "30 fps"}, {60, "60 fps"}}, 30));
    VSlider* slider = add(new VSlider(0.5, 0, 1, 0.1));
    VChipButton* chip = add(new VChipButton("Auto", false));
    VColorDot* dot = add(new VColorDot(QColor("#34D399"), false, [this] { ++dotPicks; }));
    VSwatchTile* tile = add(new VSwatchTile("Dawn", false, 40, VSwatchTile::brushFill(QColor("#FFC59A"))));
    VOption* option = add(new VOption(false, 6, {}, new QLabel("Display 1")));

    Panel() {
        column->setContentsMargins(16, 16, 16, 16);
        // The toggle does not change its own state when pressed. The action flips the panel's flag
        // and passes it back through setOn, so on and isOn() stay equal.
        toggle->setAction([this] { toggle->setOn(on = !on); });
        segmented->setOnSelect([this](const QVariant& v) { fps = v; });
        slider->setAccessibleName("Amount");
        slider->setOnChange([this](double v) { amount = v; });
        // Runs once the eight controls exist and before the window is shown. Tests may still add
        // further controls to the column afterwards.
        KeyboardFocus::setUpWindow(&window);
    }
    template <class T>
    T* add(T* w) {
        column->addWidget(w);
        return w;
    }
    // The order matches the column from top to bottom, which is also the Tab order the first test
    // expects before it moves the option.
    std::vector<QWidget*> stops() const { return {button, toggle, segmented, slider, chip, dot, tile, option}; }
    void show() {
        window.resize(420, window.sizeHint().height());
        window.show();
        window.activateWindow();
        // A failed ASSERT leaves only show(), not the calling test, although the test is still
        // marked as failed.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

// Sends the key to whichever widget has the focus, as a real keyboard would, so each call also
// depends on where the previous key left the focus. Without a focused widget it records a failure
// and sends nothing.
void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key(k), mods);
}

// Used only in failure messages, and accepts null for the case where nothing has the focus.
QString nameOf(const QWidget* w) { return w ? QString::fromLatin1(w->metaObject()->className()) : "nothing"; }

}  // namespace

TEST(KeyboardFocus, TabVisitsEachControlOnceInLayoutOrderAndAClickFocusesNone) {
    Panel panel;
    // Made in another order than they are laid out: Tab follows the layout.
    panel.column->insertWidget(0, panel.column->takeAt(panel.column->indexOf(panel.option))->widget());
    panel.show();
    std::vector<QWidget*> expected = panel.stops();
    // Moves the option from the end of the list to the front, to match its new place at the top:
    // option, button, toggle and so on to the tile. The copy goes in first, then the old last
    // entry is dropped.
    expected.insert(expected.begin(), expected.back());
    expected.pop_back();

    EXPECT_EQ(QApplication::focusWidget(), &panel.window) << "the window opens with no control focused";
    EXPECT_EQ(KeyboardFocus::ringView(), nullptr);
    for (QWidget* w : panel.stops()) EXPECT_EQ(w->focusPolicy(), Qt::TabFocus) << nameOf(w).toStdString();

    // The second round shows that Tab wraps from the tile straight back to the option, without an
    // extra stop on the window or elsewhere.
    for (int round = 0; round < 2; ++round)
        for (QWidget* w : expected) {
            key(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), w) << "Tab should reach " << nameOf(w).toStdString();
        }
    // Focus is on the last control after the two rounds, so going backwards starts at the one
    // before it, the dot, and ends at the option.
    for (auto it = expected.rbegin() + 1; it != expected.rend(); ++it) {
        key(Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), *it) << "Shift+Tab should reach " << nameOf(*it).toStdString();
    }

    // A click presses but moves no focus to a control.
    panel.window.setFocus();
    QTest::mouseClick(panel.button, Qt::LeftButton, {}, panel.button->frameRect().center().toPoint());
    QTest::mouseClick(panel.toggle, Qt::LeftButton, {}, panel.toggle->rect().center());
    EXPECT_EQ(panel.clicks, 1);
    EXPECT_TRUE(panel.on);
    EXPECT_EQ(QApplication::focusWidget(), &panel.window);
    EXPECT_EQ(KeyboardFocus::ringView(), nullptr);
}

TEST(FocusRing, AWindowThatFocusesItsFirstControlOnOpeningShowsNoRingUntilTheKeyboardMoves) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new VBtn({.title = "First"});
    auto* second = new VBtn({.title = "Second"});
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // KeyboardFocus::setUpWindow is deliberately not called on this window, so Qt's own choice of
    // the first focus applies.
    ASSERT_EQ(QApplication::focusWidget(), first) << "Qt focuses the first stop of a window as it opens";
    EXPECT_EQ(KeyboardFocus::ringView(), nullptr);
    key(Qt::Key_Tab);
    // The first Tab moves on from the control that already had the focus, so the ring first
    // appears on the second button.
    EXPECT_EQ(KeyboardFocus::ringedControl(), second);
}

TEST(KeyboardFocus, SpaceAndReturnPressArrowsChooseAndTheControlKeepsItsKeysFromWindowShortcuts) {
    Panel panel;
    int plays = 0;
    auto* play = new QAction("Play", &panel.window);
    // Each of these keys also means something to a focused control, so every press below could go
    // either to the control or to the action.
    play->setShortcuts({QKeySequence(Qt::Key_Space), QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_Return)});
    QObject::connect(play, &QAction::triggered, [&] { ++plays; });
    panel.window.addAction(play);
    panel.show();

    // At rest the window's shortcuts get the keys.
    key(Qt::Key_Space);
    EXPECT_EQ(plays, 1);

    panel.button->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    key(Qt::Key_Return);
    // The keypad's Enter has a different key code from Return and carries the keypad modifier, so
    // it needs its own check. With Space and Return it makes three clicks.
    key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(panel.clicks, 3);

    panel.toggle->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    EXPECT_TRUE(panel.toggle->isOn());
    key(Qt::Key_Return);
    EXPECT_FALSE(panel.toggle->isOn());

    panel.segmented->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Right);
    EXPECT_EQ(panel.fps, QVariant(60));
    EXPECT_EQ(panel.segmented->selection(), QVariant(60));
    // Stepping past the last segment does not wrap round to 30.
    key(Qt::Key_Right);  // already the last: stays
    EXPECT_EQ(panel.fps, QVariant(60));
    key(Qt::Key_Home);
    EXPECT_EQ(panel.fps, QVariant(30));

    panel.slider->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Right);
    EXPECT_NEAR(panel.amount, 0.6, 1e-9);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    // From 0.6, the two steps left pass through 0.5 to 0.4.
    EXPECT_NEAR(panel.amount, 0.4, 1e-9);
    key(Qt::Key_End);
    EXPECT_NEAR(panel.amount, 1.0, 1e-9);
    key(Qt::Key_Home);
    EXPECT_NEAR(panel.amount, 0.0, 1e-9);

    panel.dot->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    EXPECT_EQ(panel.dotPicks, 1);
    // The count is still the one from the resting window, although Space, Return and Right were
    // all pressed while controls had the focus.
    EXPECT_EQ(plays, 1) << "no key of a focused control reached the window's shortcut";

    // A disabled button does nothing on Return.
    panel.button->setFocus(Qt::TabFocusReason);
    panel.button->setEnabled(false);
    // Sent to the button directly instead of through key(), because Qt moves the focus away from a
    // widget that becomes disabled and key() would then reach another one.
    QTest::keyClick(panel.button, Qt::Key_Return);
    EXPECT_EQ(panel.clicks, 3);
}

TEST(KeyboardFocus, AFocusedControlScrollsIntoView) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    // The scroll area must not be a Tab stop of its own. Otherwise one Tab would land on it, and
    // the loop below, which expects one button per Tab, would be off by one.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    auto* v = new QVBoxLayout(column);
    std::vector<VBtn*> buttons;
    for (int i = 0; i < 12; ++i) buttons.push_back(new VBtn({.title = QString("Button %1").arg(i)}));
    for (VBtn* b : buttons) v->addWidget(b);
    scroll->setWidget(column);
    layout->addWidget(scroll);
    KeyboardFocus::setUpWindow(&window);
    // Twelve buttons in a window 160 points high would have less than 14 points each, so the later
    // ones start out of view and have to be scrolled to.
    window.resize(300, 160);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    for (VBtn* b : buttons) {
        key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), b);
        // The button's position relative to the viewport already includes the scroll offset. The
        // whole rectangle has to lie inside, so a button that is only partly visible fails.
        const QRect shown(b->mapTo(scroll->viewport(), QPoint(0, 0)), b->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << b->text().toStdString();
    }
}

// WCAG's relative luminance and contrast ratio of two colours.
double luminance(const QColor& c) {
    // Undoes the sRGB curve for a channel between 0 and 1, since luminance is a weighted sum of
    // linear light. A channel of 0.5, for example, becomes about 0.214. The three weights add up
    // to 1, so white has luminance 1.
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(const QColor& a, const QColor& b) {
    const double x = luminance(a), y = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
    // give 1 and black on white gives 1.05 / 0.05 = 21. The added 0.05 also keeps the divisor
    // above zero.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// Each kind of control focused in each look, the user's own accents included,
// read from the window's picture at the middle of the left edge of its
// outline: the ring (2 points out) keeps 3:1 against the surface around it
// (6 points out) and against the band that parts it from the control, and
// the ring or that band keeps 3:1 against the control's own colour (inside
// the edge). A button flush in a parent of its size still shows its ring.
TEST(FocusRing, KeepsThreeToOneAgainstEachKindOfControlAndItsSurroundingsInEveryLookAndIsNeverCutOff) {
    // Saving an image does not create its folder, so the folder has to exist before the first
    // picture.
    QDir().mkpath(kOut);
    struct Look {
        const char* name;
        Theme::Preset preset;
        bool studio;
        // Left empty, the preset keeps its own accent.
        std::optional<QColor> ownAccent;
    };
    const Look looks[] = {{"vezar", Theme::Preset::vezar, false, {}},
                          {"violet", Theme::Preset::violet, false, {}},
                          {"vezarDark", Theme::Preset::vezarDark, false, {}},
                          {"studio", Theme::Preset::vezar, true, {}},
                          {"vezar-yellow", Theme::Preset::vezar, false, QColor("#FFD60A")},
                          {"vezarDark-navy", Theme::Preset::vezarDark, false, QColor("#1E3A8A")}};
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        Theme::shared().apply(look.preset);
        // The accent goes on after the preset, and both before the Panel is built, so the controls
        // and the tokens read below come from the same look.
        if (look.ownAccent) Theme::shared().setAccent(*look.ownAccent, false);
        Panel panel;
        if (look.studio) setStudioChrome(&panel.window, true);
        // Tokens are looked up for this window rather than for the theme alone, so studio chrome
        // has to be set on the window first.
        const Tokens t = tokensFor(&panel.window);
        const KeyboardFocus::RingColors colors = KeyboardFocus::ringColors(t);
        // A button flush in a parent of its own size: the ring must still show.
        auto* tight = new QWidget;
        auto* tightLayout = new QHBoxLayout(tight);
        tightLayout->setContentsMargins(0, 0, 0, 0);
        auto* flush = new VBtn({.title = "Flush"});
        tightLayout->addWidget(flush);
        // With no margins and exactly the button's preferred size, the parent has no room around
        // the button, so a ring clipped to the parent would vanish.
        tight->setFixedSize(flush->sizeHint());
        panel.column->addWidget(tight, 0, Qt::AlignLeft);
        auto* row = new QHBoxLayout;
        panel.column->addLayout(row);
        auto* ink = new VBtn({.title = "Ink", .variant = VButtonVariant::ink});
        auto* accentButton = new VBtn({.title = "Accent", .variant = VButtonVariant::accent});
        auto* on = new VToggleButton({.title = "Camera", .systemImage = "video.fill"}, true);
        // The dots cover the hard cases for a ring of one colour: a control filled with the accent
        // itself, one nearly black and one white.
        auto* accentDot = new VColorDot(t.accent, true);
        auto* darkDot = new VColorDot(QColor("#111111"), false);
        auto* lightDot = new VColorDot(QColor("#FFFFFF"), false);
        for (QWidget* w : std::vector<QWidget*>{ink, accentButton, on, accentDot, darkDot, lightDot}) row->addWidget(w);
        auto* field = panel.add(new VTextField("Preset name", "Warm"));
        panel.option->setOn(true);
        QPalette pal = panel.window.palette();
        // Paints the window in the look's own paper colour, so the pixel sampled around a control
        // belongs to the look and not to the system palette.
        pal.setColor(QPalette::Window, t.paper);
        panel.window.setPalette(pal);
        panel.window.setAutoFillBackground(true);
        panel.show();

        const std::vector<std::pair<const char*, QWidget*>> kinds{{"push button", panel.button},
                                                                  {"ink button", ink},
                                                                  {"accent button", accentButton},
                                                                  {"toggle off", panel.toggle},
                                                                  {"toggle on, accent", on},
                                                                  {"option on, accent", panel.option},
                                                                  {"segmented", panel.segmented},
                                                                  {"slider", panel.slider},
                                                                  {"chip", panel.chip},
                                                                  {"swatch", panel.dot},
                                                                  {"swatch in the accent", accentDot},
                                                                  {"dark swatch", darkDot},
                                                                  {"white swatch", lightDot},
                                                                  {"swatch tile", panel.tile},
                                                                  {"text field", field->lineEdit()},
                                                                  {"flush button", flush}};
        for (const auto& [kind, w] : kinds) {
            SCOPED_TRACE(kind);
            // The ring follows keyboard focus, so the reason has to say Tab.
            w->setFocus(Qt::TabFocusReason);
            // Lets pending events run, so the ring is in place before the picture is taken.
            QApplication::processEvents();
            ASSERT_EQ(KeyboardFocus::ringedControl(), w);
            const QImage shot = panel.window.grab().toImage();
            // Builds file names without spaces or commas: "toggle on, accent" in the look "vezar"
            // becomes ring-vezar-toggle-on-accent.png.
            shot.save(kOut + QString("/ring-%1-%2.png").arg(look.name, QString(kind).replace(' ', '-').remove(',')));
            const QRectF edge = KeyboardFocus::outlineOf(w).boundingRect();
            const bool round = qobject_cast<VColorDot*>(w);
            const auto at = [&](QPointF p) {
                // The outline is in the control's coordinates and the picture is in device pixels.
                // The point is mapped to the window first and then scaled, so a window point (50,
                // 20) at a ratio of 2 reads pixel (100, 40).
                return shot.pixelColor(w->mapTo(&panel.window, p.toPoint()) * shot.devicePixelRatio());
            };
            // Halfway down the left edge, the samples keep clear of rounded corners.
            const double y = edge.center().y();
            const QColor ring = at({edge.left() - 2, y}), around = at({edge.left() - 6, y});
            // A colour dot is read at its centre, other controls 4 points inside their left edge.
            const QColor inside = round ? at(edge.center()) : at({edge.left() + 4, y});
            // Makes sure the sampled pixel really is the ring before its contrast is judged. The
            // three channel differences may add up to 40, so being off by 10, 15 and 10 passes
            // with 35.
            EXPECT_LE(std::abs(ring.red() - colors.ring.red()) + std::abs(ring.green() - colors.ring.green()) +
                          std::abs(ring.blue() - colors.ring.blue()),
                      40)
                << "ring pixel " << ring.name().toStdString() << ", ring colour " << colors.ring.name().toStdString();
            // The band's colour comes from the ring colours, while the ring and its surroundings
            // are read from the picture.
            const double againstSurroundings = contrast(ring, around), againstBand = contrast(ring, colors.gap);
            // Only the better of the two has to stand out from the control. If the ring reaches
            // 1.5 against it and the band 4, the result is 4 and passes.
            const double againstControl = std::max(contrast(ring, inside), contrast(colors.gap, inside));
            EXPECT_GE(againstSurroundings, 3.0)
                << "ring " << ring.name().toStdString() << " on " << around.name().toStdString();
            EXPECT_GE(againstBand, 3.0);
            EXPECT_GE(againstControl, 3.0)
                << "ring " << ring.name().toStdString() << " and band " << colors.gap.name().toStdString() << " beside "
                << inside.name().toStdString();
            std::printf("%-15s %-22s control %s %5.1f:1  surroundings %s %5.1f:1\n", look.name, kind,
                        inside.name().toLatin1().constData(), againstControl, around.name().toLatin1().constData(),
                        againstSurroundings);
        }
        panel.window.setFocus();
        QApplication::processEvents();
        EXPECT_EQ(KeyboardFocus::ringView(), nullptr) << "the ring goes with the focus";
    }
    // The theme is shared, so the last look with its own accent must not stay on for later tests.
    Theme::shared().apply(Theme::Preset::vezar);
}

TEST(AccessibleControls, EachHasItsRoleNameAndStateAndPressWorks) {
    Panel panel;
    auto* card = new VCard(QString("New recording"));
    auto* hint = new VHint("Applies next time.");
    auto* label = new VLabel("Recordings", 11);
    auto* count = new VChip(ChipStyle{"2"});
    // The chip shows only "2", which says little when read aloud, so it is given the counted
    // phrase "2 recordings" as its name.
    count->setAccessibleName(Accessible::countText(2, "recording", "recordings"));
    // With no title, the name has to come from the help text "Settings" and not from the icon's
    // name.
    auto* iconOnly = new VBtn({.systemImage = "gearshape", .help = "Settings"});
    auto* field = new VTextField("Preset name", "");
    for (QWidget* w : std::vector<QWidget*>{card, hint, label, count, iconOnly, field}) panel.column->addWidget(w);
    panel.show();

    struct Row {
        QWidget* widget;
        QAccessible::Role role;
        QString name;
        // Empty means the control must not be checkable at all, while false means it is checkable
        // and currently off.
        std::optional<bool> checked;
    };
    const Row rows[] = {
        {panel.button, QAccessible::Button, "Export", std::nullopt},
        {iconOnly, QAccessible::Button, "Settings", std::nullopt},
        {panel.toggle, QAccessible::CheckBox, "Microphone", false},
        {panel.option, QAccessible::RadioButton, "Display 1", false},
        {panel.chip, QAccessible::RadioButton, "Auto", false},
        {panel.dot, QAccessible::RadioButton, "#34D399", false},
        {panel.tile, QAccessible::RadioButton, "Dawn", false},
        {panel.slider, QAccessible::Slider, "Amount", std::nullopt},
        {card, QAccessible::Grouping, "New recording", std::nullopt},
        {hint, QAccessible::StaticText, "Applies next time.", std::nullopt},
        {label, QAccessible::StaticText, "Recordings", std::nullopt},
        {count, QAccessible::StaticText, "2 recordings", std::nullopt},
        {field->lineEdit(), QAccessible::EditableText, "Preset name", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(nameOf(row.widget).toStdString());
        const AccessibleNode n = describe(QAccessible::queryAccessibleInterface(row.widget));
        EXPECT_EQ(n.role, row.role);
        EXPECT_EQ(n.name, row.name);
        // An accessible state holds its flags as bit fields, so they are converted to bool before
        // they are compared.
        EXPECT_EQ(bool(n.state.checkable), row.checked.has_value());
        if (row.checked) EXPECT_EQ(bool(n.state.checked), *row.checked);
        // Text and groupings are only read out, so they alone are excused from being focusable.
        EXPECT_TRUE(n.state.focusable || n.role == QAccessible::StaticText || n.role == QAccessible::Grouping);
    }

    // Press does what a click does; the state follows.
    describe(QAccessible::queryAccessibleInterface(panel.toggle)).press();
    // The state is queried again after the press. It changes because pressing runs the panel's
    // action, which calls setOn.
    EXPECT_TRUE(describe(QAccessible::queryAccessibleInterface(panel.toggle)).state.checked);
    describe(QAccessible::queryAccessibleInterface(panel.button)).press();
    EXPECT_EQ(panel.clicks, 1);

    // The segmented control: one radio button per segment, the chosen one checked.
    QAccessibleInterface* seg = QAccessible::queryAccessibleInterface(panel.segmented);
    // The segments are not widgets of their own, so they are reached as children of the control's
    // interface. The count is asserted because child(1) is used next.
    ASSERT_EQ(seg->childCount(), 2);
    const AccessibleNode sixty = describe(seg->child(1));
    EXPECT_EQ(sixty.role, QAccessible::RadioButton);
    EXPECT_EQ(sixty.name, "60 fps");
    EXPECT_FALSE(sixty.state.checked);
    // A screen reader walks the tree in both directions, so child, indexOfChild and parent have to
    // agree with each other.
    EXPECT_EQ(seg->indexOfChild(seg->child(1)), 1);
    EXPECT_EQ(seg->child(1)->parent(), seg);
    sixty.press();
    EXPECT_EQ(panel.fps, QVariant(60));
    // Read again through the interface, since sixty was described before the press.
    EXPECT_TRUE(seg->child(1)->state().checked);
    EXPECT_FALSE(seg->child(0)->state().checked);

    // The slider's value, set as a screen reader sets it: snapped to the step.
    QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(panel.slider)->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 1.0);
    value->setCurrentValue(0.73);
    // Setting 0.73 goes through the slider's change callback, which is what writes the panel's
    // amount, and it arrives as 0.7 on the 0.1 grid.
    EXPECT_NEAR(panel.amount, 0.7, 1e-9);

    // The option's label is said by the tile, not again on its own; the divider is decoration.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(panel.option)->childCount(), 0);
    auto* divider = new VVDivider(20);
    panel.column->addWidget(divider);
    for (const AccessibleNode& n : accessibleTree(&panel.window)) EXPECT_NE(n.widget, divider);

    // A window is a frame named by its title.
    panel.window.setWindowTitle("Gallery");
    const AccessibleNode top = describe(QAccessible::queryAccessibleInterface(&panel.window));
    EXPECT_EQ(top.role, QAccessible::Window);
    EXPECT_EQ(top.name, "Gallery");

    // Every control of the panel is named in words.
    for (const AccessibleNode& n : interactiveNodes(&panel.window)) {
        EXPECT_TRUE(allowedInteractiveRole(n.role)) << n.name.toStdString();
        EXPECT_FALSE(n.name.isEmpty()) << int(n.role);
        // Catches a control that falls back to its icon's name, such as "mic.fill", where a spoken
        // name belongs.
        EXPECT_FALSE(looksLikeSymbolName(n.name)) << n.name.toStdString();
    }
}
