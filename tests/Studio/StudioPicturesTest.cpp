// Pictures of the Studio editor for a person to look at: its scenes at
// 1512 × 945 points and two pixels per point, in every theme, plus a running
// export. The Studio draws with its own palette, so apart from the sheets the
// pictures of one scene are the same in every theme. Also the aspect tiles'
// colours, the canvas corners over their shadow, and the play button's hover
// under a clock the test moves.
#include "Design/Theme.h"
#include "Design/Tokens.h"
#include "Editor/EditorTestSupport.h"
#include "Design/Springs.h"
#include "Design/VOption.h"
#include "Editor/Studio/StudioButtons.h"
#include "Support/VirtualAnimationClock.h"
#include "Editor/Studio/StudioEditorView.h"
#include "Editor/Studio/StudioProperties.h"
#include "Export/Exporter.h"
#include "Editor/Studio/StudioStage.h"
#include "Editor/Studio/StudioTimeline.h"
#include "Editor/Studio/StudioTracks.h"
#include "Editor/Studio/StudioToolbar.h"
#include "Editor/Studio/TrackGeometry.h"
#include "Editor/Views/ExportSheet.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// In points; the pictures have twice as many pixels each way, 3024 × 1890.
constexpr QSize kSize(1512, 945);

// Compares channel by channel and leaves alpha out, so one channel beyond the tolerance is enough
// to tell two colours apart.
bool near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The folder is made on each call, which does nothing when it exists. VANTREL_TEST_ARTIFACTS has
// to be a string literal, since it is joined to its neighbours at compile time.
QString artifact(const QString& name) {
    QDir().mkpath(VANTREL_TEST_ARTIFACTS "/studio");
    return QStringLiteral(VANTREL_TEST_ARTIFACTS "/studio/") + name + QStringLiteral(".png");
}

// A Studio window over a store with a fixed edit, waveform and date, so that two pictures of one
// state can be compared pixel by pixel. The store is given pointers to clock and prefs, which are
// therefore declared before it and destroyed after it.
struct PictureFixture : ::testing::Test {
    TempDir dir;
    VirtualScheduler clock;
    SettingsStore prefs{QString::fromStdString(dir.file("prefs.ini"))};
    std::unique_ptr<Recording> rec;
    std::unique_ptr<EditorStore> store;
    std::unique_ptr<StudioEditorView> root;

    void SetUp() override {
        rec = std::make_unique<Recording>(dir / "20261012-094100", 300);
        EditorServices s;
        s.scheduler = &clock;
        s.settingsStore = &prefs;
        Session session = rec->session();
        session.date = Session::Clock::from_time_t(1791798060);  // 12 Oct 2026, 09:41 UTC
        store = std::make_unique<EditorStore>(session, s);
        // An edit that shows every kind of layer and mark.
        store->edit([](EditorSettings& e) {
            // The cuts at 3.0 and 5.5 s bound exactly the stretch that is removed, so a whole clip
            // is missing between two that stay. The speed range plays 6 to 9 s in 1.5 s, and the
            // trim end at 9.6 s lies beyond it. The second caption has no text.
            e.cutPoints = {3.0, 5.5};
            e.removedRanges = {{3.0, 5.5}};
            e.speedRanges = {SpeedRange{"s1", 6.0, 9.0, 2.0}};
            e.trimEnd = 9.6;
            e.captions = {CaptionSegment{"c1", 0.5, 2.5, "Welcome to the quarterly review", std::nullopt},
                          CaptionSegment{"c2", 6.0, 8.0, "", std::nullopt}};
            e.musicTrack = allCases<MusicTrack>()[1];
            e.musicVolume = 0.125;
        });
        std::vector<float> wave(600);
        // Bumps between 0.15 and 0.95, each about 45 values long (π / 0.07). Being computed, the
        // wave is the same on each run.
        for (size_t i = 0; i < wave.size(); ++i) wave[i] = float(0.15 + 0.8 * std::abs(std::sin(double(i) * 0.07)));
        store->setWaveform(std::move(wave));
        StudioEditorView::Actions a;
        a.stillPreview = true;
        root = std::make_unique<StudioEditorView>(*store, std::move(a));
        root->resize(kSize);
        root->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // A test that stops at a failed assertion can leave its export running. It is told to
        // cancel and waited for, so that it does not outlive the store. The exporter may already
        // be gone, hence the check of the pointer.
        if (store->exporting()) {
            if (auto e = store->exporter()) e->cancelled = true;
            waitFor([&] { return !store->exporting(); }, 120);
        }
        root.reset();
        // Objects given to deleteLater go now, while the store still exists; the event type is
        // named because processEvents alone does not promise to handle these deletions.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle(*store);
        // The theme is shared by the whole program, and the test of all themes leaves the last one
        // applied.
        Theme::shared().apply(Theme::Preset::vezar);
    }

