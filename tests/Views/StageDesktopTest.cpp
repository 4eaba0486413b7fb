// The stage of a real editor window on a desktop with a window manager (with
// and without a compositing manager): the crop made and applied with the
// pointer, a zoom placed with a click, the tool squares reached with Tab and
// pressed with Space, all through XTest, and what the screen shows of each.
#include "Design/Fonts/FontLoader.h"
#include "Design/Springs.h"
#include "Design/Tokens.h"
#include "Editor/EditorStore.h"
#include "Editor/PlaybackServices.h"
#include "Editor/PreviewView.h"
#include "Editor/Views/CanvasTools.h"
#include "Editor/Views/EditorRootView.h"
#include "Editor/Views/StageHintPill.h"
#include "Editor/Views/StageLayer.h"
#include "Editor/Views/StageView.h"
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

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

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

// The pointer held down across moves, which the desktop's click does not do.
class Drag {
public:
    Drag() : dpy_(XOpenDisplay(screen().display().c_str())) {}
    ~Drag() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    Drag(const Drag&) = delete;
    Drag& operator=(const Drag&) = delete;

    // Presses at `from`, moves to `to` in `steps` reports and releases there.
    void run(QPoint from, QPoint to, int steps = 12) {
        ASSERT_NE(dpy_, nullptr);
        move(from);
        XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
        XSync(dpy_, False);
        settleFor(0.05);
        for (int i = 1; i <= steps; ++i) {
            move(from + (to - from) * i / steps);
            settleFor(0.02);
        }
        XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
        XSync(dpy_, False);
    }

private:
    void move(QPoint p) {
        XTestFakeMotionEvent(dpy_, -1, p.x(), p.y(), CurrentTime);
        XSync(dpy_, False);
    }
    Display* dpy_;
};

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

