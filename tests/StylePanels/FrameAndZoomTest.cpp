// The frame and zoom panels on a generated recording: what shows for each
// aspect, crop and mode, the undo step of each choice and drag, and the
// zoom rows' texts, highlights and long lists.
#include "Design/CardIconButton.h"
#include "Design/InspectorAction.h"
#include "Design/KeyCap.h"
#include "Design/KeyedRowList.h"
#include "Design/Theme.h"
#include "Design/ThemedLabel.h"
#include "Design/VOption.h"
#include "Editor/Inspector/CappedScrollArea.h"
#include "Editor/Inspector/FramePanel.h"
#include "Editor/Inspector/ZoomPanel.h"
#include "Editor/Inspector/ZoomRow.h"
#include "StylePanels/StylePanelsTestSupport.h"

#include <QtWidgets/QScrollBar>

namespace vantrel::test {
namespace {

// Drives the frame and zoom panels through their own buttons and sliders and through direct store
// edits, then compares the widgets with the store's settings, modes and undo depth. Modes such as
// cropping, aiming and adding a zoom live in the store beside the settings and must leave the undo
// depth alone, while a choice or a whole drag adds one step. Zoom rows are created lazily, so a
// test that needs rows further down the list runs the event loop before asking for them. Changes
// to meta have to come before the store is opened.
struct PanelFixture : ::testing::Test, Fixture {
    // Outlives window, which is declared later and so destroyed first, together with the use its
    // panels make of this store.
    std::unique_ptr<EditorStore> store;
    Window window;