    QImage shoot(const QString& name) {
        // Wrapped hints find their height a pass after their width.
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
        QImage image(kSize * 2, QImage::Format_ARGB32_Premultiplied);
        // With this ratio the widgets paint in points while the image keeps two pixels for each,
        // so later probes multiply point positions by 2.
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground: where no widget paints, the image keeps its
        // transparent fill.
        root->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_TRUE(image.save(artifact(name)));
        return image;
    }

    // The seven scenes, each relying on what the one before it left.
    std::vector<std::pair<QString, std::function<void()>>> scenes() {
        // The functions capture this plain pointer, so they may be called only while the fixture's
        // store lives.
        EditorStore* s = store.get();
        return {
            {"studio-01-style",
             [s] {
                 // The scenes run again for each theme on the same store, so the first one clears
                 // the sheet, the modes and the selections that the last pass left.
                 s->setShowShortcuts(false);
                 s->setCropping(false);
                 s->setAddingZoom(false);
                 s->setSelectedSegment(std::nullopt);
                 s->setSelectedMarkerID(std::nullopt);
                 s->setTool(EditorTool::background);
                 s->seek(3.55);
             }},
            {"studio-02-motion-zoom-selected",
             [s] {
                 s->setTool(EditorTool::zoom);
                 const auto& m = s->settings().zoomMarkers;
                 // Without a zoom the selection is empty and the scene is still drawn.
                 s->setSelectedMarkerID(m.empty() ? std::nullopt : std::optional<std::string>(m.front().id));
             }},
            {"studio-03-finish",
             [s] {
                 s->setSelectedMarkerID(std::nullopt);
                 s->setTool(EditorTool::captions);
             }},
            {"studio-04-add-zoom",
             [s] {
                 s->setTool(EditorTool::zoom);
                 // This flips the mode, so it turns it on only because the first scene turned it
                 // off.
                 s->toggleAddingZoom();
             }},
            {"studio-05-crop",
             [s] {
                 s->setAddingZoom(false);
                 s->startCrop();
                 s->setCropRect(CropRect{0.15, 0.1, 0.6, 0.7});
             }},
            {"studio-06-clip-selected",
             [s] {
                 s->setCropping(false);
                 s->setTool(EditorTool::export_);
                 const auto clips = s->segments();
                 if (!clips.empty()) s->selectSegment(clips.front());
                 s->setTimelineZoom(1.6);
             }},
            {"studio-07-shortcuts",
             [s] {
                 s->setSelectedSegment(std::nullopt);
                 // Takes back the 1.6 of the scene before, so that the next theme's first scene
                 // starts with the same band as this one's.
                 s->setTimelineZoom(1.0);
                 s->setShowShortcuts(true);
             }},
        };
    }
};

TEST_F(PictureFixture, EverySceneInEveryThemeDrawsTheStudioTheSame) {
    // Holds the first theme's picture of each scene; the later themes must match it in every
    // pixel.
    std::map<QString, QImage> first;
    for (Theme::Preset preset : Theme::allPresets) {
        Theme::shared().apply(preset);
        for (auto& [name, prepare] : scenes()) {
            SCOPED_TRACE((name + " " + Theme::rawValue(preset)).toStdString());
            prepare();
            const QImage shot = shoot(name + QStringLiteral("-") + Theme::rawValue(preset));
            // Probes at 1512 × 945: the paper, the bars' and columns' sizes.
            EXPECT_EQ(root->toolbar()->height(), 48);
            if (name.endsWith(QStringLiteral("shortcuts"))) continue;  // the sheet follows the theme
            // Three points right of a 239-point column and three below the 48-point toolbar, that
            // is pixel (484, 102).
            EXPECT_EQ(shot.pixelColor(2 * (239 + 3), 2 * (48 + 3)), QColor(0x1E1E1E)) << "paper";
            if (!first.count(name)) first[name] = shot;
            else EXPECT_TRUE(shot == first[name]) << "differs from the first theme's picture";
        }
        store->setShowShortcuts(false);
    }
}

