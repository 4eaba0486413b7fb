// Pictures of every style panel in its main states, in the three presets and
// under the Studio look, in build/test-artifacts/panels for a person to look
// at; the tests check only that each panel lays out without clipping its
// cards.
#include "Design/Theme.h"
#include "Design/Tokens.h"
#include "Editor/Inspector/BackgroundPanel.h"
#include "Editor/Inspector/CursorPanel.h"
#include "Editor/Inspector/FramePanel.h"
#include "Editor/Inspector/SavedLooksCard.h"
#include "Editor/Inspector/WebcamPanel.h"
#include "Editor/Inspector/ZoomPanel.h"
#include "Editor/Inspector/ZoomRow.h"
#include "Editor/Inspector/LookRow.h"
#include "Editor/Inspector/DashedButton.h"
#include "Design/KeyedRowList.h"
#include "StylePanels/StylePanelsTestSupport.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLayout>

namespace vantrel::test {
namespace {

// The inspector's ground: paper, 16 points around the panel, as wide as the column.
class Ground : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The colour is looked up at paint time, so the ground follows whichever preset `shoot`
        // applied last.
        p.fillRect(rect(), tokensFor(this).paper);
    }
};

// `name` ends up in the picture's file name, `preset` is applied to the shared theme, and `studio`
// is set on the ground widget alone.
struct Look {
    const char* name;
    Theme::Preset preset;
    bool studio;
};
// The first and last entries share a preset and differ only in the studio flag, so comparing their
// pictures isolates what that flag changes.
const Look looks[] = {{"vezar", Theme::Preset::vezar, false},
                      {"violet", Theme::Preset::violet, false},
                      {"dark", Theme::Preset::vezarDark, false},
                      {"studio", Theme::Preset::vezar, true}};

struct PicturesFixture : ::testing::Test, Fixture {
    // Empty until a test calls `open()`, so that a test can change `meta` or write into `folder`
    // first.
    std::unique_ptr<EditorStore> store;

    void TearDown() override {
        // The store is still null when an assertion ends a test before `open()`, as the file write
        // in `Webcam` can.
        if (store) settle(*store);
        Theme::shared().apply(Theme::Preset::vezar);
    }

    // Each look's picture of the panel `make` builds, after `then` ran on it.
    template <class Panel>
    void shoot(const QString& name, std::function<void(Panel*)> then = {}) {
        // The panel is new for each look but the store is not, so whatever `then` changes in the
        // store carries over into the next look.
        for (const Look& look : looks) {
            SCOPED_TRACE(look.name);
            Theme::shared().apply(look.preset);
            // Lives for one pass only; the layout and the panel are its children and are deleted
            // with it.
            Ground ground;
            setStudioChrome(&ground, look.studio);
            auto* layout = new QVBoxLayout(&ground);
            layout->setContentsMargins(16, 16, 16, 16);
            auto* panel = new Panel(*store);
            layout->addWidget(panel);
            // The 16 point margins leave the panel 318 - 32 = 286 points. The height of 100 is
            // provisional until the content has been laid out.
            ground.resize(318, 100);
            ground.show();
            QCoreApplication::processEvents();
            if (then) then(panel);
            QCoreApplication::processEvents();
            // Measured after `then` has run and its events are handled, since a state it opens can
            // change the height. A layout whose height depends on its width is asked at 318; any
            // other gives its size hint.
            const int h =
                layout->hasHeightForWidth() ? layout->totalHeightForWidth(318) : layout->totalSizeHint().height();
            ground.resize(318, h);
            QCoreApplication::processEvents();
            // Asks again at the height just set, because laying out the children can change what
            // they need. Without height for width, the first answer stands.
            ground.resize(318, layout->hasHeightForWidth() ? layout->totalHeightForWidth(318) : h);
            QCoreApplication::processEvents();
            // Nothing is squeezed below what it asks for.
            for (QWidget* child : panel->template findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->isVisible())
                    EXPECT_GE(child->height(), child->minimumSizeHint().height()) << child->metaObject()->className();
            // The file is named after state and look, for example `zoom-empty-dark.png`, so names
            // passed to `shoot` must differ between tests or pictures overwrite each other.
            EXPECT_TRUE(picture(&ground).save(panelArtifact(name + "-" + look.name + ".png")));
        }
    }
};

