// The stage of a real editor window on a desktop with a window manager (with
// and without a compositing manager), in the classic layout and on the Studio
// canvas: the crop made and applied with the pointer, a zoom placed with a
// click, the classic tool squares reached with Tab and pressed with Space, all
// through XTest, and what the screen shows of each.
#include "Design/Fonts/FontLoader.h"
#include "Design/Springs.h"
#include "Design/Tokens.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Services/PlaybackServices.h"
#include "Editor/Preview/PreviewView.h"
#include "Editor/Views/CanvasTools.h"
#include "Editor/Views/EditorRootView.h"
#include "Editor/Views/StageHintPill.h"
#include "Editor/Views/StageLayer.h"
#include "Editor/Views/StageView.h"
#include "Editor/Studio/StudioButtons.h"
#include "Editor/Studio/StudioEditorView.h"
#include "Editor/Studio/StudioStage.h"
#include "Editor/Studio/StudioToolbar.h"
#include "Editor/Views/ToolSquare.h"
#include "Editor/Window/EditorWindowController.h"
#include "Platform/Audio/NullAudioOutput.h"
#include "Platform/Core/SettingsStore.h"
#include "Platform/Media/MovieWriter.h"
#include "Support/Desktop.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace vantrel;
using namespace vantrel::test;

namespace {

namespace fs = std::filesystem;

const QColor kScreen(160, 160, 160);  // the recorded desktop's plain grey
const QColor kDimmed(80, 80, 80);     // the same under the crop editor's dimming

Desktop& screen() { return *desktop(); }

int distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// A recording of a plain grey desktop with a white menu bar and a dark window.
Session makeRecording(const fs::path& folder) {
    fs::create_directories(folder);
    MovieWriterOptions o;
    o.width = 640;
    o.height = 360;
    auto writer = MovieWriter::create((folder / "screen.mp4").string(), o);
    EXPECT_TRUE(writer.ok());
    if (!writer.ok()) return {};
    QImage frame(o.width, o.height, QImage::Format_RGB32);
    frame.fill(kScreen);
    {
        QPainter p(&frame);
        p.fillRect(0, 0, o.width, 22, QColor(250, 250, 250));
        p.fillRect(470, 220, 140, 110, QColor(40, 44, 52));
    }
    for (int i = 0; i < 60; ++i) EXPECT_TRUE(writer.value()->addFrame(frame));
    EXPECT_FALSE(writer.value()->finish());
    VantrelMeta meta;
    meta.duration = 2;
    meta.video = "screen.mp4";
    meta.width = o.width;
    meta.height = o.height;
    meta.hasAudio = false;
    EXPECT_TRUE(meta.save(folder));
    return Session::load(folder).value_or(Session{});
}

// An editor window in one layout ("classic" or "studio").
class StageDesktop : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SettingsStore prefs{dir.filePath("prefs.ini")};
    EditorWindowController* editor = nullptr;

    virtual QString layout() const { return QStringLiteral("classic"); }
    bool studio() const { return layout() == QStringLiteral("studio"); }

    void SetUp() override {
        auto& h = EditorWindowController::hooks();
        h = {};
        h.settings = &prefs;
        prefs.setValue("editorLayout", layout());
        h.recorderPhase = [] { return RecorderStore::Phase::idle(); };
        SettingsStore* looks = &prefs;
        h.services = [looks] {
            EditorServices s;
            s.settingsStore = looks;
            usePlayback(s, [](Scheduler& sc) { return std::make_unique<NullAudioOutput>(sc); });
            return s;
        };
        const Session session = makeRecording(fs::path(dir.path().toStdString()) / "20240315-093000");
        ASSERT_FALSE(HasFatalFailure());
        editor = EditorWindowController::show(session);
        ASSERT_NE(editor, nullptr);
        editor->resize(1280, 800);
        editor->QWidget::show();
        ASSERT_TRUE(waitUntil([&] { return screen().windowRect(editor->winId()).has_value(); }))
            << screen().describe(editor->winId());
        screen().activate(editor->winId());
        ASSERT_TRUE(waitUntil([&] { return editor->isActiveWindow(); })) << "the window did not get the keyboard";
        ASSERT_EQ(editor->isStudio(), studio());
        ASSERT_TRUE(waitUntil([&] { return editor->preview().shownFrame().has_value(); }))
            << "the live preview showed no frame";
        settleFor(0.3);
    }
    void TearDown() override {
        if (editor) editor->close();
        settleFor(0.2);
        EditorWindowController::hooks() = {};
    }

