// Pictures of the Studio editor for a person to look at: its scenes at
// 1512 × 945 points and two pixels per point, in every theme, plus a running
// export. The Studio draws with its own palette, so apart from the sheets the
// pictures of one scene are the same in every theme.
#include "Design/Theme.h"
#include "Design/Tokens.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/Studio/StudioEditorView.h"
#include "Export/Exporter.h"
#include "Editor/Studio/StudioStage.h"
#include "Editor/Studio/StudioTimeline.h"
#include "Editor/Studio/StudioTracks.h"
#include "Editor/Studio/StudioToolbar.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

constexpr QSize kSize(1512, 945);

QString artifact(const QString& name) {
    QDir().mkpath(VANTREL_TEST_ARTIFACTS "/studio");
    return QStringLiteral(VANTREL_TEST_ARTIFACTS "/studio/") + name + QStringLiteral(".png");
}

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
        if (store->exporting()) {
            if (auto e = store->exporter()) e->cancelled = true;
            waitFor([&] { return !store->exporting(); }, 120);
        }
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle(*store);
        Theme::shared().apply(Theme::Preset::vezar);
    }

    QImage shoot(const QString& name) {
        // Wrapped hints find their height a pass after their width.
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
        QImage image(kSize * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        root->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_TRUE(image.save(artifact(name)));
        return image;
    }

    // The seven scenes, each relying on what the one before it left.
    std::vector<std::pair<QString, std::function<void()>>> scenes() {
        EditorStore* s = store.get();
        return {
            {"studio-01-style",
             [s] {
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
                 s->setTimelineZoom(1.0);
                 s->setShowShortcuts(true);
             }},
        };
    }
};

TEST_F(PictureFixture, EverySceneInEveryThemeDrawsTheStudioTheSame) {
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
            EXPECT_EQ(shot.pixelColor(2 * (239 + 3), 2 * (48 + 3)), QColor(0x1E1E1E)) << "paper";
            if (!first.count(name)) first[name] = shot;
            else EXPECT_TRUE(shot == first[name]) << "differs from the first theme's picture";
        }
        store->setShowShortcuts(false);
    }
}

TEST_F(PictureFixture, ARunningExport) {
    store->exportTo(dir / "export.mp4");
    ASSERT_TRUE(store->exporting());
    shoot(QStringLiteral("studio-08-exporting"));
    ASSERT_TRUE(waitFor([&] { return !store->exporting(); }, 120));
    shoot(QStringLiteral("studio-09-exported"));
}

TEST_F(PictureFixture, TheBandZoomedIn) {
    store->setTimelineZoom(3);
    store->seek(6.2);
    QCoreApplication::processEvents();
    QImage band(root->timeline()->size() * 2, QImage::Format_ARGB32_Premultiplied);
    band.setDevicePixelRatio(2);
    band.fill(Qt::transparent);
    root->timeline()->render(&band, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(band.save(artifact(QStringLiteral("studio-timeline-3x"))));
}

}  // namespace
}  // namespace vantrel::test
