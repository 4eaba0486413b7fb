// The Studio layout keeps what the user holds: the keyboard focus when the
// row or panel holding it goes away, the layer rows themselves across a change
// in their group, one undo step per drag however the drag ends, and the band's
// zoom blocks against the trim handles; the wheel over a zoomed band scrolls
// it. A real store on a generated recording, in virtual time.
#include "Design/Theme.h"
#include "Design/VSlider.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/Inspector/PanelFactory.h"
#include "Editor/Studio/StudioEditorView.h"
#include "Editor/Studio/StudioLayersPanel.h"
#include "Editor/Studio/StudioProperties.h"
#include "Editor/Studio/StudioTimeline.h"
#include "Editor/Studio/StudioTracks.h"
#include "Views/ViewsTestSupport.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace vantrel::test {
namespace {

namespace TG = TrackGeometry;

struct Keeping : ::testing::Test, Fixture {
    std::unique_ptr<EditorStore> store;
    std::unique_ptr<StudioEditorView> root;

    void SetUp() override {
        Theme::shared().apply(Theme::Preset::vezar);
        store = open();
        StudioEditorView::Actions a;
        a.panels = [this](EditorTool tool) { return makeInspectorPanel(tool, PanelContext{*store, {}}); };
        root = std::make_unique<StudioEditorView>(*store, std::move(a));
        root->resize(1120, 700);
        root->show();
        root->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    }
    void TearDown() override {
        store->pause();
        root.reset();
        settle(*store);
    }
    static QWidget* focus() { return QApplication::focusWidget(); }
    static void key(int k) {
        ASSERT_NE(focus(), nullptr) << "the focus was lost";
        QTest::keyClick(focus(), Qt::Key(k));
        QCoreApplication::processEvents();
    }
    // Space plays again (the editor's keys reach the editor), then pauses.
    void expectSpacePlays() {
        QWidget* f = focus();
        ASSERT_NE(f, nullptr) << "the focus was lost";
        EXPECT_TRUE(f == root.get() || root->isAncestorOf(f)) << "the focus left the editor";
        // A button takes Space for itself; a clip (an option) leaves it to the editor.
        if (qobject_cast<QAbstractButton*>(f) && !qobject_cast<LayerRow*>(f)) root->setFocus();
        key(Qt::Key_Space);
        EXPECT_TRUE(store->isPlaying()) << "Space did not play";
        store->pause();
    }
    StudioTracks* band() const { return root->timeline()->tracks(); }
    static void drag(StudioTracks* band, QPointF from, std::vector<QPointF> to) {
        mouse(band, QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (QPointF p : to) mouse(band, QEvent::MouseMove, p, Qt::LeftButton);
        mouse(band, QEvent::MouseButtonRelease, to.empty() ? from : to.back(), Qt::NoButton);
    }
};

TEST_F(Keeping, AFocusedLayerRowDeletedOrAPanelSwitchedAwayLeavesTheKeysWithTheEditor) {
    store->edit([](EditorSettings& s) { s.cutPoints = {3, 6}; });
    QCoreApplication::processEvents();  // new rows show on the next turn
    StudioLayersPanel* layers = root->layers();
    ASSERT_EQ(layers->clips().items.size(), 3u);
    const std::vector<LayerRow*> rows = layers->clips().items;

    // Tab to "Clip 2", Return selects it, Delete removes it: its row goes.
    rows[1]->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focus(), rows[1]);
    key(Qt::Key_Return);
    ASSERT_EQ(store->selectedSegment(), (std::optional<TimeRange>(TimeRange{3, 6})));
    key(Qt::Key_Delete);
    ASSERT_EQ(layers->clips().items.size(), 2u);
    EXPECT_EQ(layers->clips().items[0], rows[0]) << "a row of the group was made again";
    EXPECT_EQ(layers->clips().items[1], rows[2]);
    EXPECT_EQ(focus(), rows[2]) << "the focus moves to the next clip";
    expectSpacePlays();

    // Undo brings the clip back: one new row, the others stay.
    store->undo();
    ASSERT_EQ(layers->clips().items.size(), 3u);
    EXPECT_EQ(layers->clips().items[0], rows[0]);
    EXPECT_EQ(layers->clips().items[2], rows[2]);
    // A split in the group keeps the rows of the clips it leaves alone.
    store->seek(1.5);
    store->splitAtPlayhead();
    ASSERT_EQ(layers->clips().items.size(), 4u);
    EXPECT_EQ(layers->clips().items[3], rows[2]);

    // A control of the Style tab has the focus; the tool moves to another tab.
    store->setTool(EditorTool::background);
    QCoreApplication::processEvents();
    auto sliders = root->properties()->panel(EditorTool::background)->findChildren<VSlider*>();
    ASSERT_FALSE(sliders.isEmpty());
    sliders.front()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focus(), sliders.front());
    store->setTool(EditorTool::captions);
    QCoreApplication::processEvents();
    expectSpacePlays();
}

