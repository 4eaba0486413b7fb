// Pictures of the timeline panel for a person to look at, in
// build/test-artifacts/timeline-view/: an empty and a fully edited project,
// selected and hovered elements, zoom 1 and 20, narrow elements, each preset.
// A few pixel probes guard what is easy to get wrong: outlines on whole
// pixels, hatching kept inside rounded pills, the playhead's head centred on
// its line. And a damaged duration paints promptly, with few ticks.
#include "Design/Theme.h"
#include "Design/Tokens.h"
#include "Editor/Views/TimelineGeometry.h"
#include "Editor/Views/TimelineLanes.h"
#include "Design/VChip.h"
#include "Editor/Views/TimelinePanel.h"
#include "LaneTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

const QString kOut = QStringLiteral(VANTREL_TEST_ARTIFACTS "/timeline-view");

QString presetName(Theme::Preset p) { return Theme::rawValue(p); }

EditorSettings editedProject() {
    EditorSettings s;
    s.trimStart = 1.5;
    s.trimEnd = 56;
    s.cutPoints = {12, 20, 31, 44};
    s.removedRanges = {{20, 31}};
    s.speedRanges = {{"s1", 31, 44, 2}, {"s2", 5, 7, 3}, {"s3", 45, 52, 1.5}};
    s.zoomMarkers = {{"z1", 3, 4, 1.5, 0.5, 0.5},
                     {"z2", 13, 6, 2, 0.5, 0.5},
                     {"z3", 24, 1, 1.3, 0.5, 0.5},
                     {"z4", 47, 5, 2.5, 0.5, 0.5}};
    s.captions = {{"c1", 2, 5, "Welcome to the demo", {}},
                  {"c2", 6, 9.5, "Click the record button to start", {}},
                  {"c3", 33, 33.05, "Hi", {}},
                  {"c4", 40, 47, "Now let's export the result as a movie file", {}}};
    s.musicTrack = MusicTrack::lofiTap;
    return s;
}

struct Pictures : ::testing::Test {
    Fixture f;
    std::unique_ptr<EditorStore> store;
    std::unique_ptr<TimelinePanel> panel;

    static void SetUpTestSuite() { QDir().mkpath(kOut); }
    void TearDown() override { Theme::shared().apply(Theme::Preset::vezar); }

    void open(double duration, const EditorSettings& s, int width = 1100) {
        panel.reset();
        store.reset();
        f.meta = sampleMeta(duration);
        store = f.open();
        store->setSettings(s);
        panel = std::make_unique<TimelinePanel>(*store);
        panel->resize(width, panel->height());
        panel->show();
        QApplication::processEvents();
    }
    QImage save(const QString& name) {
        QApplication::processEvents();
        const QImage img = panel->grab().toImage();
        EXPECT_TRUE(img.save(kOut + "/" + name + ".png")) << name.toStdString();
        return img;
    }
    TimelineLanes* lanes() { return panel->lanes(); }
    // A point of the lanes in the panel's picture.
    QPoint inPanel(QPointF lanePoint) { return lanes()->mapTo(panel.get(), lanePoint.toPoint()); }
};

TEST_F(Pictures, EachPresetEmptyAndEdited) {
    for (Theme::Preset preset : Theme::allPresets) {
        Theme::shared().apply(preset);
        const QString name = presetName(preset);
        open(65.9, EditorSettings{});
        store->seek(12.5);
        save("empty-" + name);

        open(60, editedProject());
        store->seek(17.3);
        store->selectSegment(store->segments()[1]);
        store->setSelectedMarkerID("z2");
        store->seek(17.3);
        hover(lanes(), lanes()->layout().zoomPillRect(3).center());
        save("edited-" + name);

        // While a zoom waits to be placed the lanes turn the accent's soft tint.
        store->setAddingZoom(true);
        hover(lanes(), {30, 150});  // "+ Add music" is not shown with a track; nothing lit
        const QImage adding = save("adding-zoom-" + name);
        const QColor bg = adding.pixelColor(inPanel({lanes()->layout().k() * 58.5, 100}));
        EXPECT_EQ(bg.rgb(), Tokens::live().accentSoft.rgb());
    }
}

