// The Studio layout over a real store on a generated recording, in virtual
// time: the columns' sizes, the band's presses and drags counted in undo
// steps, the toolbar's modes, the tabs following the tool, the layers, the
// sheets and the Ctrl + scroll zoom.
#include "Design/Theme.h"
#include "Design/Tokens.h"
#include "Design/KeyboardFocus.h"
#include "Design/ThemedLabel.h"
#include "Design/VBtn.h"
#include "Design/VOption.h"
#include "Editor/Inspector/ZoomPanel.h"
#include "Editor/Preview/PreviewView.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/Studio/StudioButtons.h"
#include "Editor/Studio/StudioEditorView.h"
#include "Editor/Studio/StudioLayersPanel.h"
#include "Editor/Studio/StudioProperties.h"
#include "Editor/Studio/StudioStage.h"
#include "Editor/Studio/StudioTimeline.h"
#include "Editor/Studio/StudioToolbar.h"
#include "Editor/Studio/StudioTracks.h"
#include "Editor/Views/StageGeometry.h"
#include "Editor/Views/StageHintPill.h"
#include "Editor/Views/StageLayer.h"
#include "Editor/Views/ExportSheet.h"
#include "Editor/Views/ShortcutsSheet.h"
#include "Views/ViewsTestSupport.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace vantrel::test {
namespace {

namespace TG = TrackGeometry;

struct StudioFixture : ::testing::Test, Fixture {
    std::unique_ptr<EditorStore> store;
    int backs = 0, exports = 0;

    void SetUp() override {
        Theme::shared().apply(Theme::Preset::vezar);
        store = open();
    }
    void TearDown() override { settle(*store); }