    void SetUp() override { Theme::shared().apply(Theme::Preset::vezar); }
    void TearDown() override {
        if (store) settle(*store);
    }
    template <class Panel>
    Panel* show() {
        // A store the test opened itself is kept, which lets the long-list test fill in its
        // markers before the panel exists.
        if (!store) store = open();
        auto* panel = window.add(new Panel(*store));
        window.show(320);
        return panel;
    }
};

// ---- frame ---------------------------------------------------------------------------

TEST_F(PanelFixture, FollowCursorShowsOnlyForAFixedAspectAndEachFlipIsOneStep) {
    auto* panel = show<FramePanel>();
    // Follow is switched on while the aspect is still automatic, to show that the aspect alone
    // hides the toggle and that the value survives until a fixed aspect reveals it.
    store->edit([](EditorSettings& s) { s.cursorFollow = true; });
    const int base = store->undoDepth();
    EXPECT_FALSE(panel->followToggle()->isVisibleTo(panel));  // "Auto" hides it, whatever it holds
    EXPECT_FALSE(panel->followHint()->isVisibleTo(panel));
    // Choosing the aspect that is already set must not add a step.
    click(panel->aspectOption(AspectRatio::auto_));
    EXPECT_EQ(store->undoDepth(), base);
    click(panel->aspectOption(AspectRatio::vertical));
    EXPECT_EQ(store->undoDepth(), base + 1);
    EXPECT_TRUE(panel->aspectOption(AspectRatio::vertical)->isOn());
    EXPECT_EQ(panel->followToggle()->options().title, "Follow Cursor: On");
    EXPECT_TRUE(panel->followToggle()->isOn());
    EXPECT_TRUE(panel->followHint()->isVisibleTo(panel));
    click(panel->followToggle());
    EXPECT_EQ(store->undoDepth(), base + 2);
    EXPECT_FALSE(store->settings().cursorFollow);
    EXPECT_EQ(panel->followToggle()->options().title, "Follow Cursor");
    // The hint needs follow to be on as well as a fixed aspect: the toggle is still there, but its
    // explanation goes.
    EXPECT_FALSE(panel->followHint()->isVisibleTo(panel));
    // The window frame's labels name no other system; the stored values stay.
    EXPECT_EQ(panel->frameOption(WindowFrame::macosLight)->accessibleText(), "Light window");
    click(panel->frameOption(WindowFrame::macosDark));
    EXPECT_EQ(store->settings().windowFrame, WindowFrame::macosDark);
}

TEST_F(PanelFixture, TheCropToggleReadsTheCropAndTheModeAndDoneKeepsOnlyARealRectangle) {
    auto* panel = show<FramePanel>();
    struct Row {
        const char* name;
        std::optional<CropRect> crop;
        bool cropping;
        const char* title;
        std::optional<QString> trailing;
        bool reset;
    };
    // The trailing text is width by height in whole percent, so 0.9 and 0.75 give 90×75%. While
    // cropping, that text and the reset button both go although the crop is still stored. In the
    // last row 1e300 stops at the largest signed 64-bit integer, and -0.004, which is -0.4%, reads
    // as 0 without a minus sign.
    const std::vector<Row> rows{
        {"no crop", std::nullopt, false, "Crop video", std::nullopt, false},
        {"a crop", CropRect{0.05, 0.1, 0.9, 0.75}, false, "Edit crop", QStringLiteral("90×75%"), true},
        {"cropping", CropRect{0.05, 0.1, 0.9, 0.75}, true, "Adjusting crop…", std::nullopt, false},
        {"a crop from an edited file", CropRect{0, 0, 1e300, -0.004}, false, "Edit crop",
         QStringLiteral("9223372036854775807×0%"), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Ends the crop mode the previous row may have left on; otherwise the row after "cropping"
        // would still show the editor.
        store->setCropping(false);
        store->edit([&](EditorSettings& s) { s.crop = r.crop; });
        // Crop mode starts after the crop is stored, so the stored value is in place when editing
        // begins.
        if (r.cropping) store->startCrop();
        EXPECT_EQ(panel->cropToggle()->options().title, QString::fromUtf8(r.title));
        EXPECT_EQ(panel->cropToggle()->options().trailing, r.trailing);
        EXPECT_EQ(panel->cropToggle()->isOn(), r.cropping);
        EXPECT_EQ(panel->resetButton()->isVisibleTo(panel), r.reset);
        EXPECT_EQ(panel->cropEditor()->isVisibleTo(panel), r.cropping);
    }
    EXPECT_EQ(panel->cropToggle()->toolTip(), "Adjust the visible area — drag the frame like on your phone");

    // Leaving crop mode by the toggle or Cancel keeps the crop; Done stores the edited one.
    const CropRect kept{0.05, 0.1, 0.9, 0.75};
    store->setCropping(false);
    store->edit([&](EditorSettings& s) { s.crop = kept; });
    // The two widgets have different types, and a braced list in a range loop needs one common
    // type, hence the casts.
    for (QWidget* leave : {static_cast<QWidget*>(panel->cropToggle()), static_cast<QWidget*>(panel->cancelButton())}) {
        store->startCrop();
        store->setCropRect({0.2, 0.2, 0.5, 0.5});
        // Read after the rectangle was moved, so the comparison below covers only the act of
        // leaving.
        const int before = store->undoDepth();
        click(leave);
        EXPECT_FALSE(store->cropping());
        EXPECT_EQ(store->settings().crop, kept);
        EXPECT_EQ(store->undoDepth(), before);
    }
    store->startCrop();
    // A width of 0.01 is too narrow to count as a crop. Done still leaves crop mode but keeps the
    // earlier crop and adds no step.
    store->setCropRect({0.2, 0.2, 0.01, 0.5});
    int before = store->undoDepth();
    click(panel->doneButton());
    EXPECT_FALSE(store->cropping());
    EXPECT_EQ(store->settings().crop, kept);
    EXPECT_EQ(store->undoDepth(), before);
    store->startCrop();
    store->setCropRect({0.2, 0.2, 0.5, 0.5});
    click(panel->doneButton());
    EXPECT_EQ(store->settings().crop, (CropRect{0.2, 0.2, 0.5, 0.5}));
    // The depth read before the rejected rectangle still serves as the base, since that attempt
    // added nothing; only the second Done counts.
    EXPECT_EQ(store->undoDepth(), before + 1);

    // Locks shape only the rectangle being edited; "Free" leaves it alone.
    store->startCrop();
    // A full copy, compared at the end to show that neither the locks nor the moved rectangle
    // reach the stored settings before Done.
    const EditorSettings settings = store->settings();
    store->setCropRect({0.1, 0.1, 0.3, 0.6});
    click(panel->lockOption(CropAspectLock::free));
    EXPECT_EQ(store->cropRect(), (CropRect{0.1, 0.1, 0.3, 0.6}));
    click(panel->lockOption(CropAspectLock::square));
    EXPECT_TRUE(panel->lockOption(CropAspectLock::square)->isOn());
    // Square means equal in pixels, not in fractions. On a 1920 by 1080 picture a square 648
    // pixels high is 0.6 of the height but only 0.3375 of the width. One pixel of difference is
    // allowed.
    EXPECT_NEAR(store->cropRect().width * 1920, store->cropRect().height * 1080, 1);
    EXPECT_EQ(store->settings(), settings);
}

TEST_F(PanelFixture, TheRadiusShowsWholePixelsAndADragIsOneStep) {
    auto* panel = show<FramePanel>();
    EXPECT_EQ(panel->radiusRow()->valueText(), "12px");
    // The fraction is dropped, not rounded: 7.9 reads as 7px.
    store->edit([](EditorSettings& s) { s.borderRadius = 7.9; });
    EXPECT_EQ(panel->radiusRow()->valueText(), "7px");
    const int before = store->undoDepth();
    dragSlider(panel->radiusRow()->slider(), 0.25, {0.4, 0.6, 0.9});
    EXPECT_EQ(store->undoDepth(), before + 1);
    EXPECT_GT(store->settings().borderRadius, 25);
}

// ---- zoom ----------------------------------------------------------------------------

ZoomMarker marker(const std::string& id, double time, double duration, double amount) {
    // The last two values are the same for each marker made here, so markers differ only in id,
    // time, duration and amount.
    return ZoomMarker{id, time, duration, amount, 0.5, 0.5};
}

TEST_F(PanelFixture, PlacingAZoomCancelsAReAimAndTheButtonAndHintFollowTheMode) {
    auto* panel = show<ZoomPanel>();
    store->edit([](EditorSettings& s) { s.zoomMarkers.clear(); });
    EXPECT_FALSE(panel->list()->isVisibleTo(panel));  // no rows, no empty-list text
    store->edit([](EditorSettings& s) { s.zoomMarkers = {marker("a", 1, 5, 1.3), marker("b", 4, 2, 1.5)}; });
    EXPECT_TRUE(panel->list()->isVisibleTo(panel));
    // Aiming is by index, so this is marker "b". It is started first so that the add button has a
    // mode to cancel: aiming and adding must not be on together.
    store->toggleAim(1);
    click(panel->addButton());
    EXPECT_EQ(store->aimingIndex(), std::nullopt);
    EXPECT_TRUE(store->addingZoom());
    EXPECT_EQ(panel->addButton()->options().title, "Click on preview…");
    EXPECT_TRUE(panel->addButton()->options().active);
    EXPECT_TRUE(panel->addHint()->text().startsWith("Click anywhere on the preview"));
    // A second click leaves the adding mode without placing a marker.
    click(panel->addButton());
    EXPECT_FALSE(store->addingZoom());
    EXPECT_EQ(panel->addButton()->options().title, "Add zoom at playhead");
    EXPECT_TRUE(panel->addHint()->text().startsWith("Pause where you want to zoom in"));
    EXPECT_EQ(store->undoDepth(), 2);  // the two edits above: modes are no steps
}

TEST_F(PanelFixture, ZoomRowsShowTheirPlaceTimeAndAmount) {
    auto* panel = show<ZoomPanel>();
    store->edit([](EditorSettings& s) {
        s.zoomMarkers = {marker("a", 2, 3, 1.3), marker("b", 14, 5, 3.0), marker("c", 65.7, 0.25, 1.05),
                         marker("d", 70, 1, 0.5)};
    });
    QCoreApplication::processEvents();  // rows below the list's fold come on the next turn
    struct Row {
        const char* id;
        const char* jump;
        const char* amount;
        double slider;
    };
    // The number comes from the marker's position, and the time drops its fraction, so 65.7 reads
    // as 1:05. The amount text is (amount - 1) × 100 without limits, while the slider is held to
    // 10 to 150: 3.0 shows 200% with the slider at 150, and 0.5 shows -50% with it at 10.
    for (const Row& r : {Row{"a", "#1 · 0:02 · 3.0s", "30%", 30}, Row{"b", "#2 · 0:14 · 5.0s", "200%", 150},
                         Row{"c", "#3 · 1:05 · 0.2s", "5%", 10}, Row{"d", "#4 · 1:10 · 1.0s", "-50%", 10}}) {
        SCOPED_TRACE(r.id);
        ZoomRow* row = panel->row(r.id);
        // A row that has not been made yet comes back null, so the test stops here instead of
        // dereferencing it.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->jumpButton()->text(), QString::fromUtf8(r.jump));
        EXPECT_EQ(row->amountText()->text(), r.amount);
        EXPECT_EQ(row->amountSlider()->value(), r.slider);
    }
    // Moving the slider sets the amount to 1 + the value / 100.
    VSlider* slider = panel->row("b")->amountSlider();
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Left);
    // The key moves from the slider's limited 150, not from the 200% in the text: one step of 5
    // gives 145, and 1 + 145 / 100 is 2.45.
    EXPECT_DOUBLE_EQ(store->settings().zoomMarkers[1].amount, 2.45);
    EXPECT_EQ(panel->row("b")->amountText()->text(), "145%");
    EXPECT_EQ(store->undoDepth(), 2);
}

TEST_F(PanelFixture, AnAmountDragIsOneStepAndNoneBackAtItsStart) {
    auto* panel = show<ZoomPanel>();
    store->edit([](EditorSettings& s) { s.zoomMarkers = {marker("a", 2, 3, 1.3)}; });
    VSlider* slider = panel->row("a")->amountSlider();
    // The thumb for 30% sits at (30 - 10) / (150 - 10), about 0.143, and the drag has to begin
    // there.
    const double start = SliderMath::fraction(30, 10, 150);
    dragSlider(slider, start, {0.3, 0.6, 0.9});
    EXPECT_EQ(store->undoDepth(), 2);
    // Ending at 0.9 is about 136%, an amount near 2.36.
    EXPECT_GT(store->settings().zoomMarkers[0].amount, 2);
    store->undo();
    EXPECT_DOUBLE_EQ(store->settings().zoomMarkers[0].amount, 1.3);
    dragSlider(slider, start, {0.5, 0.9, start});
    EXPECT_DOUBLE_EQ(store->settings().zoomMarkers[0].amount, 1.3);
    // Undo has already taken back the first drag, so the one remaining step is the edit that
    // placed the marker. The drag that returned to its start added none.
    EXPECT_EQ(store->undoDepth(), 1);
}

TEST_F(PanelFixture, TheSelectedAndTheReAimedRowsAreHighlightedAndTheirButtonsAct) {
    auto* panel = show<ZoomPanel>();
    store->edit([](EditorSettings& s) {
        s.zoomMarkers = {marker("a", 1, 2, 1.3), marker("b", 4, 2, 1.3), marker("c", 7, 2, 1.3)};
    });
    QCoreApplication::processEvents();
    click(panel->row("b")->jumpButton());
    EXPECT_EQ(store->selectedMarkerID(), "b");
    // The jump lands inside the marker, which runs from 4 to 6, rather than exactly on its start.
    EXPECT_DOUBLE_EQ(store->currentTime(), 4.2);
    EXPECT_TRUE(panel->row("b")->highlighted());
    EXPECT_FALSE(panel->row("a")->highlighted());
    EXPECT_EQ(panel->row("b")->jumpButton()->toolTip(), "Jump to this zoom");

    click(panel->row("c")->aimButton());
    EXPECT_EQ(store->aimingIndex(), 2);
    EXPECT_TRUE(panel->row("c")->highlighted());
    EXPECT_TRUE(panel->row("c")->aimButton()->options().active);
    EXPECT_EQ(panel->row("c")->aimButton()->options().help, "Cancel re-aim");
    EXPECT_EQ(panel->row("a")->aimButton()->options().help, "Re-aim zoom focus");
    // Moving to 0 makes an unwanted seek visible, because marker "c" starts at 7.
    store->seek(0);
    click(panel->row("c")->aimButton());  // ends re-aiming without seeking
    EXPECT_EQ(store->aimingIndex(), std::nullopt);
    EXPECT_EQ(store->currentTime(), 0);
    EXPECT_FALSE(panel->row("c")->highlighted());

    // Index 1 is "b", which is also still the selected marker. Removing it has to clear both
    // references; an aiming index left at 1 would then point at "c".
    store->toggleAim(1);
    click(panel->row("b")->removeButton());
    EXPECT_EQ(store->selectedMarkerID(), std::nullopt);
    EXPECT_EQ(store->aimingIndex(), std::nullopt);
    EXPECT_EQ(panel->rows()->ids(), (std::vector<std::string>{"a", "c"}));
    // Rows are found by id but numbered by position, so "c" goes from #3 to #2.
    EXPECT_EQ(panel->row("c")->jumpButton()->text(), "#2 · 0:07 · 2.0s");
    EXPECT_EQ(panel->row("c")->removeButton()->toolTip(), "Remove zoom");
}

TEST_F(PanelFixture, WithNothingToWorkOnTheZoomActionsAreDisabledAndSayWhy) {
    // The recording is emptied before show(), since the store is opened there and the panel takes
    // its state from it.
    meta.duration = 0;
    meta.cursorPositions.clear();
    meta.clickTimestamps.clear();
    meta.clickPositions.clear();
    auto* panel = show<ZoomPanel>();
    EXPECT_FALSE(panel->addButton()->isEnabled());
    EXPECT_FALSE(panel->autoToggle()->isEnabled());
    EXPECT_EQ(panel->autoToggle()->toolTip(), "No clicks, key presses or scrolls were recorded in this video");
}

TEST_F(PanelFixture, AutoZoomTogglesAsOneStepAndShowsOnOrOff) {
    auto* panel = show<ZoomPanel>();
    EXPECT_EQ(panel->autoToggle()->toolTip(), "Generate zooms at every recorded click");
    // Both values are computed before the first click, so the loop flips the setting and then
    // restores it, whatever it started as.
    for (bool on : {!store->settings().autoZoomEnabled, store->settings().autoZoomEnabled}) {
        SCOPED_TRACE(on);
        const int before = store->undoDepth();
        click(panel->autoToggle());
        EXPECT_EQ(store->settings().autoZoomEnabled, on);
        EXPECT_EQ(panel->autoToggle()->isOn(), on);
        EXPECT_EQ(panel->autoToggle()->options().trailing, on ? "On" : "Off");
        EXPECT_EQ(store->undoDepth(), before + 1);
    }
    // The ids cover the whole list, including rows not yet made, so their count can be compared
    // with the markers.
    EXPECT_EQ(panel->rows()->ids().size(), store->settings().zoomMarkers.size());
}

TEST_F(PanelFixture, FiveHundredZoomsMakeRowsOnlyNearTheVisibleList) {
    store = open();
    store->edit([](EditorSettings& s) {
        s.zoomMarkers.clear();
        // The 0.02 second spacing puts m499 at 9.98, which the last check reads as 0:09.
        for (int i = 0; i < 500; ++i) s.zoomMarkers.push_back(marker("m" + std::to_string(i), i * 0.02, 0.3, 1.3));
    });
    auto* panel = show<ZoomPanel>();
    // The window is made tall so that the list's height of 224 comes from its own cap and not from
    // lack of room.
    window.w.resize(320, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->list()->height(), 224);
    EXPECT_LT(panel->rows()->madeCount(), 20);
    EXPECT_NE(panel->row("m0"), nullptr);
    EXPECT_EQ(panel->row("m499"), nullptr);
    // A change of one marker reaches its row in place.
    store->setMarkerAmount("m1", 70);
    EXPECT_EQ(panel->row("m1")->amountText()->text(), "70%");
    panel->list()->verticalScrollBar()->setValue(panel->list()->verticalScrollBar()->maximum());
    // Scrolling alone does not make the rows; the bottom ones exist after the event loop has run.
    QCoreApplication::processEvents();
    ASSERT_NE(panel->row("m499"), nullptr);
    EXPECT_EQ(panel->row("m499")->jumpButton()->text(), "#500 · 0:09 · 0.3s");
}

}  // namespace
}  // namespace vantrel::test