TEST_F(Pictures, ZoomedInAndNarrow) {
    // The playhead's line of ink where its time lies in the picture, nothing
    // of it two points to its left.
    auto playheadAt = [&](const QImage& img, double time) {
        const double x = lanes()->layout().k() * time;
        EXPECT_EQ(img.pixelColor(inPanel({x, 100})).rgb(), Tokens::live().ink.rgb()) << time;
        EXPECT_NE(img.pixelColor(inPanel({x - 3, 100})).rgb(), Tokens::live().ink.rgb()) << time;
    };
    open(60, editedProject());
    const int whole = lanes()->width();
    store->seek(14);
    store->setTimelineZoom(20);
    auto* bar = panel->scrollArea()->horizontalScrollBar();
    bar->setValue(int(lanes()->layout().k() * 11.5));
    playheadAt(save("zoom-20"), 14);
    EXPECT_NEAR(lanes()->width(), whole * 20, 20);
    store->setTimelineZoom(4);
    bar->setValue(int(lanes()->layout().k() * 10));
    playheadAt(save("zoom-4"), 14);
    EXPECT_NEAR(lanes()->width(), whole * 4, 4);

    // Ten minutes in a small panel: clips of 3 s, 1-s zooms, short captions.
    EditorSettings s;
    for (int i = 1; i < 200; ++i) s.cutPoints.push_back(i * 3.0);
    s.removedRanges = {{30, 33}, {36, 39}};
    s.speedRanges = {{"a", 60, 63, 2}, {"b", 90, 120, 1.5}};
    for (int i = 0; i < 40; ++i) s.zoomMarkers.push_back({"m" + std::to_string(i), i * 15.0, 1, 1.5, 0.5, 0.5});
    for (int i = 0; i < 60; ++i) s.captions.push_back({"c" + std::to_string(i), i * 10.0, i * 10.0 + 1, "Short", {}});
    open(600, s, 760);
    store->seek(301);
    playheadAt(save("narrow-10-minutes"), 301);

    // The smallest panel the editor gives the timeline, with a clip selected:
    // all of it in view.
    open(60, editedProject(), 560);
    store->selectSegment(store->segments()[2]);
    store->seek(50);
    playheadAt(save("minimum-width-clip-selected"), 50);
    EXPECT_EQ(panel->scrollArea()->horizontalScrollBar()->maximum(), 0);

    // Rings of keyboard focus on the toolbar's own controls: each adds to
    // the picture around the control it marks, and nowhere else.
    open(60, editedProject());
    store->selectSegment(store->segments()[1]);
    auto around = [&](const QImage& img, QWidget* control) {
        const QRect r = QRect(control->mapTo(panel.get(), QPoint()), control->size()).adjusted(-4, -4, 4, 4);
        return img.copy(r);
    };
    QImage before = save("focus-none");
    panel->zoomValueButton()->setFocus(Qt::TabFocusReason);
    QImage ring = save("focus-zoom-value");
    EXPECT_NE(around(ring, panel->zoomValueButton()), around(before, panel->zoomValueButton()));
    EXPECT_EQ(around(ring, panel->clipSpeedChips()[1]), around(before, panel->clipSpeedChips()[1]));
    before = ring;
    panel->clipSpeedChips()[1]->setFocus(Qt::TabFocusReason);
    ring = save("focus-clip-speed");
    EXPECT_NE(around(ring, panel->clipSpeedChips()[1]), around(before, panel->clipSpeedChips()[1]));
}

