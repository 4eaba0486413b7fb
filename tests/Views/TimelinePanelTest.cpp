// The timeline panel's toolbar and its Ctrl+wheel zoom.
#include "Editor/Views/TimelinePanel.h"

#include "Design/VBtn.h"
#include "Design/VChip.h"
#include "Editor/Views/TimelineLanes.h"
#include "LaneTestSupport.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <gtest/gtest.h>

#include <cmath>

namespace vantrel::test {
namespace {

struct Panel : ::testing::Test {
    Fixture f;
    std::unique_ptr<EditorStore> store;
    std::unique_ptr<TimelinePanel> panel;

    void SetUp() override {
        f.meta = sampleMeta(65.9);
        store = f.open();
        store->setSettings(EditorSettings{});
        panel = std::make_unique<TimelinePanel>(*store);
        panel->resize(1100, panel->height());
        panel->show();
        QApplication::processEvents();
    }
    // Counts the store's zoom signals.
    int zoomSignals = 0;
    void countZoomSignals() {
        QObject::connect(store.get(), &EditorStore::timelineZoomChanged, [this] { ++zoomSignals; });
    }
    void wheel(QWidget* target, QPoint pixel, QPoint angle, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
        const QPointF at(QRectF(target->rect()).center());
        QWheelEvent e(at, target->mapToGlobal(at), pixel, angle, Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    }
};

TEST_F(Panel, ZoomButtonsStepClampAndReset) {
    countZoomSignals();
    EXPECT_FALSE(panel->zoomOutButton()->isEnabled());
    EXPECT_EQ(panel->zoomValueButton()->text(), "1.0×");
    for (int i = 0; i < 8; ++i) panel->zoomInButton()->click();
    EXPECT_EQ(store->timelineZoom(), 20);
    EXPECT_EQ(panel->zoomValueButton()->text(), "20.0×");
    EXPECT_EQ(zoomSignals, 8);
    panel->zoomInButton()->click();  // at the top: nothing changes, nobody is told
    EXPECT_EQ(zoomSignals, 8);
    for (int i = 0; i < 8; ++i) panel->zoomOutButton()->click();
    EXPECT_EQ(store->timelineZoom(), 1);  // exactly
    EXPECT_FALSE(panel->zoomOutButton()->isEnabled());
    for (int i = 0; i < 3; ++i) panel->zoomInButton()->click();
    EXPECT_EQ(store->timelineZoom(), 3.375);
    EXPECT_EQ(panel->zoomValueButton()->text(), "3.4×");
    panel->zoomValueButton()->click();
    EXPECT_EQ(store->timelineZoom(), 1);
    const int before = zoomSignals;
    panel->zoomValueButton()->click();
    EXPECT_EQ(zoomSignals, before);
    EXPECT_EQ(store->undoDepth(), 0);
}

TEST_F(Panel, LanesFitAtZoomOneAndWidenWithIt) {
    auto* area = panel->scrollArea();
    const int visible = area->viewport()->width();
    EXPECT_EQ(visible, 1100 - TimelinePanel::labelColumnWidth);
    EXPECT_EQ(panel->lanes()->width(), visible);
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);  // nothing to scroll
    EXPECT_EQ(panel->lanes()->height(), 168);
    store->setTimelineZoom(2.25);
    EXPECT_EQ(panel->lanes()->width(), std::lround(visible * 2.25));
    EXPECT_GT(area->horizontalScrollBar()->maximum(), 0);
    // The wheel scrolls along the zoomed timeline, never up or down: turned
    // towards the user it moves later in time.
    auto* bar = area->horizontalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const int middle = bar->value();
    wheel(area->viewport(), {}, {0, -120}, Qt::NoModifier);
    EXPECT_GT(bar->value(), middle);
    wheel(area->viewport(), {}, {0, 240}, Qt::NoModifier);
    EXPECT_LT(bar->value(), middle);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    store->setTimelineZoom(1);
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(area->horizontalScrollBar()->value(), 0);
}

TEST_F(Panel, CtrlWheelOverTheLaneRowZooms) {
    // Up (away from the user) zooms in, down out; a notch is one press of + or
    // −, a touchpad's points count in proportion, 60 to the notch.
    panel->zoomInButton()->click();
    const double press = store->timelineZoom();
    struct Row {
        const char* what;
        double from;
        QPoint pixel, angle;
        double to;
    } rows[] = {
        {"one notch up", 2, {}, {0, 120}, 2 * press},
        {"one notch down", 3, {}, {0, -120}, 3 / press},
        {"two notches up", 2, {}, {0, 240}, 2 * press * press},
        {"two notches down", 4.5, {}, {0, -240}, 4.5 / press / press},
        {"trackpad, 30 points up", 2, {0, 30}, {0, 120}, 2 * std::sqrt(press)},  // the points win
        {"trackpad, 60 points down", 3, {0, -60}, {0, -120}, 2},
        {"trackpad, 6 points down", 3, {0, -6}, {}, 3 * std::pow(press, -0.1)},
        {"at the bottom", 1, {}, {0, -120}, 1},
        {"at the top", 20, {0, 30}, {}, 20},
        {"past the top", 15, {}, {0, 120}, 20},
    };
    // Sent straight to a widget, a wheel event goes to that widget alone; the
    // viewport is where an unswallowed one would scroll the lanes.
    for (QWidget* target :
         {static_cast<QWidget*>(panel->lanes()), panel->scrollArea()->viewport(), panel->laneLabels()}) {
        for (const auto& r : rows) {
            SCOPED_TRACE(r.what);
            store->setTimelineZoom(r.from);
            auto* bar = panel->scrollArea()->horizontalScrollBar();
            bar->setValue(bar->maximum() / 2);
            const int scrolled = bar->value();
            wheel(target, r.pixel, r.angle);
            EXPECT_NEAR(store->timelineZoom(), r.to, 1e-12);
            // Swallowed: the lanes did not also scroll (a narrower band only pulls the bar in).
            EXPECT_EQ(bar->value(), std::min(scrolled, bar->maximum()));
        }
    }
    // Without Ctrl, or over the toolbar, the wheel is left alone.
    store->setTimelineZoom(1);
    wheel(panel->scrollArea()->viewport(), {0, -10}, {0, -120}, Qt::NoModifier);
    wheel(panel->toolbar(), {0, -10}, {0, -120});
    EXPECT_EQ(store->timelineZoom(), 1);

    // The panel watches the wheel only while it is on screen.
    EXPECT_TRUE(panel->watchingWheel());
    panel->hide();
    EXPECT_FALSE(panel->watchingWheel());
    wheel(panel->lanes(), {0, -100}, {});
    EXPECT_EQ(store->timelineZoom(), 1);
    panel->show();
    EXPECT_TRUE(panel->watchingWheel());
}

TEST_F(Panel, ClockShowsSourceTimes) {
    store->seek(12.5);
    EXPECT_EQ(panel->clockText(), "0:12 / 1:05");
    store->seek(65.9);
    EXPECT_EQ(panel->clockText(), "1:05 / 1:05");
}

TEST_F(Panel, PlayAndOutputSpeed) {
    panel->playButton()->click();
    EXPECT_TRUE(store->isPlaying());
    EXPECT_EQ(panel->playButton()->toolTip(), "Pause (Space)");
    panel->playButton()->click();
    EXPECT_FALSE(store->isPlaying());
    EXPECT_EQ(panel->playButton()->toolTip(), "Play (Space)");

    const auto& chips = panel->outputSpeedChips();
    ASSERT_EQ(chips.size(), 3u);
    EXPECT_TRUE(chips[0]->selected());
    chips[1]->click();
    EXPECT_EQ(store->settings().playbackSpeed, 1.5);
    EXPECT_EQ(store->undoDepth(), 1);
    EXPECT_FALSE(chips[0]->selected());
    EXPECT_TRUE(chips[1]->selected());
    chips[1]->click();
    EXPECT_EQ(store->undoDepth(), 1);
    // A stored speed that is none of the choices selects no chip.
    store->edit([](EditorSettings& s) { s.playbackSpeed = 1.25; });
    for (auto* chip : chips) EXPECT_FALSE(chip->selected());
}

TEST_F(Panel, ClipButtonsFollowTheSelection) {
    store->seek(20);
    store->splitAtPlayhead();
    panel->splitButton()->click();  // at the same place: refused by the store
    EXPECT_EQ(store->settings().cutPoints, std::vector<double>{20});
    EXPECT_TRUE(panel->clipGroup()->isHidden());

    store->selectSegment(store->segments()[1]);
    EXPECT_FALSE(panel->clipGroup()->isHidden());
    EXPECT_FALSE(panel->clipSpeedGroup()->isHidden());
    EXPECT_EQ(panel->clipButton()->text(), "Cut clip");
    const auto& chips = panel->clipSpeedChips();
    EXPECT_TRUE(chips[0]->selected());
    const int depth = store->undoDepth();
    chips[1]->click();  // 2×
    EXPECT_EQ(store->selectedSegmentSpeed(), 2);
    EXPECT_TRUE(chips[1]->selected());
    EXPECT_EQ(store->undoDepth(), depth + 1);
    chips[0]->click();  // back to 1×: the range goes
    EXPECT_TRUE(store->settings().speedRanges.empty());
    EXPECT_TRUE(chips[0]->selected());
    EXPECT_EQ(store->undoDepth(), depth + 2);

    panel->clipButton()->click();  // cut: the selection goes with it
    EXPECT_EQ(store->settings().removedRanges.size(), 1u);
    EXPECT_TRUE(panel->clipGroup()->isHidden());
    store->selectSegment(store->segments()[1]);
    EXPECT_EQ(panel->clipButton()->text(), "Restore clip");
    EXPECT_TRUE(panel->clipSpeedGroup()->isHidden());
    panel->clipButton()->click();
    EXPECT_TRUE(store->settings().removedRanges.empty());
    EXPECT_EQ(panel->clipButton()->toolTip(), "Delete selected clip (Delete) — Ctrl+Z to undo");
}

}  // namespace
}  // namespace vantrel::test

