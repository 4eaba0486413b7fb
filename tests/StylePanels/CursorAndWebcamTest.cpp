// The cursor and webcam panels on a generated recording: what shows for the
// recorded data and the settings, the texts of stored values, and the undo
// step of each choice and drag.
#include "Design/KeyCap.h"
#include "Design/Theme.h"
#include "Design/ThemedLabel.h"
#include "Design/VCard.h"
#include "Design/VColorDot.h"
#include "Design/VOption.h"
#include "Editor/Inspector/CursorPanel.h"
#include "Editor/Inspector/CursorStyleGlyph.h"
#include "Editor/Inspector/WebcamPanel.h"
#include "StylePanels/StylePanelsTestSupport.h"

namespace vantrel::test {
namespace {

// Builds a cursor or webcam panel over an EditorStore, changes it through clicks, drags or
// store->edit, and reads back widgets, stored settings and undo depth. Data runs both ways: a
// click must reach store->settings(), and an edit of the store must reach the panel's texts and
// visibility. The recording is described by meta, which has to be altered before show() opens the
// store, because show() keeps a store that is already open. Undo checks compare against a depth
// read after the preparing edits, so only the tested gestures count.
struct StyleFixture : ::testing::Test, Fixture {
    // Declared before window, so it is destroyed after it: panels shown in the window are built on
    // a reference to this store.
    std::unique_ptr<EditorStore> store;
    Window window;