TEST_F(PictureFixture, ARunningExport) {
    const QImage idle = shoot(QStringLiteral("studio-08-before-export"));
    store->exportTo(dir / "export.mp4");
    ASSERT_TRUE(store->exporting());
    const QImage running = shoot(QStringLiteral("studio-08-exporting"));
    // The export sheet's card is drawn over the window, and then its result.
    ASSERT_NE(root->exportSheet(), nullptr);
    EXPECT_EQ(root->exportSheet()->state(), ExportSheet::State::running);
    const QRect card = root->exportSheet()->cardRect();
    // Cuts the same part out of each picture: the card's corner is mapped from the sheet to the
    // window in points, then doubled into pixels.
    auto cardIn = [&](const QImage& shot) {
        return shot.copy(QRect(root->exportSheet()->mapTo(root.get(), card.topLeft()) * 2, card.size() * 2));
    };
    // The idle picture has no card at this place, so equal pixels would mean that the sheet was
    // not drawn.
    EXPECT_NE(cardIn(running), cardIn(idle));
    ASSERT_TRUE(waitFor([&] { return !store->exporting(); }, 120));
    const QImage done = shoot(QStringLiteral("studio-09-exported"));
    ASSERT_NE(root->exportSheet(), nullptr);
    EXPECT_EQ(root->exportSheet()->state(), ExportSheet::State::finished);
    EXPECT_NE(cardIn(done), cardIn(running));
}