    std::unique_ptr<StudioEditorView> root(QSize size = {1120, 700}) {
        StudioEditorView::Actions a;
        a.onBack = [this] { ++backs; };
        a.onExport = [this] { ++exports; };
        a.panels = [](EditorTool) { return new QWidget; };
        auto r = std::make_unique<StudioEditorView>(*store, std::move(a));
        r->resize(size);
        r->show();
        QCoreApplication::processEvents();
        return r;
    }
    // Markers 2–4 s and 6–7 s on a 10-second recording.
    void twoZooms() {
        store->edit([](EditorSettings& s) {
            s.zoomMarkers = {ZoomMarker{"a", 2, 2, 1.5, 0.5, 0.5}, ZoomMarker{"b", 6, 1, 2, 0.5, 0.5}};
        });
    }
    // A press, moves and a release on the band, in band points.
    static void drag(StudioTracks* band, QPointF from, std::vector<QPointF> to) {
        mouse(band, QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (QPointF p : to) mouse(band, QEvent::MouseMove, p, Qt::LeftButton);
        mouse(band, QEvent::MouseButtonRelease, to.empty() ? from : to.back(), Qt::NoButton);
    }
};

TEST_F(StudioFixture, TheColumnsKeepTheirWidthsAndTheCentreTakesTheRest) {
    for (QSize size : {QSize(1120, 700), QSize(1512, 945)}) {
        SCOPED_TRACE(size.width());
        auto r = root(size);
        EXPECT_EQ(r->toolbar()->geometry(), QRect(0, 0, size.width(), 48));
        EXPECT_EQ(r->layers()->geometry(), QRect(0, 48, 239, size.height() - 48));
        EXPECT_EQ(r->properties()->geometry(), QRect(size.width() - 319, 48, 319, size.height() - 48));
        EXPECT_EQ(r->centre()->width(), size.width() - 239 - 319);
        EXPECT_GE(r->centre()->width(), StudioEditorView::minimumCentreWidth);
        EXPECT_EQ(r->timeline()->tracks()->height(), 100);
        // The content draws with the Studio palette, the sheets' layer with the live theme.
        EXPECT_TRUE(studioChrome(r->properties()));
        EXPECT_FALSE(studioChrome(r.get()));
        const QImage shot = r->grab().toImage();
        EXPECT_EQ(shot.pixelColor(239 + 3, 48 + 3), QColor(0x1E1E1E));
    }
}

TEST_F(StudioFixture, TheCanvasFitsWithThirtyTwoPointsOfRoomAndNeverShrinksBelowItsFloor) {
    FrameRenderer& r = store->previewRenderer();
    // A 16:9 recording in a wide area: the height decides, centred across.
    auto f = StageGeometry::fit(r, QSizeF(800, 400));
    EXPECT_NEAR(f.dims.canvasH, 336, 2);
    EXPECT_NEAR(f.card.center().x(), 400, 0.01);
    EXPECT_NEAR(f.card.center().y(), 200, 0.01);
    // In a tall area the width decides.
    f = StageGeometry::fit(r, QSizeF(400, 800));
    EXPECT_NEAR(f.dims.canvasW, 336, 2);
    // A 90-point stage: each side keeps 40 points of room, the base at least 64.
    f = StageGeometry::fit(r, QSizeF(90, 90));
    EXPECT_GE(f.dims.canvasW, 40 - 2);
    EXPECT_LE(f.dims.canvasW, 64 + 2);
    EXPECT_NEAR(f.card.center().x(), 45, 0.01);
    // The stage's canvas is the fit of its own size, on whole points; the
    // pointer's layer lies exactly over the preview with the same geometry.
    auto root = this->root();
    StudioStage* stage = root->stage();
    const auto fitted = StageGeometry::fit(r, QSizeF(stage->size()));
    EXPECT_NEAR(stage->canvasRect().center().x(), fitted.card.center().x(), 1);
    EXPECT_NEAR(stage->canvasRect().center().y(), fitted.card.center().y(), 1);
    EXPECT_EQ(stage->preview().geometry(), stage->canvasRect().toRect());
    EXPECT_EQ(stage->layer().geometry(), stage->preview().geometry());
    EXPECT_EQ(stage->layer().dims(), stage->canvasDims());
}

TEST_F(StudioFixture, TheHintPillNamesTheModeAndCropWins) {
    auto r = root();
    EXPECT_EQ(r->stage()->hintPill(), nullptr);
    store->setAimingIndex(0);
    ASSERT_NE(r->stage()->hintPill(), nullptr);
    EXPECT_EQ(r->stage()->hintPill()->text(), "Click on the preview to re-aim this zoom");
    store->setAimingIndex(std::nullopt);
    store->setAddingZoom(true);
    EXPECT_EQ(r->stage()->hintPill()->text(), "Click on the preview to place the zoom focus");
    store->startCrop();
    EXPECT_TRUE(store->cropping());
    ASSERT_NE(r->stage()->hintPill(), nullptr);
    EXPECT_EQ(r->stage()->hintPill()->text(),
              "Drag the frame to move \u00B7 pull the corners to resize \u00B7 Done when it looks right");
    store->escape();
    EXPECT_EQ(r->stage()->hintPill(), nullptr);
}

TEST_F(StudioFixture, TheCanvasPlacesAZoomAndDrawsTheCropWithThePointer) {
    store->edit([](EditorSettings& s) { s.autoZoomEnabled = false; });
    auto r = root();
    StudioStage* stage = r->stage();
    StageLayer& layer = stage->layer();
    const auto at = [&](double u, double v) { return StageGeometry::toCanvas(layer.dims(), {u, v}); };
    const auto click = [&](QPointF p) {
        mouse(&layer, QEvent::MouseButtonPress, p, Qt::LeftButton);
        mouse(&layer, QEvent::MouseButtonRelease, p, Qt::NoButton);
    };
    const int steps = store->undoDepth();
    const size_t zooms = store->settings().zoomMarkers.size();

    // Zoom mode: a click on the canvas places the zoom where it lands, as one step.
    r->toolbar()->zoomButton()->click();
    ASSERT_TRUE(store->addingZoom());
    click(at(0.25, 0.75));
    ASSERT_EQ(store->settings().zoomMarkers.size(), zooms + 1);
    const auto placed = std::find_if(store->settings().zoomMarkers.begin(), store->settings().zoomMarkers.end(),
                                     [](const ZoomMarker& m) { return std::abs(m.x - 0.25) < 0.01; });
    ASSERT_NE(placed, store->settings().zoomMarkers.end());
    EXPECT_NEAR(placed->y, 0.75, 0.01);
    EXPECT_FALSE(store->addingZoom());
    EXPECT_EQ(store->undoDepth(), steps + 1);

    // Crop mode: the bottom-right handle pulled up and left changes only the
    // working rectangle; the toolbar's second press stores it as one step.
    r->toolbar()->cropButton()->click();
    ASSERT_TRUE(store->cropping());
    const CropRect start = store->cropRect();
    mouse(&layer, QEvent::MouseButtonPress, at(start.x + start.width, start.y + start.height), Qt::LeftButton);
    mouse(&layer, QEvent::MouseMove, at(0.8, 0.8), Qt::LeftButton);
    mouse(&layer, QEvent::MouseMove, at(0.6, 0.7), Qt::LeftButton);
    mouse(&layer, QEvent::MouseButtonRelease, at(0.6, 0.7), Qt::NoButton);
    const CropRect drawn = store->cropRect();
    const double tolerance = 1 / std::min(layer.dims().videoW, layer.dims().videoH);
    EXPECT_NEAR(drawn.x, start.x, 1e-9);
    EXPECT_NEAR(drawn.y, start.y, 1e-9);
    EXPECT_NEAR(drawn.x + drawn.width, 0.6, tolerance);
    EXPECT_NEAR(drawn.y + drawn.height, 0.7, tolerance);
    EXPECT_EQ(store->undoDepth(), steps + 1);
    // The crop editor paints over the preview: outside the box the video is dimmed.
    const QImage shot = picture(&layer);
    const QPointF outside = at(0.8, 0.5), inside = at(0.3, 0.4);
    EXPECT_GT(qAlpha(shot.pixel(outside.toPoint())), qAlpha(shot.pixel(inside.toPoint())))
        << "the dimming outside the box is missing";
    r->toolbar()->cropButton()->click();
    EXPECT_FALSE(store->cropping());
    EXPECT_EQ(store->settings().crop, drawn);
    EXPECT_EQ(store->undoDepth(), steps + 2);
    // The canvas takes the cropped shape and the layer follows it.
    EXPECT_EQ(layer.dims(), stage->canvasDims());
    EXPECT_EQ(layer.geometry(), stage->preview().geometry());
}

TEST_F(StudioFixture, AZoomBlockClickSelectsWithoutAnUndoStepAndADragIsOne) {
    twoZooms();
    const int base = store->undoDepth();
    auto r = root();
    StudioTracks* band = r->timeline()->tracks();
    const double pps = band->layout().pps;
    store->setSelectedSegment(TimeRange{0, 10});
    store->setTool(EditorTool::background);

    drag(band, {3 * pps, 20}, {});  // a click in the middle of the first block
    EXPECT_EQ(store->undoDepth(), base);
    EXPECT_EQ(store->selectedMarkerID(), std::optional<std::string>("a"));
    EXPECT_EQ(store->selectedSegment(), std::nullopt);
    EXPECT_EQ(store->tool(), EditorTool::zoom);
    EXPECT_EQ(store->settings().zoomMarkers[0].time, 2);

    // Moving it: one step; it stops 0.05 s before the next zoom.
    drag(band, {3 * pps, 20}, {{3.5 * pps, 20}, {9 * pps, 20}});
    EXPECT_EQ(store->undoDepth(), base + 1);
    EXPECT_NEAR(store->settings().zoomMarkers[0].time, 6 - 0.05 - 2, 1e-9);
    EXPECT_EQ(store->settings().zoomMarkers[0].duration, 2);
    store->undo();
    EXPECT_EQ(store->settings().zoomMarkers[0].time, 2);

    // The end edge resizes, never below 0.3 s.
    drag(band, {4 * pps - 2, 20}, {{1 * pps, 20}});
    EXPECT_EQ(store->undoDepth(), base + 1);
    EXPECT_NEAR(store->settings().zoomMarkers[0].duration, 0.3, 1e-9);
    EXPECT_EQ(store->settings().zoomMarkers[0].time, 2);
}

TEST_F(StudioFixture, AClickOnOverlappingMarkersLeavesThemWhereTheyAre) {
    // Stored overlapping (an older project): a click selects the top one and moves nothing.
    store->setSettings([&] {
        EditorSettings s = store->settings();
        s.zoomMarkers = {ZoomMarker{"a", 2, 3, 1.5, 0.5, 0.5}, ZoomMarker{"b", 3, 3, 2, 0.5, 0.5}};
        return s;
    }());
    const auto before = store->settings().zoomMarkers;
    auto r = root();
    StudioTracks* band = r->timeline()->tracks();
    drag(band, {4 * band->layout().pps, 20}, {});
    EXPECT_EQ(store->selectedMarkerID(), std::optional<std::string>("b"));
    EXPECT_EQ(store->settings().zoomMarkers, before);
    EXPECT_EQ(store->undoDepth(), 0);
}

TEST_F(StudioFixture, TrimDragsAreOneStepAndStopHalfASecondApart) {
    auto r = root();
    StudioTracks* band = r->timeline()->tracks();
    const double pps = band->layout().pps;
    // The start handle, dragged past the end.
    drag(band, {1, 20}, {{5 * pps, 20}, {20 * pps, 20}});
    EXPECT_EQ(store->undoDepth(), 1);
    EXPECT_NEAR(store->settings().trimStart, 9.5, 1e-9);
    store->undo();
    // The end handle at the right edge, dragged before the start.
    drag(band, {10 * pps - 1, 20}, {{8 * pps, 20}, {-50, 20}});
    EXPECT_EQ(store->undoDepth(), 1);
    EXPECT_NEAR(store->settings().trimEnd, 0.5, 1e-9);
    EXPECT_EQ(band->trimDrag(), std::nullopt);
}

TEST_F(StudioFixture, ScrubbingAndLaneClicksMoveThePlayheadButShadesDoNot) {
    store->edit([](EditorSettings& s) {
        s.trimStart = 2;
        s.cutPoints = {5};
        s.zoomMarkers.clear();
    });
    auto r = root();
    StudioTracks* band = r->timeline()->tracks();
    const double pps = band->layout().pps;
    store->seek(3);
    drag(band, {1 * pps, 30}, {});  // on the start shade
    EXPECT_EQ(store->currentTime(), 3);
    store->setSelectedSegment(TimeRange{5, 10});
    drag(band, {4 * pps, 30}, {{-30, 30}});  // scrubbing past the left edge
    EXPECT_EQ(store->currentTime(), 0);
    EXPECT_EQ(store->selectedSegment(), std::nullopt);
    // A clip click selects it and plays from its middle.
    drag(band, {7 * pps, 70}, {});
    EXPECT_EQ(store->selectedSegment(), (std::optional<TimeRange>(TimeRange{5, 10})));
    EXPECT_EQ(store->currentTime(), 7.5);
    EXPECT_EQ(store->undoDepth(), 1);  // only the edit above
}

TEST_F(StudioFixture, ToolbarModesFollowTheStore) {
    auto r = root();
    StudioToolbar* bar = r->toolbar();
    EXPECT_TRUE(bar->moveButton()->active());
    EXPECT_FALSE(bar->undoButton()->isEnabled());
    EXPECT_FALSE(bar->redoButton()->isEnabled());
    bar->cropButton()->click();
    EXPECT_TRUE(store->cropping());
    EXPECT_EQ(store->tool(), EditorTool::frame);
    EXPECT_TRUE(bar->cropButton()->active());
    EXPECT_FALSE(bar->moveButton()->active());
    // Zoom in crop mode leaves it without storing the crop.
    bar->zoomButton()->click();
    EXPECT_FALSE(store->cropping());
    EXPECT_TRUE(store->addingZoom());
    EXPECT_EQ(store->tool(), EditorTool::zoom);
    EXPECT_EQ(store->undoDepth(), 0);
    bar->zoomButton()->click();
    EXPECT_FALSE(store->addingZoom());
    EXPECT_EQ(store->tool(), EditorTool::zoom);
    // Crop twice stores the rectangle as one step.
    bar->cropButton()->click();
    bar->cropButton()->click();
    EXPECT_FALSE(store->cropping());
    EXPECT_EQ(store->undoDepth(), 1);
    EXPECT_TRUE(bar->undoButton()->isEnabled());
    bar->undoButton()->click();
    EXPECT_EQ(store->undoDepth(), 0);
    EXPECT_TRUE(bar->redoButton()->isEnabled());
    // Aiming turns Move off; Move stops it.
    store->setAimingIndex(0);
    EXPECT_TRUE(bar->zoomButton()->active());
    bar->moveButton()->click();
    EXPECT_EQ(store->aimingIndex(), std::nullopt);
    EXPECT_TRUE(bar->moveButton()->active());
    bar->musicButton()->click();
    EXPECT_EQ(store->tool(), EditorTool::music);
    bar->shortcutsButton()->click();
    EXPECT_TRUE(store->showShortcuts());
    static_cast<QAbstractButton*>(bar->backButton())->click();
    EXPECT_EQ(backs, 1);
    // Split cuts at the playhead as one step; Export hands the export to the window.
    store->seek(4);
    const int steps = store->undoDepth();
    bar->splitButton()->click();
    ASSERT_EQ(store->settings().cutPoints.size(), 1u);
    EXPECT_NEAR(store->settings().cutPoints[0], store->currentTime(), 1e-9);
    EXPECT_NEAR(store->settings().cutPoints[0], 4, 0.05);
    EXPECT_EQ(store->undoDepth(), steps + 1);
    EXPECT_EQ(exports, 0);
    QTest::mouseClick(bar->exportButton(), Qt::LeftButton);
    EXPECT_EQ(exports, 1);
}

TEST_F(StudioFixture, TabsFollowTheToolAndATapOpensTheFirstTool) {
    auto r = root();
    StudioProperties* props = r->properties();
    store->setTool(EditorTool::webcam);
    EXPECT_EQ(props->currentTab(), StudioTab::style);
    EXPECT_TRUE(props->tabButton(StudioTab::style)->selected());
    ASSERT_NE(props->panel(EditorTool::webcam), nullptr);
    ASSERT_NE(props->aspectSection(), nullptr);
    const int made = props->panelSetsMade();
    props->tabButton(StudioTab::style)->click();  // the open tab: nothing
    EXPECT_EQ(store->tool(), EditorTool::webcam);
    EXPECT_EQ(props->panelSetsMade(), made);
    store->setTool(EditorTool::background);
    props->tabButton(StudioTab::motion)->click();
    EXPECT_EQ(store->tool(), EditorTool::zoom);
    EXPECT_EQ(props->aspectSection(), nullptr);
    store->setTool(EditorTool::overlays);
    EXPECT_EQ(props->currentTab(), StudioTab::ai);
    store->setTool(EditorTool::export_);
    EXPECT_EQ(props->currentTab(), StudioTab::finish);
}

TEST_F(StudioFixture, ATabsRealPanelsStackAtFullHeightAndTheToolsPanelScrollsToTheTop) {
    // The panel factory's own panels, taller together than the column.
    StudioEditorView::Actions a;
    auto r = std::make_unique<StudioEditorView>(*store, std::move(a));
    r->resize(1120, 700);
    r->show();
    QCoreApplication::processEvents();
    StudioProperties* props = r->properties();
    QScrollBar* bar = props->scrollArea()->verticalScrollBar();
    for (EditorTool tool : {EditorTool::webcam, EditorTool::cursor, EditorTool::export_, EditorTool::frame}) {
        SCOPED_TRACE(int(tool));
        // Read at once, before any later layout pass could tidy up.
        store->setTool(tool);
        for (EditorTool shown : StudioTabs::tools(props->currentTab())) {
            QWidget* w = props->panel(shown);
            ASSERT_NE(w, nullptr);
            const int need = w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->sizeHint().height();
            EXPECT_GE(w->height(), need) << "a panel squeezed below its height";
        }
        QWidget* panel = props->panel(tool);
        EXPECT_EQ(bar->value(), std::min(panel->y(), bar->maximum()));
        EXPECT_GT(bar->maximum(), 0) << "the stack fits the column: nothing was checked";
    }
}

TEST_F(StudioFixture, TheCurrentAspectTileIsNoStepAnotherIsOne) {
    store->setTool(EditorTool::background);
    auto r = root();
    AspectSection* aspect = r->properties()->aspectSection();
    ASSERT_NE(aspect, nullptr);
    ASSERT_EQ(aspect->tiles().size(), 5u);
    aspect->tiles()[0]->click();  // Auto, already chosen
    EXPECT_EQ(store->undoDepth(), 0);
    aspect->tiles()[3]->click();
    EXPECT_EQ(store->settings().aspectRatio, AspectRatio::square);
    EXPECT_EQ(store->undoDepth(), 1);
    EXPECT_TRUE(aspect->tiles()[3]->isOn());
    EXPECT_FALSE(aspect->tiles()[0]->isOn());
}

TEST_F(StudioFixture, LayersListKeptClipsZoomsCaptionsAndMedia) {
    store->edit([](EditorSettings& s) {
        s.cutPoints = {2, 5};
        s.removedRanges = {{0, 2}};
        s.zoomMarkers = {ZoomMarker{"z", 6, 1, 1.5, 0.5, 0.5}};
        s.captions = {CaptionSegment{"c", 1, 2, "", std::nullopt}};
        s.musicTrack = allCases<MusicTrack>()[1];
        s.musicVolume = 0.125;
    });
    auto r = root();
    StudioLayersPanel* layers = r->layers();
    ASSERT_EQ(layers->clips().items.size(), 2u);
    EXPECT_EQ(layers->clips().items[0]->look().name, "Clip 1");
    EXPECT_EQ(layers->clips().items[0]->look().id, "2.0-5.0");
    EXPECT_EQ(layers->captions().items[0]->look().name, "Caption");
    EXPECT_FALSE(layers->zooms().empty->isVisibleTo(layers));
    EXPECT_TRUE(layers->media().box->isVisibleTo(layers));
    ASSERT_EQ(layers->media().items.size(), 1u);
    EXPECT_EQ(layers->media().items[0]->look().time, "13%");
    EXPECT_EQ(layers->lengthText(), "0:08");

    // A selection within 0.01 s lights its row; rows stay the same widgets.
    const int made = layers->rowsMade();
    store->setSelectedSegment(TimeRange{2.005, 4.995});
    EXPECT_TRUE(layers->clips().items[0]->look().selected);
    store->setSelectedSegment(TimeRange{2.02, 5});
    EXPECT_FALSE(layers->clips().items[0]->look().selected);
    EXPECT_EQ(layers->rowsMade(), made);

    layers->zooms().items[0]->click();
    EXPECT_EQ(store->selectedMarkerID(), std::optional<std::string>("z"));
    EXPECT_EQ(store->selectedSegment(), std::nullopt);
    EXPECT_EQ(store->tool(), EditorTool::zoom);
    EXPECT_NEAR(store->currentTime(), 6.2, 1e-9);

    store->edit([](EditorSettings& s) {
        s.zoomMarkers.clear();
        s.captions.clear();
        s.musicTrack = MusicTrack::none;
    });
    EXPECT_TRUE(layers->zooms().empty->isVisibleTo(layers));
    EXPECT_TRUE(layers->captions().empty->isVisibleTo(layers));
    EXPECT_FALSE(layers->media().box->isVisibleTo(layers));

    // Every clip cut: no rows, the group says how to get them back and the
    // header reads 0:00, not the recording's length; undo brings them back.
    EXPECT_FALSE(layers->clips().empty->isVisibleTo(layers));
    store->edit([](EditorSettings& s) { s.removedRanges = {{0, 2}, {2, 5}, {5, 10}}; });
    EXPECT_TRUE(layers->clips().items.empty());
    EXPECT_TRUE(layers->clips().empty->isVisibleTo(layers));
    EXPECT_EQ(layers->clips().empty->text(), QStringLiteral("No clips left \u2014 Ctrl+Z brings them back."));
    EXPECT_EQ(layers->lengthText(), "0:00");
    store->undo();
    EXPECT_EQ(layers->clips().items.size(), 2u);
    EXPECT_FALSE(layers->clips().empty->isVisibleTo(layers));
    EXPECT_EQ(layers->lengthText(), "0:08");
}

TEST_F(StudioFixture, ATakeWithOnlyAZoomMarkOpensWithItsZoom) {
    meta.clickTimestamps.clear();
    meta.clickPositions.clear();
    meta.zoomTimestamps = {2.708};
    store = open();
    auto r = root();
    StudioLayersPanel* layers = r->layers();
    ASSERT_EQ(layers->zooms().items.size(), 1u);
    EXPECT_FALSE(layers->zooms().empty->isVisibleTo(layers));
}

// The Studio shows the classic inspector's zoom panel: for a take with typing
// and no clicks its automatic zoom switch works and says it follows the typing.
TEST_F(StudioFixture, ATakeWithTypingOnlyCanSwitchItsAutomaticZoom) {
    meta.clickTimestamps.clear();
    meta.clickPositions.clear();
    meta.keyTimestamps = std::vector<double>{3, 3.2, 3.5};
    settle(*store);
    store = open();
    StudioEditorView r(*store, {});
    r.resize(1120, 700);
    r.show();
    QCoreApplication::processEvents();
    auto* panel = r.properties()->findChild<ZoomPanel*>();
    ASSERT_NE(panel, nullptr);
    VToggleButton* toggle = panel->autoToggle();
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(toggle->toolTip(), "Generate zooms at every recorded key press");
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(toggle);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Description), "Generate zooms at every recorded key press");
    EXPECT_FALSE(node->state().disabled);
    toggle->click();
    EXPECT_FALSE(store->settings().autoZoomEnabled);
    EXPECT_TRUE(store->settings().zoomMarkers.empty());
    EXPECT_EQ(toggle->options().trailing, "Off");
    toggle->click();
    EXPECT_TRUE(store->settings().autoZoomEnabled);
    EXPECT_EQ(store->settings().zoomMarkers.size(), 1u);
    // Wrapped hints settle their height over a few rounds of layout.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QDir().mkpath(VANTREL_TEST_ARTIFACTS "/studio");
    EXPECT_TRUE(panel->grab().save(QStringLiteral(VANTREL_TEST_ARTIFACTS "/studio/studio-zoom-panel-typing-only.png")));
}