    void SetUp() override { Theme::shared().apply(Theme::Preset::vezar); }
    void TearDown() override {
        // The store can be null here: the disabled-toggle test resets it after each row, and a
        // test may stop before opening one.
        if (store) settle(*store);
    }
    template <class Panel>
    Panel* show() {
        if (!store) store = open();
        auto* panel = window.add(new Panel(*store));
        window.show(320);
        return panel;
    }
    // Call this before show(), which opens the store. The file holds plain text, so the webcam
    // tests rest on its name and presence, not on a decodable movie. A failed assertion here
    // returns from this helper only, not from the calling test.
    void withCamera() {
        meta.webcam = "webcam.mov";
        ASSERT_TRUE(tryWriteFileAtomically(folder / "webcam.mov", "not a movie"));
    }
};

// ---- cursor --------------------------------------------------------------------------

TEST_F(StyleFixture, ToggleWithoutRecordedDataAreDisabledAndSayWhy) {
    struct Row {
        const char* name;
        bool samples, clicks;
    };
    // Each kind of data is taken away alone, which proves the toggles independent: without samples
    // only the smooth cursor is disabled, without clicks only the click sounds.
    for (const Row& r : {Row{"both", true, true}, Row{"no samples", false, true}, Row{"no clicks", true, false}}) {
        SCOPED_TRACE(r.name);
        // Starting again from the sample keeps one row's cleared lists from leaking into the next.
        meta = sampleMeta();
        if (!r.samples) meta.cursorPositions.clear();
        // The comma joins both clears into one statement, so the condition guards the two
        // together.
        if (!r.clicks) meta.clickTimestamps.clear(), meta.clickPositions.clear();
        store = open();
        CursorPanel panel(*store);
        EXPECT_EQ(panel.smoothToggle()->isEnabled(), r.samples);
        EXPECT_EQ(panel.smoothToggle()->toolTip(), r.samples ? "Draw a smooth, resizable cursor on top of the video"
                                                             : "No cursor path was recorded in this video");
        EXPECT_EQ(panel.clickSoundsToggle()->isEnabled(), r.clicks);
        EXPECT_EQ(panel.clickSoundsToggle()->toolTip(), r.clicks ? "Add a subtle click sound at every recorded click"
                                                                 : "No clicks were recorded in this video");
        settle(*store);
        store.reset();
    }
}

TEST_F(StyleFixture, TheSmoothCursorRevealsItsControlsAndEachChoiceIsOneStep) {
    auto* panel = show<CursorPanel>();
    store->edit([](EditorSettings& s) { s.syntheticCursor = false; });
    // Read after the preparing edit, so that edit is not counted among the three steps expected
    // below.
    const int base = store->undoDepth();
    EXPECT_FALSE(panel->details()->isVisibleTo(panel));
    click(panel->smoothToggle());
    EXPECT_TRUE(panel->details()->isVisibleTo(panel));
    EXPECT_EQ(panel->smoothToggle()->options().trailing, "On");
    click(panel->styleOption(CursorStyle::arrow));  // already on
    click(panel->styleOption(CursorStyle::ring));
    EXPECT_EQ(store->settings().cursorStyle, CursorStyle::ring);
    // Dots are counted from zero in the order of the preset cursor colours, so 3 is the fourth,
    // "#ef4444".
    click(panel->colorDot(3));
    EXPECT_EQ(store->settings().cursorColor, "#ef4444");
    // Four clicks gave three steps: the toggle, the ring and the colour. Choosing the arrow, which
    // was already selected, added none.
    EXPECT_EQ(store->undoDepth(), base + 3);
    // The dot's glyph takes the new colour although the ring is the chosen style, so the colour is
    // not limited to the selected option.
    EXPECT_EQ(panel->styleGlyph(CursorStyle::dot)->color(), QColor(0xef, 0x44, 0x44));
    click(panel->smoothToggle());
    EXPECT_FALSE(panel->details()->isVisibleTo(panel));
    EXPECT_EQ(store->settings().cursorStyle, CursorStyle::ring);  // kept while hidden
}

TEST_F(StyleFixture, StoredCursorValuesReadAsTheirTexts) {
    auto* panel = show<CursorPanel>();
    struct Row {
        const char* colour;
        int dot;  // selected, or -1
        QColor glyph;
    };
    // Matching a dot ignores letter case, so "#FFFFFF" selects dot 1. Unreadable text draws in the
    // fallback 0a0a0a, which is also dot 0's colour, yet no dot is selected.
    for (const Row& r : {Row{"#FFFFFF", 1, Qt::white}, Row{"#123456", -1, QColor(0x12, 0x34, 0x56)},
                         Row{"nonsense", -1, QColor(0x0a, 0x0a, 0x0a)}}) {
        SCOPED_TRACE(r.colour);
        store->edit([&](EditorSettings& s) { s.cursorColor = r.colour; });
        for (int i = 0; i < 8; ++i) EXPECT_EQ(panel->colorDot(i)->selected(), i == r.dot) << i;
        EXPECT_EQ(panel->styleGlyph(CursorStyle::arrow)->color(), r.glyph);
    }
    struct Text {
        double value;
        const char* playfulness;
        const char* size;
        const char* anchor;
    };
    // One number feeds three scales. Playfulness drops the fraction (65.9 gives 65%), size keeps
    // one decimal, and the anchor is a fraction shown times 100 (0.25 gives 25%). 1e300 must stop
    // at the largest signed 64-bit integer instead of overflowing; a null size skips that check.
    for (const Text& t :
         {Text{65.9, "Playfulness · 65%", "65.9×", "6590%"}, Text{0.25, "Playfulness · 0%", "0.2×", "25%"},
          Text{1e300, "Playfulness · 9223372036854775807%", nullptr, "9223372036854775807%"}}) {
        SCOPED_TRACE(t.value);
        store->edit([&](EditorSettings& s) {
            s.cursorPlayfulness = t.value, s.cursorScale = t.value, s.cursorAnchorX = t.value;
        });
        EXPECT_EQ(panel->playfulnessLabel()->text(), QString::fromUtf8(t.playfulness));
        if (t.size) EXPECT_EQ(CursorPanel::sizeText(t.value), QString::fromUtf8(t.size));
        EXPECT_EQ(panel->anchorXRow()->valueText(), t.anchor);
    }
}

TEST_F(StyleFixture, CalibrationShowsWhileAFixedAspectFollowsTheCursor) {
    auto* panel = show<CursorPanel>();
    struct Row {
        AspectRatio aspect;
        bool follow, shown;
    };
    // Both conditions are needed, so each is missing once. The last row leaves the card shown,
    // which the clicks below depend on.
    for (const Row& r : {Row{AspectRatio::auto_, true, false}, Row{AspectRatio::vertical, false, false},
                         Row{AspectRatio::vertical, true, true}}) {
        store->edit([&](EditorSettings& s) { s.aspectRatio = r.aspect, s.cursorFollow = r.follow; });
        EXPECT_EQ(panel->calibrationCard()->isVisibleTo(panel), r.shown);
    }
    EXPECT_EQ(panel->anchorOption(CursorAnchorPreset::bottomCenter)->accessibleText(),
              "Bottom-center, Recommended for portrait");
    EXPECT_FALSE(panel->customAnchor()->isVisibleTo(panel));
    const int base = store->undoDepth();
    click(panel->anchorOption(CursorAnchorPreset::center));  // already on
    EXPECT_EQ(store->undoDepth(), base);
    click(panel->anchorOption(CursorAnchorPreset::custom));
    EXPECT_TRUE(panel->customAnchor()->isVisibleTo(panel));
    EXPECT_EQ(panel->anchorXRow()->valueText(), "50%");
    EXPECT_EQ(panel->anchorYRow()->valueText(), "50%");
    // Three moves within one drag add one step; the other of the two counted below came from
    // choosing the custom anchor.
    dragSlider(panel->anchorYRow()->slider(), 0.5, {0.6, 0.7, 0.9});
    EXPECT_EQ(store->undoDepth(), base + 2);
    EXPECT_NEAR(store->settings().cursorAnchorY, 0.9, 0.011);
    // This drag passes through 0.1 but ends where it began, so the depth stays the same.
    dragSlider(panel->anchorXRow()->slider(), 0.5, {0.1, 0.5});
    EXPECT_EQ(store->undoDepth(), base + 2);
    // A preset hides the custom sliders without overwriting their stored values, so Y is still
    // about 0.9.
    click(panel->anchorOption(CursorAnchorPreset::left));
    EXPECT_FALSE(panel->customAnchor()->isVisibleTo(panel));
    EXPECT_NEAR(store->settings().cursorAnchorY, 0.9, 0.011);  // kept
}

// ---- webcam --------------------------------------------------------------------------

TEST_F(StyleFixture, WithACameraTheBubbleHidesShowsAndTakesCornersAndShapes) {
    withCamera();
    auto* panel = show<WebcamPanel>();
    ASSERT_TRUE(store->hasWebcamVideo());
    EXPECT_EQ(panel->visibleToggle()->options().title, "Visible");
    EXPECT_EQ(panel->visibleToggle()->options().systemImage, "video");
    EXPECT_TRUE(panel->cornerOption(WebcamCorner::bottomLeft)->isOn());
    EXPECT_EQ(panel->sizeRow()->valueText(), "20%");
    EXPECT_TRUE(panel->shapeOption(WebcamShape::circle)->isOn());
    EXPECT_EQ(panel->cornerOption(WebcamCorner::topRight)->accessibleText(), "Top Right");

    const int base = store->undoDepth();
    click(panel->visibleToggle());
    EXPECT_EQ(panel->visibleToggle()->options().title, "Hidden");
    EXPECT_EQ(panel->visibleToggle()->options().systemImage, "video.slash");
    EXPECT_FALSE(panel->placement()->isVisibleTo(panel));
    EXPECT_EQ(store->undoDepth(), base + 1);
    click(panel->visibleToggle());
    EXPECT_TRUE(panel->placement()->isVisibleTo(panel));

    click(panel->cornerOption(WebcamCorner::topRight));
    // Hiding, showing again and choosing a corner make three steps.
    EXPECT_EQ(store->undoDepth(), base + 3);
    EXPECT_TRUE(panel->cornerOption(WebcamCorner::topRight)->isOn());
    EXPECT_FALSE(panel->cornerOption(WebcamCorner::bottomLeft)->isOn());
    click(panel->cornerOption(WebcamCorner::topRight));
    EXPECT_EQ(store->undoDepth(), base + 3);
    click(panel->shapeOption(WebcamShape::rounded));
    click(panel->shapeOption(WebcamShape::rounded));
    EXPECT_EQ(store->undoDepth(), base + 4);

    // Dragged elsewhere on the stage, no corner is on.
    store->moveWebcam(0.5, 0.5);
    for (WebcamCorner c : allCases<WebcamCorner>()) EXPECT_FALSE(panel->cornerOption(c)->isOn());
}

TEST_F(StyleFixture, ASizeDragIsOneStepThatUndoRestoresAndAStoredSizeReadsWhole) {
    withCamera();
    auto* panel = show<WebcamPanel>();
    store->edit([](EditorSettings& s) { s.webcamSize = 27.9; });
    EXPECT_EQ(panel->sizeRow()->valueText(), "27%");
    const int base = store->undoDepth();
    // The drag has to start at the thumb: (27.9 - 10) / (35 - 10) is about 0.716. Ending at 0.95
    // gives about 33.75, hence the check for more than 32.
    dragSlider(panel->sizeRow()->slider(), SliderMath::fraction(27.9, 10, 35), {0.6, 0.7, 0.8, 0.95});
    EXPECT_EQ(store->undoDepth(), base + 1);
    EXPECT_GT(store->settings().webcamSize, 32);
    store->undo();
    // Undo must bring back the exact stored 27.9, not the 27 that the row displays.
    EXPECT_EQ(store->settings().webcamSize, 27.9);
}

TEST_F(StyleFixture, WithoutACameraEverythingIsShownDisabledAndDimmed) {
    auto* panel = show<WebcamPanel>();
    ASSERT_FALSE(store->hasWebcamVideo());
    EXPECT_EQ(panel->visibleToggle()->options().title, "No camera track");
    EXPECT_FALSE(panel->visibleToggle()->isEnabled());
    EXPECT_FALSE(panel->visibleToggle()->isOn());
    ASSERT_NE(panel->noCameraHint(), nullptr);
    EXPECT_TRUE(panel->noCameraHint()->text().startsWith("Turn on Camera in the recorder"));
    // Unlike a bubble hidden by its toggle, a missing camera leaves the placement controls visible
    // and only disables them.
    EXPECT_TRUE(panel->placement()->isVisibleTo(panel));
    EXPECT_FALSE(panel->placement()->isEnabled());
    for (WebcamCorner c : allCases<WebcamCorner>()) EXPECT_FALSE(panel->cornerOption(c)->isOn());
    EXPECT_TRUE(panel->shapeOption(WebcamShape::circle)->isOn());
    // Comparing whole settings also catches a disabled click that changes a field other than
    // corner or shape.
    const EditorSettings before = store->settings();
    click(panel->cornerOption(WebcamCorner::topLeft));
    click(panel->shapeOption(WebcamShape::rounded));
    EXPECT_EQ(store->settings(), before);

    // The disabled slider is drawn at half opacity: its thumb's accent is faint.
    VSlider* slider = panel->sizeRow()->slider();
    const QImage image = picture(slider);
    // The offsets lead from the frame's corner, past the thumb's current offset, to a pixel inside
    // the thumb.
    const QPointF thumb(slider->frameRect().left() + slider->thumbOffset() + 9, slider->frameRect().top() + 11);
    EXPECT_NEAR(image.pixelColor(thumb.toPoint()).alphaF(), 0.5, 0.05);
}

}  // namespace
}  // namespace vantrel::test