namespace vantrel::test {
namespace {

TEST_F(Panel, NarrowToolbarCompactsAndKeepsItsZoomControls) {
    store->seek(20);
    store->splitAtPlayhead();
    store->selectSegment(store->segments()[1]);
    EXPECT_LE(panel->minimumSizeHint().width(), 560);  // the narrowest the editor gives it
    for (int width : {1400, 560}) {
        SCOPED_TRACE(width);
        panel->resize(width, panel->height());
        QApplication::processEvents();
        const bool compact = width < 1000;
        EXPECT_EQ(panel->compactToolbar(), compact);
        EXPECT_EQ(panel->splitButton()->text().isEmpty(), compact);
        EXPECT_EQ(panel->clipButton()->text().isEmpty(), compact);
        EXPECT_EQ(panel->clipButton()->accessibleName(), "Cut clip");
        // The zoom controls stay whole at the right end.
        const QRect zoomIn = panel->zoomInButton()->geometry();
        EXPECT_LE(zoomIn.right(), width - 12);
        EXPECT_GE(panel->zoomOutButton()->geometry().left(), panel->clipGroup()->geometry().left());
    }
}

}  // namespace
}  // namespace vantrel::test

#include "Design/KeyboardFocus.h"
#include "Support/AccessibleTree.h"

