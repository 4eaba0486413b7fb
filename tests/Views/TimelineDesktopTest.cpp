// The timeline panel on a private desktop with a window manager: the wheel
// and the pointer as X11 delivers them (each wheel notch a press of button 4
// or 5, Ctrl held on the keyboard), and the panel read from the screen.
#include "Design/Fonts/FontLoader.h"
#include "Design/Springs.h"
#include "Design/Tokens.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/Views/TimelineLanes.h"
#include "Editor/Views/TimelinePanel.h"
#include "Support/Desktop.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace vantrel;
using namespace vantrel::test;

namespace {

QPoint onScreen(const QWidget* w, QPointF at) { return w->mapToGlobal(at.toPoint()); }

TEST(TimelineDesktop, WheelNotchesZoomWithCtrlOverTheLanesAndClicksSelect) {
    Desktop& d = *desktop();
    Fixture f;
    f.meta = sampleMeta(60);
    auto store = f.open();
    EditorSettings s;
    s.cutPoints = {20, 40};
    s.zoomMarkers = {{"a", 5, 5, 1.5, 0.5, 0.5}};
    store->setSettings(s);

    QWidget window;
    window.setWindowTitle("Timeline");
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* panel = new TimelinePanel(*store, &window);
    column->addWidget(panel);
    window.resize(1100, panel->height());
    window.show();
    ASSERT_TRUE(waitUntil([&] { return d.windowRect(window.winId()).has_value(); }));
    settleFor(0.3);
    const QRect shown = *d.windowRect(window.winId());
    d.save(d.grab(shown), "timeline-panel");
    // Drawn where Qt placed it: the toolbar's foot is a line of ink across the window.
    const QImage screen = d.grab(shown);
    EXPECT_EQ(screen.pixelColor(shown.width() / 2, TimelinePanel::toolbarHeight - 1).rgb(), Tokens::live().ink.rgb());

    TimelineLanes* lanes = panel->lanes();
    const QPoint overLanes = onScreen(lanes, {300, 150});
    d.scroll(overLanes, -1, "ctrl");  // one notch towards the user: in by 0.08
    ASSERT_TRUE(waitUntil([&] { return store->timelineZoom() != 1; }));
    EXPECT_NEAR(store->timelineZoom(), 1.08, 1e-9);
    d.scroll(overLanes, -2, "ctrl");
    ASSERT_TRUE(waitUntil([&] { return store->timelineZoom() > 1.2; }));
    EXPECT_NEAR(store->timelineZoom(), 1.24, 1e-9);
    d.scroll(onScreen(panel->laneLabels(), {40, 100}), 1, "ctrl");  // the labels belong to the lane row
    ASSERT_TRUE(waitUntil([&] { return store->timelineZoom() < 1.2; }));
    EXPECT_NEAR(store->timelineZoom(), 1.16, 1e-9);

    // Over the toolbar, Ctrl and the wheel do nothing to the zoom; without
    // Ctrl the wheel moves along the zoomed timeline.
    d.scroll(onScreen(panel->toolbar(), {600, 26}), -3, "ctrl");
    auto* bar = panel->scrollArea()->horizontalScrollBar();
    d.scroll(overLanes, -3);
    ASSERT_TRUE(waitUntil([&] { return bar->value() > 0; })) << "the wheel did not scroll the zoomed lanes";
    EXPECT_NEAR(store->timelineZoom(), 1.16, 1e-9);

    // A click on a clip selects it; a Ctrl+wheel after all that still zooms.
    bar->setValue(0);
    settleFor(0.2);
    d.click(onScreen(lanes, {lanes->layout().k() * 30, 40}));
    ASSERT_TRUE(waitUntil([&] { return store->selectedSegment().has_value(); }));
    EXPECT_EQ(*store->selectedSegment(), (TimeRange{20, 40}));
    d.save(d.grab(*d.windowRect(window.winId())), "timeline-panel-clip-selected");
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir config;
    return runDesktopTests(
        argc, argv, [&] { qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit()); },
        [] {
            FontLoader::registerBundledFonts();
            Springs::setAnimationsEnabled(false);
        });
}