class StageDesktop : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SettingsStore prefs{dir.filePath("prefs.ini")};
    EditorWindowController* editor = nullptr;

    void SetUp() override {
        auto& h = EditorWindowController::hooks();
        h = {};
        h.settings = &prefs;
        prefs.setValue("editorLayout", QStringLiteral("classic"));  // the classic frame's stage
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
        ASSERT_TRUE(waitUntil([&] { return screen().windowRect(editor->winId()).has_value(); }));
        screen().activate(editor->winId());
        ASSERT_TRUE(waitUntil([&] { return editor->isActiveWindow(); })) << "the window did not get the keyboard";
        ASSERT_TRUE(waitUntil([&] { return stage().preview().shownFrame().has_value(); }))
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
    // The screen point at the centre of a widget, and at a unit point of the video.
    static QPoint centreOf(const QWidget& w) { return w.mapToGlobal(w.rect().center()); }
    QPoint at(double u, double v) {
        const StageLayer& layer = stage().layer();
        const QPointF p = StageGeometry::toCanvas(layer.dims(), {u, v});
        return layer.mapToGlobal(QPoint(int(std::floor(p.x())), int(std::floor(p.y()))));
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
    double unitTolerance() const {
        // Two screen pixels of the video, in unit coordinates.
        const CanvasDims d = editor->root().stage()->layer().dims();
        return 2 / std::min(d.videoW, d.videoH);
    }
};

TEST_F(StageDesktop, ACropDrawnAndAppliedWithThePointer) {
    EXPECT_TRUE(shows(at(0.5, 0.5), kScreen)) << "the preview's plain grey";
    screen().save(screen().grabWindow(editor->winId()), "stage-idle");

    click(centreOf(stage().tools().square(CanvasTools::crop)));
    ASSERT_TRUE(waitUntil([&] { return store().cropping(); })) << "the crop square took no click";
    const CropRect start = store().cropRect();
    // Outside the box the video is dimmed; inside it, and the canvas around it, not.
    EXPECT_TRUE(shows(at(0.02, 0.5), kDimmed)) << "got " << pixel(at(0.02, 0.5)).name().toStdString();
    EXPECT_TRUE(shows(at(0.5, 0.5), kScreen));

    // The bottom-right handle pulled up and left.
    Drag().run(at(start.x + start.width, start.y + start.height), at(0.6, 0.7));
    ASSERT_TRUE(waitUntil([&] { return std::abs(store().cropRect().width - (0.6 - start.x)) < unitTolerance(); }))
        << "the drag did not resize the box";
    const CropRect drawn = store().cropRect();
    EXPECT_NEAR(drawn.x, start.x, 1e-9) << "the left edge stays";
    EXPECT_NEAR(drawn.y, start.y, 1e-9) << "the top edge stays";
    EXPECT_NEAR(drawn.height, 0.7 - start.y, unitTolerance());
    EXPECT_TRUE(shows(at(0.8, 0.5), kDimmed)) << "what the drag left outside is dimmed";
    EXPECT_TRUE(shows(at(0.3, 0.4), kScreen));
    screen().save(screen().grabWindow(editor->winId()), "stage-cropping");

    // The crop square's second press applies it, as one undo step.
    const int undo = store().undoDepth();
    click(centreOf(stage().tools().square(CanvasTools::crop)));
    ASSERT_TRUE(waitUntil([&] { return !store().cropping(); }));
    EXPECT_EQ(store().settings().crop, drawn);
    EXPECT_EQ(store().undoDepth(), undo + 1);
    screen().save(screen().grabWindow(editor->winId()), "stage-cropped");
}

TEST_F(StageDesktop, AZoomPlacedWithAClickWhereThePointerIs) {
    click(centreOf(stage().tools().square(CanvasTools::zoom)));
    ASSERT_TRUE(waitUntil([&] { return store().addingZoom(); })) << "the zoom square took no click";
    // The hint over the top of the canvas, in the accent.
    StageHintPill& pill = stage().hintPill();
    ASSERT_TRUE(waitUntil([&] { return pill.isVisible(); }));
    const QSizeF pillSize = StageHintPill::pillSize(*pill.text());
    const QPoint inPill = pill.mapToGlobal(QPoint(int(pill.width() - StageHintPill::kShadow - pillSize.width()) / 2 + 6,
                                                  int(StageHintPill::kTop + pillSize.height() / 2)));
    EXPECT_TRUE(shows(inPill, Tokens::live().accent, 12)) << "got " << pixel(inPill).name().toStdString();
    screen().save(screen().grabWindow(editor->winId()), "stage-placing");

    ASSERT_TRUE(store().settings().zoomMarkers.empty());
    click(at(0.25, 0.75));
    ASSERT_TRUE(waitUntil([&] { return store().settings().zoomMarkers.size() == 1; })) << "the click placed nothing";
    const ZoomMarker& m = store().settings().zoomMarkers.front();
    EXPECT_NEAR(m.x, 0.25, unitTolerance());
    EXPECT_NEAR(m.y, 0.75, unitTolerance());
    EXPECT_FALSE(store().addingZoom());
    EXPECT_TRUE(waitUntil([&] { return !pill.isVisible(); })) << "the hint stays after the zoom was placed";
}

TEST_F(StageDesktop, TheToolSquaresAreReachedWithTabAndPressedWithSpace) {
    ToolSquare& crop = stage().tools().square(CanvasTools::crop);
    bool reached = false;
    for (int i = 0; i < 40 && !reached; ++i) {
        screen().press("Tab");
        reached = waitUntil([&] { return QApplication::focusWidget() == &crop; }, 0.5);
    }
    ASSERT_TRUE(reached) << "Tab never reached the crop square";
    const bool playing = store().isPlaying();
    screen().press("space");
    EXPECT_TRUE(waitUntil([&] { return store().cropping(); })) << "Space did not press the focused square";
    EXPECT_EQ(store().isPlaying(), playing) << "Space also reached the player";
    screen().save(screen().grabWindow(editor->winId()), "stage-crop-square-focused");
}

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