TEST_F(PictureFixture, TheBandZoomedIn) {
    store->setTimelineZoom(3);
    store->seek(2.2);
    QCoreApplication::processEvents();
    QImage band(root->timeline()->size() * 2, QImage::Format_ARGB32_Premultiplied);
    band.setDevicePixelRatio(2);
    band.fill(Qt::transparent);
    root->timeline()->render(&band, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(band.save(artifact(QStringLiteral("studio-timeline-3x"))));
    // Three times as wide as the area that shows it, the playhead drawn at its time.
    StudioTracks* tracks = root->timeline()->tracks();
    QWidget* viewport = root->timeline()->trackArea()->viewport();
    // One point is allowed for rounding the width.
    EXPECT_NEAR(tracks->bandWidth(), viewport->width() * 3, 1);
    const QPointF head = TrackGeometry::playheadRect(2.2, tracks->layout().pps).center();
    // The band sits inside a scroll area, so mapping it to the timeline also takes in how far it
    // is scrolled.
    const QPoint at = tracks->mapTo(root->timeline(), QPoint(int(head.x()), int(head.y())));
    // Were the playhead scrolled out of view, the pixel read below would belong to something else.
    ASSERT_TRUE(viewport->rect().contains(viewport->mapFrom(root->timeline(), at)));
    EXPECT_EQ(band.pixelColor(at * 2), Tokens::studioPlayhead());
}

TEST_F(PictureFixture, TheChosenAspectTileReadsInTheAccent) {
    store->setTool(EditorTool::background);
    store->edit([](EditorSettings& e) { e.aspectRatio = AspectRatio::square; });
    QCoreApplication::processEvents();
    AspectSection* section = root->properties()->aspectSection();
    ASSERT_TRUE(section);
    QImage picture(section->size() * 2, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    section->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(picture.save(artifact(QStringLiteral("studio-aspect-tiles-square"))));
    const QColor accent = Tokens::studioPalette().accent;
    const auto all = allCases<AspectRatio>();
    // Tiles and ratios are matched by index, so the section must list its tiles in the order of
    // allCases.
    for (size_t i = 0; i < all.size(); ++i) {
        VOption* tile = section->tiles()[i];
        SCOPED_TRACE(tile->accessibleText().toStdString());
        const bool chosen = all[i] == AspectRatio::square;
        EXPECT_EQ(tile->isOn(), chosen);
        // The label's own colour follows the tile: the accent when chosen.
        const QColor text = tile->label()->palette().color(QPalette::WindowText);
        EXPECT_EQ(text == accent, chosen) << text.name().toStdString();
        // And so do its pixels: count the accent-coloured ones over the label.
        const QRect r(tile->label()->mapTo(section, QPoint()), tile->label()->size());
        // The tolerance of 40 also takes in softened edges of the letters. A chosen label needs
        // more than 20 such pixels, a loose limit because the number depends on the font; the
        // other labels may have none.
        int inAccent = 0;
        for (int y = 2 * r.top(); y < 2 * r.bottom(); ++y)
            for (int x = 2 * r.left(); x < 2 * r.right(); ++x) inAccent += near(picture.pixelColor(x, y), accent, 40);
        if (chosen) EXPECT_GT(inAccent, 20);
        else EXPECT_EQ(inAccent, 0);
    }
}

TEST_F(PictureFixture, TheCanvasCornersShowTheShadowNotThePaper) {
    store->setTool(EditorTool::background);
    const QImage shot = shoot(QStringLiteral("studio-canvas-corners"));
    const QRectF card = root->stage()->canvasRect().translated(root->stage()->mapTo(root.get(), QPoint()));
    ASSERT_FALSE(card.isEmpty());
    const QColor paper = Tokens::studioPalette().paper;
    // Takes points and gives the pixel that holds them: x = 100.75 becomes pixel 201. Rounding
    // down keeps a probe half a point inside the edge from slipping across it.
    auto at = [&](double x, double y) { return shot.pixelColor(int(std::floor(2 * x)), int(std::floor(2 * y))); };
    for (bool left : {true, false}) {
        SCOPED_TRACE(left ? "bottom left" : "bottom right");
        // The very corner, outside the rounded shape, and the shadow just
        // beside the canvas at the same height: the same dark, not a light notch.
        const double x = left ? card.left() + 0.5 : card.right() - 0.5;
        const double beside = left ? card.left() - 1.5 : card.right() + 1.5;
        const double y = card.bottom() - 0.5;
        const QColor corner = at(x, y), shadow = at(beside, y);
        EXPECT_TRUE(near(corner, shadow, 8)) << corner.name().toStdString() << " vs " << shadow.name().toStdString();
        // Without this the check above could pass with no shadow at all, the corner and its
        // neighbour both being plain paper.
        EXPECT_LT(shadow.lightness(), paper.lightness());
        // Inside the curve, the picture.
        EXPECT_FALSE(near(at(left ? card.left() + 10 : card.right() - 10, card.bottom() - 10), shadow, 8));
    }
}

TEST(StudioMotion, ThePlayButtonsHoverEasesInAndOutOverAnEighthOfASecond) {
    for (bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "at once");
        // Made before the button, so the hover is timed by this clock from its start.
        VirtualAnimationClock frames;
        Springs::setAnimationsEnabled(animated);
        PlayButton button({});
        button.show();
        EXPECT_EQ(button.hoverAmount(), 0);
        EXPECT_DOUBLE_EQ(button.circleOpacity(), 0.08);
        // Sent straight to the button, so the test does not depend on where the real pointer is.
        QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
        QCoreApplication::sendEvent(&button, &enter);
        EXPECT_TRUE(button.hovering());
        if (animated) {
            EXPECT_EQ(button.hoverAmount(), 0);
            // Two steps of 60 make the whole ease. At half the time an ease-out gives 1 - (1 -
            // 0.5)² = 0.75, hence an opacity of 0.125 and a scale of 1.0375.
            frames.advance(60);
            // Half-way through the ease-out: three quarters of the way.
            EXPECT_NEAR(button.hoverAmount(), 0.75, 1e-6);
            EXPECT_NEAR(button.circleOpacity(), 0.08 + 0.06 * 0.75, 1e-6);
            EXPECT_NEAR(button.hoverScale(), 1 + 0.05 * 0.75, 1e-6);
            frames.advance(60);
        }
        // From here both passes agree: the eased hover has ended where the one without animation
        // went at once.
        EXPECT_EQ(button.hoverAmount(), 1);
        EXPECT_DOUBLE_EQ(button.circleOpacity(), 0.14);
        EXPECT_DOUBLE_EQ(button.hoverScale(), 1.05);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&button, &leave);
        if (animated) {
            frames.advance(60);
            // The way back eases out too: after half its time three quarters are undone, which
            // leaves 0.25.
            EXPECT_NEAR(button.hoverAmount(), 0.25, 1e-6);
            frames.advance(60);
        }
        EXPECT_EQ(button.hoverAmount(), 0);
    }
    // The switch is shared by the whole program, so it is left off for the tests that follow.
    Springs::setAnimationsEnabled(false);
}

}  // namespace
}  // namespace vantrel::test