    EditorStore& store() { return editor->store(); }
    StageView& stage() { return *editor->root().stage(); }
    // The layer over the preview that takes the pointer, and the buttons that
    // turn crop mode and zoom placing on and off, in either layout.
    StageLayer& layer() { return studio() ? editor->studio().stage()->layer() : stage().layer(); }
    QWidget& cropButton() {
        if (studio()) return *editor->studio().toolbar()->cropButton();
        return stage().tools().square(CanvasTools::crop);
    }
    QWidget& zoomButton() {
        if (studio()) return *editor->studio().toolbar()->zoomButton();
        return stage().tools().square(CanvasTools::zoom);
    }
    StageHintPill& hintPill() {
        if (!studio()) return stage().hintPill();
        StageHintPill* pill = editor->studio().stage()->findChild<StageHintPill*>();
        EXPECT_NE(pill, nullptr);
        return *pill;
    }
    std::string picture(const std::string& name) const { return (studio() ? "studio-" : "") + name; }
    // The screen point at the centre of a widget, and at a unit point of the video.
    static QPoint centreOf(const QWidget& w) { return w.mapToGlobal(w.rect().center()); }
    QPoint at(double u, double v) {
        const StageLayer& l = layer();
        const QPointF p = StageGeometry::toCanvas(l.dims(), {u, v});
        return l.mapToGlobal(QPoint(int(std::floor(p.x())), int(std::floor(p.y()))));
    }
    QColor pixel(QPoint p) { return screen().grab(QRect(p, QSize(1, 1))).pixelColor(0, 0); }
    // Waits until the screen shows `want` at `p` (the window repaints on its own time).
    bool shows(QPoint p, const QColor& want, int tolerance = 8) {
        return waitUntil([&] { return distance(pixel(p), want) <= tolerance; }, 10);
    }
    void click(QPoint p) {
        screen().click(p);
        settleFor(0.1);
    }
    double unitTolerance() {
        // Two screen pixels of the video, in unit coordinates.
        const CanvasDims d = layer().dims();
        return 2 / std::min(d.videoW, d.videoH);
    }
};

// The same stage tests in both layouts.
class CanvasDesktop : public StageDesktop, public ::testing::WithParamInterface<const char*> {
protected:
    QString layout() const override { return QString::fromLatin1(GetParam()); }
};

TEST_P(CanvasDesktop, ACropDrawnAndAppliedWithThePointer) {
    EXPECT_TRUE(shows(at(0.5, 0.5), kScreen)) << "the preview's plain grey";
    screen().save(screen().grabWindow(editor->winId()), picture("stage-idle"));

    click(centreOf(cropButton()));
    ASSERT_TRUE(waitUntil([&] { return store().cropping(); })) << "the crop square took no click";
    const CropRect start = store().cropRect();
    // Outside the box the video is dimmed; inside it, and the canvas around it, not.
    EXPECT_TRUE(shows(at(0.02, 0.5), kDimmed)) << "got " << pixel(at(0.02, 0.5)).name().toStdString();
    EXPECT_TRUE(shows(at(0.5, 0.5), kScreen));

    // The bottom-right handle pulled up and left.
    screen().drag(at(start.x + start.width, start.y + start.height), at(0.6, 0.7));
    ASSERT_TRUE(waitUntil([&] { return std::abs(store().cropRect().width - (0.6 - start.x)) < unitTolerance(); }))
        << "the drag did not resize the box";
    const CropRect drawn = store().cropRect();
    EXPECT_NEAR(drawn.x, start.x, 1e-9) << "the left edge stays";
    EXPECT_NEAR(drawn.y, start.y, 1e-9) << "the top edge stays";
    EXPECT_NEAR(drawn.height, 0.7 - start.y, unitTolerance());
    EXPECT_TRUE(shows(at(0.8, 0.5), kDimmed)) << "what the drag left outside is dimmed";
    EXPECT_TRUE(shows(at(0.3, 0.4), kScreen));
    screen().save(screen().grabWindow(editor->winId()), picture("stage-cropping"));

    // The crop square's second press applies it, as one undo step.
    const int undo = store().undoDepth();
    click(centreOf(cropButton()));
    ASSERT_TRUE(waitUntil([&] { return !store().cropping(); }));
    EXPECT_EQ(store().settings().crop, drawn);
    EXPECT_EQ(store().undoDepth(), undo + 1);
    screen().save(screen().grabWindow(editor->winId()), picture("stage-cropped"));
}