TEST_F(Pictures, OutlinesHatchingAndPlayheadOnWholePixels) {
    EditorSettings s;
    s.cutPoints = {10, 20};
    s.removedRanges = {{10, 20}};
    open(30, s, 91 + 600);  // k = 20
    store->seek(25.25);
    const QImage img = save("probes");
    const Tokens t = Tokens::live();
    const QRectF clip = lanes()->layout().clipRect(1);  // the cut one, 201..399
    const int midY = 43;                                // where the dashed cut mark at the pill's left has a gap

    // The pill's 1-point outline is one solid column of ink, the fill next to it.
    EXPECT_EQ(img.pixelColor(inPanel({clip.left(), double(midY)})).rgb(), t.ink.rgb());
    EXPECT_NE(img.pixelColor(inPanel({clip.left() + 1, double(midY)})).rgb(), t.ink.rgb());
    EXPECT_EQ(img.pixelColor(inPanel({clip.left() - 1, double(midY)})).rgb(), t.card.rgb());

    // The hatching stays inside the rounded corner: the corner pixel shows the lane.
    EXPECT_EQ(img.pixelColor(inPanel(clip.topLeft())).rgb(), t.card.rgb());
    EXPECT_EQ(img.pixelColor(inPanel({clip.right() - 1, clip.bottom() - 1})).rgb(), t.card.rgb());

    // The playhead at 25.25 s: a 2-pixel ink line, the head 6 pixels either side of it.
    const double x = lanes()->layout().k() * 25.25;  // 505
    for (int dx : {-1, 0}) EXPECT_EQ(img.pixelColor(inPanel({x + dx, 100})).rgb(), t.ink.rgb()) << dx;
    for (int dx : {-2, 1}) EXPECT_NE(img.pixelColor(inPanel({x + dx, 100})).rgb(), t.ink.rgb()) << dx;
    const QColor headLeft = img.pixelColor(inPanel({x - 6, 7})), headRight = img.pixelColor(inPanel({x + 5, 7}));
    EXPECT_EQ(headLeft.rgb(), t.ink.rgb());  // its outline, on both sides
    EXPECT_EQ(headRight.rgb(), t.ink.rgb());
    EXPECT_NE(img.pixelColor(inPanel({x - 7, 7})).rgb(), t.ink.rgb());
    EXPECT_NE(img.pixelColor(inPanel({x + 6, 7})).rgb(), t.ink.rgb());
}

// The lanes keep a picture of everything but the playhead; each change must
// reach it.
TEST_F(Pictures, TheKeptPictureFollowsEveryChange) {
    EditorSettings s;
    s.zoomMarkers = {{"a", 2, 10, 1.5, 0.5, 0.5}};
    open(30, s, 91 + 600);  // k = 20
    auto pixel = [&](QPointF at) { return lanes()->grab().toImage().pixelColor(at.toPoint()).rgb(); };
    const QRectF pill = lanes()->layout().zoomPillRect(0);
    const QPointF grip(pill.left() + 5, pill.center().y());
    const QColor ink = Tokens::live().ink;
    EXPECT_NE(pixel(grip), ink.rgb());  // dim while not hovered
    hover(lanes(), pill.center());
    EXPECT_EQ(pixel(grip), ink.rgb());
    hover(lanes(), {500, 150});
    EXPECT_NE(pixel(grip), ink.rgb());

    const QPointF captionAt(410, 120);
    EXPECT_EQ(pixel(captionAt), Tokens::live().card.rgb());
    store->edit([](EditorSettings& e) { e.captions = {{"c", 20, 22, "", {}}}; });
    EXPECT_EQ(pixel(captionAt), Tokens::live().mintSoft.rgb());

    store->setSelectedMarkerID("a");  // rings beyond the pill
    EXPECT_EQ(pixel({pill.left() - 2, pill.center().y()}), ink.rgb());

    Theme::shared().apply(Theme::Preset::vezarDark);
    EXPECT_EQ(pixel({500, 150}), Tokens::live().card.rgb());
    store->setAddingZoom(true);
    EXPECT_EQ(pixel({500, 150}), Tokens::live().accentSoft.rgb());
}

TEST_F(Pictures, AHugeDurationPaintsFewTicks) {
    open(1e12, EditorSettings{});
    QElapsedTimer clock;
    clock.start();
    const QImage img = save("trillion-seconds");
    EXPECT_LT(clock.elapsed(), 5000);  // wide: a paint that walked every interval would never end
    EXPECT_GT(lanes()->ticksPainted(), 0);
    EXPECT_LE(lanes()->ticksPainted(), lanes()->width() / TimelineGeometry::minTickSpacing + 2);
}

}  // namespace
}  // namespace vantrel::test