TEST_F(StudioFixture, EscapeClosesTheShortcutsSheetAndBothSheetsKeepTheLiveTheme) {
    auto r = root();
    r->activateWindow();
    store->setShowShortcuts(true);
    ASSERT_NE(r->shortcutsSheet(), nullptr);
    EXPECT_FALSE(studioChrome(r->shortcutsSheet()));
    QTest::keyClick(r.get(), Qt::Key_Escape);
    EXPECT_FALSE(store->showShortcuts());
    EXPECT_EQ(r->shortcutsSheet(), nullptr);
}

TEST_F(StudioFixture, CtrlScrollZoomsOnlyTheTimelineUnderThePointerAndStopsWhenHidden) {
    auto a = root();
    auto otherStore = open();
    StudioEditorView::Actions actions;
    actions.panels = [](EditorTool) { return new QWidget; };
    StudioEditorView b(*otherStore, std::move(actions));
    b.resize(1120, 700);
    b.show();
    QCoreApplication::processEvents();
    store->setTimelineZoom(2);
    otherStore->setTimelineZoom(2);

    auto wheel = [](QWidget* target, QPoint angle, QPoint pixel = {}) {
        QWheelEvent e(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), pixel, angle, Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
        return QApplication::sendEvent(target, &e) && e.isAccepted();
    };
    StudioTracks* band = a->timeline()->tracks();
    QWidget* viewport = a->timeline()->trackArea()->viewport();
    hover(viewport, true);
    EXPECT_TRUE(a->timeline()->hovering());
    // Up zooms in by one press of +, down out; a touchpad's points in proportion.
    // A zooming wheel is taken: nothing around the band scrolls with it.
    EXPECT_TRUE(wheel(band, {0, 120}));
    EXPECT_NEAR(store->timelineZoom(), 3, 1e-12);
    EXPECT_EQ(otherStore->timelineZoom(), 2);
    EXPECT_TRUE(wheel(band, {0, -240}));
    EXPECT_NEAR(store->timelineZoom(), 3 / 1.5 / 1.5, 1e-12);
    EXPECT_TRUE(wheel(band, {0, -120}, {0, -30}));
    EXPECT_NEAR(store->timelineZoom(), 3 / 1.5 / 1.5 / std::sqrt(1.5), 1e-12);
    store->setTimelineZoom(1.9);
    // The band is as wide as the area times the zoom, and the badge shows it.
    EXPECT_NEAR(band->bandWidth(), viewport->width() * 1.9, 1);
    EXPECT_TRUE(a->timeline()->zoomBadge()->isVisible());
    store->setTimelineZoom(1.005);
    EXPECT_FALSE(a->timeline()->zoomBadge()->isVisible());
    hover(viewport, false);
    wheel(band, {0, 120});
    EXPECT_EQ(store->timelineZoom(), 1.005);

    a->hide();
    EXPECT_FALSE(a->timeline()->filtering());
    hover(viewport, true);
    wheel(band, {0, 120});
    EXPECT_EQ(store->timelineZoom(), 1.005);
    settle(*otherStore);
}