TEST_F(Keeping, ASliderDeletedMidDragAndABandHiddenMidDragEachCloseOneStep) {
    store->edit([](EditorSettings& s) { s.zoomMarkers.clear(); });
    store->setTool(EditorTool::background);
    QCoreApplication::processEvents();
    VSlider* slider = nullptr;
    for (VSlider* s : root->properties()->panel(EditorTool::background)->findChildren<VSlider*>())
        if (!slider && s->isVisible()) slider = s;
    ASSERT_NE(slider, nullptr);
    const int base = store->undoDepth();
    const QPointF on = slider->frameRect().center();
    mouse(slider, QEvent::MouseButtonPress, on, Qt::LeftButton);
    mouse(slider, QEvent::MouseMove, on + QPointF(30, 0), Qt::LeftButton);
    ASSERT_TRUE(slider->dragging());
    // Z, C or R mid-drag: another tab's panels replace the slider's.
    store->setTool(EditorTool::zoom);
    QCoreApplication::processEvents();
    EXPECT_EQ(store->undoDepth(), base + 1) << "the drag's step was left open";
    store->edit([](EditorSettings& s) { s.clickSoundsEnabled = !s.clickSoundsEnabled; });
    EXPECT_EQ(store->undoDepth(), base + 2) << "the next edit merged into the drag";

    // A trim drag on the band; the window hides before the release.
    StudioTracks* tracks = band();
    const double pps = tracks->layout().pps;
    mouse(tracks, QEvent::MouseButtonPress, {10 * pps - 1, 20}, Qt::LeftButton);
    mouse(tracks, QEvent::MouseMove, {8 * pps, 20}, Qt::LeftButton);
    root->hide();
    EXPECT_EQ(store->undoDepth(), base + 3);
    EXPECT_EQ(tracks->trimDrag(), std::nullopt);
    const double trimmed = store->settings().trimEnd;
    EXPECT_NEAR(trimmed, 8, 1e-9);
    root->show();
    QCoreApplication::processEvents();
    // The pointer moving afterwards trims nothing; a release lost the same way ends a drag too.
    mouse(tracks, QEvent::MouseMove, {5 * pps, 20}, Qt::NoButton);
    EXPECT_EQ(store->settings().trimEnd, trimmed);
    const double k = tracks->layout().pps;
    mouse(tracks, QEvent::MouseButtonPress, {8 * k, 20}, Qt::LeftButton);
    mouse(tracks, QEvent::MouseMove, {6 * k, 20}, Qt::LeftButton);
    mouse(tracks, QEvent::MouseMove, {4 * k, 20}, Qt::NoButton);
    EXPECT_EQ(store->undoDepth(), base + 4);
    EXPECT_NEAR(store->settings().trimEnd, 6, 1e-9);
    store->edit([](EditorSettings& s) { s.clickSoundsEnabled = !s.clickSoundsEnabled; });
    EXPECT_EQ(store->undoDepth(), base + 5);
}

TEST_F(Keeping, AZoomBlockUnderATrimHandleIsDraggedByItsBlockAndTheHandleByWhereItShows) {
    // A 40-point zoom centred on the trim end at 9 s, as on a long take seen whole.
    StudioTracks* tracks = band();
    const double pps = tracks->layout().pps;
    const double w = 40 / pps;
    store->edit([&](EditorSettings& s) {
        s.trimEnd = 9;
        s.zoomMarkers = {ZoomMarker{"z", 9 - w / 2, w, 1.5, 0.5, 0.5}};
    });
    const int base = store->undoDepth();
    const double end = 9 * pps;
    // On the block's middle, within the handle's old 6-point reach: the zoom moves.
    const QPointF onBlock(end - 3, 24);
    ASSERT_EQ(tracks->hitAt(onBlock).kind, TG::Hit::Kind::zoom);
    drag(tracks, onBlock, {{onBlock.x() - pps / 2, 24}, {onBlock.x() - pps, 24}});
    EXPECT_EQ(store->undoDepth(), base + 1);
    EXPECT_NEAR(store->settings().zoomMarkers[0].time, 8 - w / 2, 1e-9);
    EXPECT_EQ(store->settings().trimEnd, 9) << "the handle took a drag that began on the block";
    store->undo();

    // Above the block the handle shows and takes the drag.
    const QPointF onHandle(end + 2, 3);
    ASSERT_EQ(tracks->hitAt(onHandle).kind, TG::Hit::Kind::endTrim);
    drag(tracks, onHandle, {{7 * pps, 3}});
    EXPECT_EQ(store->undoDepth(), base + 1);
    EXPECT_NEAR(store->settings().trimEnd, 7, 1e-9);
    EXPECT_NEAR(store->settings().zoomMarkers[0].time, 9 - w / 2, 1e-9);
}

TEST_F(Keeping, APlainWheelScrollsTheZoomedBandSidewaysAndCtrlZooms) {
    store->setTimelineZoom(3);
    QCoreApplication::processEvents();
    QScrollBar* bar = root->timeline()->trackArea()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Sent by a program, a wheel event stays with its widget; the pointer's
    // own would climb from the band to the viewport.
    auto wheel = [&](QPoint angle, Qt::KeyboardModifiers mods = {}) {
        QWidget* target = mods ? static_cast<QWidget*>(band()) : root->timeline()->trackArea()->viewport();
        const QPointF at(40, 20);
        QWheelEvent e(at, target->mapToGlobal(at), {}, angle, Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    };
    hover(root->timeline()->trackArea()->viewport(), true);
    wheel({0, -120});  // towards the user: later in time
    EXPECT_GT(bar->value(), 0);
    const int down = bar->value();
    wheel({0, 120});
    EXPECT_LT(bar->value(), down);
    wheel({-120, 0});  // a sideways wheel too
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(store->timelineZoom(), 3);
    wheel({0, 120}, Qt::ControlModifier);
    EXPECT_NEAR(store->timelineZoom(), 4.5, 1e-12);
    // Not zoomed: the wheel leaves the band where it is.
    store->setTimelineZoom(1);
    QCoreApplication::processEvents();
    wheel({0, -120});
    EXPECT_EQ(bar->value(), 0);
}

}  // namespace
}  // namespace vantrel::test