TEST_P(CanvasDesktop, AZoomPlacedWithAClickWhereThePointerIs) {
    click(centreOf(zoomButton()));
    ASSERT_TRUE(waitUntil([&] { return store().addingZoom(); })) << "the zoom square took no click";
    // The hint over the top of the canvas: filled with the accent in the
    // classic look, with the card colour in the Studio one.
    StageHintPill& pill = hintPill();
    ASSERT_TRUE(waitUntil([&] { return pill.isVisible(); }));
    const auto look = studio() ? StageHintPill::Look::studio : StageHintPill::Look::classic;
    const QSizeF pillSize = StageHintPill::pillSize(*pill.text(), look);
    const QPoint inPill = pill.mapToGlobal(QPoint(int(pill.width() - pill.shadow() - pillSize.width()) / 2 + 6,
                                                  int(StageHintPill::kTop + pillSize.height() / 2)));
    const QColor fill = studio() ? Tokens::studioPalette().card : Tokens::live().accent;
    EXPECT_TRUE(shows(inPill, fill, 12)) << "got " << pixel(inPill).name().toStdString();
    screen().save(screen().grabWindow(editor->winId()), picture("stage-placing"));

    ASSERT_TRUE(store().settings().zoomMarkers.empty());
    click(at(0.25, 0.75));
    ASSERT_TRUE(waitUntil([&] { return store().settings().zoomMarkers.size() == 1; })) << "the click placed nothing";
    const ZoomMarker& m = store().settings().zoomMarkers.front();
    EXPECT_NEAR(m.x, 0.25, unitTolerance());
    EXPECT_NEAR(m.y, 0.75, unitTolerance());
    EXPECT_FALSE(store().addingZoom());
    EXPECT_TRUE(waitUntil([&] { return !pill.isVisible(); })) << "the hint stays after the zoom was placed";
}

TEST_F(StageDesktop, TheToolSquaresAreReachedWithTabAndPressedWithReturn) {
    // The mode squares are one stop, the chosen mode; the arrows choose within them.
    ToolSquare& select = stage().tools().square(CanvasTools::select);
    ToolSquare& crop = stage().tools().square(CanvasTools::crop);
    bool reached = false;
    for (int i = 0; i < 40 && !reached; ++i) {
        screen().press("Tab");
        reached = waitUntil([&] { return QApplication::focusWidget() == &select; }, 0.5);
    }
    ASSERT_TRUE(reached) << "Tab never reached the chosen mode square";
    const bool playing = store().isPlaying();
    for (int i = 0; i < 2; ++i) {
        QWidget* at = QApplication::focusWidget();
        screen().press("Right");
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() != at; })) << "Right moved nothing";
    }
    ASSERT_EQ(QApplication::focusWidget(), &crop);
    EXPECT_TRUE(waitUntil([&] { return store().cropping(); })) << "the arrows did not choose Crop";
    screen().save(screen().grabWindow(editor->winId()), "stage-crop-square-focused");
    // Return presses the focused square: a second press on Crop applies it.
    screen().press("Return");
    EXPECT_TRUE(waitUntil([&] { return !store().cropping(); })) << "Return did not press the focused square";
    EXPECT_EQ(store().isPlaying(), playing) << "Return also reached the player";
    // Space, of no use to a group of options, plays.
    screen().press("space");
    EXPECT_TRUE(waitUntil([&] { return store().isPlaying() != playing; })) << "Space did not reach the player";
    EXPECT_EQ(QApplication::focusWidget(), &crop);
}

INSTANTIATE_TEST_SUITE_P(Layouts, CanvasDesktop, ::testing::Values("classic", "studio"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    const QString h = home.path();
    return runDesktopTests(
        argc, argv,
        [&] {
            QDir().mkpath(h + "/config");
            qputenv("HOME", h.toLocal8Bit());
            qputenv("XDG_CONFIG_HOME", (h + "/config").toLocal8Bit());
        },
        [] {
            FontLoader::registerBundledFonts();
            Springs::setAnimationsEnabled(false);
        });
}