TEST_F(StudioFixture, ClipActionsFollowTheSelection) {
    store->edit([](EditorSettings& s) {
        s.cutPoints = {4};
        s.removedRanges = {{4, 10}};
        s.speedRanges = {SpeedRange{"r", 0, 4, 1.5}};
    });
    auto r = root();
    StudioTimeline* tl = r->timeline();
    EXPECT_FALSE(tl->deleteButton()->isVisibleTo(tl));
    EXPECT_FALSE(tl->restoreButton()->isVisibleTo(tl));
    store->setSelectedSegment(TimeRange{0, 4});
    EXPECT_TRUE(tl->deleteButton()->isVisibleTo(tl));
    EXPECT_TRUE(tl->clipSpeedGroup()->isVisibleTo(tl));
    for (auto* b : tl->clipSpeeds()) EXPECT_FALSE(b->selected());  // 1.5 is none of them
    store->setSelectedSegment(TimeRange{4, 10});
    EXPECT_TRUE(tl->restoreButton()->isVisibleTo(tl));
    EXPECT_FALSE(tl->deleteButton()->isVisibleTo(tl));
    EXPECT_FALSE(tl->clipSpeedGroup()->isVisibleTo(tl));
    tl->restoreButton()->click();
    EXPECT_TRUE(store->settings().removedRanges.empty());
    EXPECT_EQ(store->selectedSegment(), std::nullopt);
    // The output speed outside 1, 1.5, 2 lights none.
    store->setSpeed(1.25);
    for (auto* b : tl->outputSpeeds()) EXPECT_FALSE(b->selected());
    store->seek(75.9 / 10);
    EXPECT_EQ(tl->clockText(), "0:07");
    EXPECT_EQ(tl->durationText(), "0:10");
}

}  // namespace
}  // namespace vantrel::test

