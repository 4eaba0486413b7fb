// The timeline panel in an editor window on a private desktop with a window
// manager: the wheel and the pointer as X11 delivers them (each wheel notch a
// press of button 4 or 5, Ctrl held on the keyboard), keys typed after a click
// on the lanes, and the window read from the screen.
#include "Design/Tokens.h"
#include "EditorDesktopWorld.h"
#include "Editor/Views/EditorRootView.h"
#include "Editor/Views/StageView.h"
#include "Editor/Views/TimelineLanes.h"
#include "Editor/Views/TimelinePanel.h"
#include "Editor/Window/EditorWindowController.h"
#include "Support/Desktop.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace vantrel;
using namespace vantrel::test;

namespace {

QPoint onScreen(const QWidget* w, QPointF at) { return w->mapToGlobal(at.toPoint()); }

struct TimelineDesktop : ::testing::Test, EditorDesktopWorld {
    void SetUp() override { openEditorsIn(QStringLiteral("classic")); }  // the classic frame's timeline panel
    void TearDown() override { closeEditors(); }
};

TEST_F(TimelineDesktop, WheelNotchesZoomWithCtrlOverTheLanesAndAClickSelectsAndKeepsTheEditorsKeys) {
    Desktop& d = *desktop();
    const Recording rec(dir / "20240315-093000", 300);  // ten seconds
    EditorWindowController* editor = EditorWindowController::show(rec.session());
    EditorStore& store = editor->store();
    EditorSettings s = store.settings();
    s.cutPoints = {3.5, 7};
    s.zoomMarkers = {{"a", 1, 1.5, 1.5, 0.5, 0.5}};
    store.setSettings(s);
    ASSERT_TRUE(waitUntil([&] { return d.windowRect(editor->winId()).has_value(); })) << d.describe(editor->winId());
    settleFor(0.3);

    TimelinePanel* panel = editor->root().timeline();
    const QRect shown = *d.windowRect(editor->winId());
    d.save(d.grab(shown), "timeline-editor");
    // The whole panel is on the screen, its foot too.
    EXPECT_TRUE(QRect(QPoint(0, 0), d.size()).contains(QRect(onScreen(panel, {0, 0}), panel->size())))
        << "the panel reaches past the screen's edge";
    // Drawn where Qt placed it: the toolbar's foot is a line of ink across the panel.
    const QPoint foot = onScreen(panel, {panel->width() / 2.0, TimelinePanel::toolbarHeight - 1.0});
    EXPECT_EQ(d.grab(QRect(foot, QSize(1, 1))).pixelColor(0, 0).rgb(), Tokens::live().ink.rgb());

    TimelineLanes* lanes = panel->lanes();
    const QPoint overLanes = onScreen(lanes, {300, 120});
    d.scroll(overLanes, 1, "ctrl");  // one notch away from the user: in, as far as one press of +
    ASSERT_TRUE(waitUntil([&] { return store.timelineZoom() != 1; }));
    EXPECT_NEAR(store.timelineZoom(), TimelinePanel::zoomStep, 1e-9);
    d.scroll(overLanes, 2, "ctrl");
    ASSERT_TRUE(waitUntil([&] { return store.timelineZoom() > 2; }));
    EXPECT_NEAR(store.timelineZoom(), 3.375, 1e-9);
    d.scroll(onScreen(panel->laneLabels(), {40, 100}), -1, "ctrl");  // the labels belong to the lane row
    ASSERT_TRUE(waitUntil([&] { return store.timelineZoom() < 3; }));
    EXPECT_NEAR(store.timelineZoom(), 2.25, 1e-9);

    // Over the toolbar and over the stage, Ctrl and the wheel leave the
    // timeline's zoom alone; without Ctrl the wheel moves along the zoomed
    // timeline.
    d.scroll(onScreen(panel->toolbar(), {panel->width() / 2.0, 26}), -3, "ctrl");
    d.scroll(onScreen(editor->root().stage(), {100, 100}), -3, "ctrl");
    auto* bar = panel->scrollArea()->horizontalScrollBar();
    d.scroll(overLanes, -3);
    ASSERT_TRUE(waitUntil([&] { return bar->value() > 0; })) << "the wheel did not scroll the zoomed lanes";
    EXPECT_NEAR(store.timelineZoom(), 2.25, 1e-9);

    // A click on a clip selects it and leaves the keyboard with the editor:
    // Space then plays and pauses.
    bar->setValue(0);
    settleFor(0.2);
    d.click(onScreen(lanes, {lanes->layout().k() * 4, 40}));  // in the part in sight at 2.25×
    ASSERT_TRUE(waitUntil([&] { return store.selectedSegment().has_value(); }));
    EXPECT_EQ(*store.selectedSegment(), (TimeRange{3.5, 7}));
    ASSERT_TRUE(waitUntil([&] { return editor->isActiveWindow(); }));
    d.press("space");
    EXPECT_TRUE(waitUntil([&] { return store.isPlaying(); }, 10)) << "Space did not reach the editor";
    d.press("space");
    EXPECT_TRUE(waitUntil([&] { return !store.isPlaying(); }, 10));
    settleFor(0.2);  // the play button's new symbol on the screen
    d.save(d.grab(*d.windowRect(editor->winId())), "timeline-editor-clip-selected");
}

}  // namespace