TEST_F(PicturesFixture, Background) {
    // One store serves all three states, so each edit builds on the one before and the saved looks
    // appear in every picture.
    store = open();
    store->saveLook("Product demo");
    store->saveLook("Dark tutorial with a very long name that needs cutting");
    shoot<BackgroundPanel>("background-solid");
    store->edit([](EditorSettings& s) {
        s.backgroundType = BackgroundType::gradient;
        s.gradientFrom = s.backgroundColor = "#7f5af0", s.gradientTo = "#c084fc";
        s.backgroundPattern = PatternKind::dots;
        s.padding = 12;
    });
    // Runs on each look's new panel. Taking the first row's id needs a non-empty list, which the
    // two looks saved above provide.
    shoot<BackgroundPanel>("background-gradient-dots", [](BackgroundPanel* p) {
        click(p->looksCard()->saveLookButton());
        hover(p->looksCard()->row(p->looksCard()->rows()->ids().front()), true);
    });
    store->edit([](EditorSettings& s) {
        s.backgroundType = BackgroundType::wallpaper;
        s.wallpaperId = WallpaperID::aurora;
        s.backgroundPattern = PatternKind::graph;
        s.backgroundPatternOpacity = 0.35;
        s.padding = 7.6;
    });
    shoot<BackgroundPanel>("background-wallpaper-graph");
}

TEST_F(PicturesFixture, Frame) {
    store = open();
    shoot<FramePanel>("frame-default");
    // The crop stays inside the unit square: 0.05 + 0.9 = 0.95 across and 0.1 + 0.75 = 0.85 down.
    // These settings also hold for the cropping picture below.
    store->edit([](EditorSettings& s) {
        s.aspectRatio = AspectRatio::vertical;
        s.cursorFollow = true;
        s.crop = CropRect{0.05, 0.1, 0.9, 0.75};
        s.windowFrame = WindowFrame::macosDark;
    });
    shoot<FramePanel>("frame-follow-cropped");
    store->startCrop();
    store->setCropLock(CropAspectLock::square);
    shoot<FramePanel>("frame-cropping");
}

TEST_F(PicturesFixture, Zoom) {
    // Cleared before `open()`, so the store starts without recorded clicks.
    meta.clickTimestamps.clear();
    meta.clickPositions.clear();
    store = open();
    shoot<ZoomPanel>("zoom-empty");
    // Gives four markers with varied values: m0 gets 1, 2.5, 1.3; m1 gets 4, 5, 1.4; m2 gets 7,
    // 2.5, 3; m3 gets 10, 2.5, 1.6.
    store->edit([](EditorSettings& s) {
        for (int i = 0; i < 4; ++i)
            s.zoomMarkers.push_back(ZoomMarker{"m" + std::to_string(i), 1.0 + 3 * i, i == 1 ? 5.0 : 2.5,
                                               i == 2 ? 3.0 : 1.3 + 0.1 * i, 0.5, 0.5});
    });
    // Selection goes by id and aiming by index, here on different markers, so one picture shows
    // both row states.
    store->setSelectedMarkerID("m0");
    store->toggleAim(2);
    shoot<ZoomPanel>("zoom-rows-aiming");
    // Aiming ends before adding begins, so the last picture shows the adding state without an
    // aimed row.
    store->setAimingIndex(std::nullopt);
    store->toggleAddingZoom();
    shoot<ZoomPanel>("zoom-adding");
}

TEST_F(PicturesFixture, Cursor) {
    store = open();
    store->edit([](EditorSettings& s) {
        s.syntheticCursor = true;
        s.cursorColor = "#3b82f6";
        s.aspectRatio = AspectRatio::vertical;
        s.cursorFollow = true;
        s.cursorAnchor = CursorAnchorPreset::custom;
    });
    shoot<CursorPanel>("cursor-calibration");
}

TEST_F(PicturesFixture, CursorWithoutSamplesOrClicks) {
    // Both the cursor samples and the clicks have to go before the store opens; the settings keep
    // their defaults.
    meta.cursorPositions.clear();
    meta.clickTimestamps.clear();
    meta.clickPositions.clear();
    store = open();
    shoot<CursorPanel>("cursor-no-samples");
}

TEST_F(PicturesFixture, Webcam) {
    meta.webcam = "webcam.mov";
    // The file must carry the name set in `meta.webcam`. Its content is not a movie, yet the store
    // is expected to report a webcam video.
    ASSERT_TRUE(tryWriteFileAtomically(folder / "webcam.mov", "not a movie"));
    store = open();
    ASSERT_TRUE(store->hasWebcamVideo());
    shoot<WebcamPanel>("webcam-camera");
    // The camera file stays in place, so this is the switched-off state, unlike the test below,
    // which names no camera file at all.
    store->edit([](EditorSettings& s) { s.webcamEnabled = false; });
    shoot<WebcamPanel>("webcam-hidden");
}

TEST_F(PicturesFixture, WebcamWithoutACamera) {
    store = open();
    shoot<WebcamPanel>("webcam-no-camera");
}

}  // namespace
}  // namespace vantrel::test