namespace vantrel::test {
namespace {

TEST_F(StudioFixture, EveryControlIsATabStopWithANameInWords) {
    store->setSelectedSegment(TimeRange{0, 10});
    store->setTimelineZoom(2);
    auto r = root();
    const auto stops = KeyboardFocus::readingOrder(r.get());
    QStringList names;
    for (QWidget* w : stops) {
        if (!w->isVisibleTo(r.get())) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        const QString name = a->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << w->metaObject()->className();
        names << name;
    }
    for (const char* expected :
         {"Back to your recordings", "Move — select and scrub (Esc)", "Undo (Ctrl+Z)", "Export", "Clip 1", "Play",
          "Output speed 1×", "Split", "Delete", "Clip speed 1×", "Reset", "Motion"})
        EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                                [&](const QString& n) { return n.startsWith(QString::fromUtf8(expected)); }))
            << expected << " is no tab stop";
    // A group of options is one stop, its chosen option: the others are not stops.
    for (const char* other : {"Output speed 1.5×", "Clip speed 2×", "Style"})
        EXPECT_FALSE(names.contains(QString::fromUtf8(other))) << other << " is a second stop of its group";
    // The modes and tabs tell which one is chosen.
    QAccessibleInterface* move = QAccessible::queryAccessibleInterface(r->toolbar()->moveButton());
    EXPECT_TRUE(move->state().checked);
    store->setAddingZoom(true);
    EXPECT_FALSE(move->state().checked);
}

}  // namespace
}  // namespace vantrel::test