namespace vantrel::test {
namespace {

// What a keyboard and screen-reader user meets in the toolbar.
TEST_F(Panel, ControlsAreNamedInWordsAndReachedInReadingOrder) {
    store->seek(20);
    store->splitAtPlayhead();
    store->selectSegment(store->segments()[0]);
    store->seek(12.5);
    QStringList names;
    for (const auto& node : interactiveNodes(panel.get())) {
        SCOPED_TRACE(node.name.toStdString());
        EXPECT_TRUE(allowedInteractiveRole(node.role)) << node.role;
        EXPECT_FALSE(node.name.isEmpty());
        EXPECT_FALSE(looksLikeSymbolName(node.name));
        names << node.name;
    }
    const QStringList expected{"Play",
                               "Output speed 1×",
                               "Output speed 1.5×",
                               "Output speed 2×",
                               "Split",
                               "Cut clip",
                               "Clip speed 1×",
                               "Clip speed 2×",
                               "Clip speed 3×",  // zoom out is disabled at 1
                               "Reset timeline zoom, now 1.0×",
                               "Zoom timeline in",
                               // The lanes' items.
                               "Clip 1, 0:20",
                               "Clip 2, 0:45",
                               "Add music"};
    EXPECT_EQ(names.join(" | ").toStdString(), expected.join(" | ").toStdString());
    EXPECT_TRUE(findNode(panel.get(), "Output speed 1×").state.checked);
    EXPECT_FALSE(findNode(panel.get(), "Output speed 2×").state.checked);
    EXPECT_EQ(findNode(panel.get(), "0:12 of 1:05").role, QAccessible::StaticText);
    store->seek(30);
    EXPECT_EQ(findNode(panel.get(), "0:30 of 1:05").role, QAccessible::StaticText);
    findNode(panel.get(), "Zoom timeline in").press();
    EXPECT_EQ(store->timelineZoom(), 1.5);
    EXPECT_TRUE(findNode(panel.get(), "Reset timeline zoom, now 1.5×").iface);

    // Tab walks the enabled controls left to right; the output speeds and the
    // clip speeds are one stop each, their chosen chip.
    QStringList order;
    for (QWidget* w : KeyboardFocus::readingOrder(panel.get())) order << w->accessibleName();
    EXPECT_EQ(order.first(), "Play");
    EXPECT_EQ(order.mid(1, 2), (QStringList{"Output speed 1×", "Split"}));
    EXPECT_FALSE(order.contains("Output speed 2×"));
    EXPECT_EQ(order.filter(QRegularExpression("^Clip speed ")).size(), 1);
    EXPECT_EQ(order.last(), "Zoom timeline in");
    EXPECT_LT(order.indexOf("Cut clip"), order.indexOf("Zoom timeline out"));
}

}  // namespace
}  // namespace vantrel::test
