// The classic stage drawn as a user sees it, with the preview's still frame
// of a movie the test writes: pixel probes of the card, its shadow and
// outline, the crop editor and the tool column, and pictures of every state
// in build/test-artifacts/stage/.
#include "Design/Theme.h"
#include "Design/Tokens.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/Preview/PreviewView.h"
#include "Editor/Views/CanvasTools.h"
#include "Editor/Views/CropOverlay.h"
#include "Editor/Views/StageHintPill.h"
#include "Editor/Views/StageLayer.h"
#include "Editor/Views/StageView.h"
#include "Editor/Views/ToolSquare.h"
#include "Platform/Media/MovieWriter.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <cmath>

namespace vantrel::test {
namespace {

// Renders a StageView off a small generated movie and compares single pixels with colours worked
// out from the theme's tokens or from blending. open() writes the movie, opens a store on it and
// shows the view; a test then changes the store, takes a shot() and probes it at places computed
// from the view's current card and dimensions. Each shot is also saved as a PNG for a person to
// look at. Geometry has to be read after the change it belongs to has been laid out, and shot()
// processes events for that.
const QString kOut = QStringLiteral(VANTREL_TEST_ARTIFACTS "/stage");
const QColor kScreen(160, 160, 160);  // the recorded desktop's plain grey

// A made-up desktop: a grey screen with a white menu bar along the top and a
// dark window in the lower right; the probes look at the plain grey.
QImage desktopPicture(int w, int h) {
    // The window covers 0.74 to 0.96 across and 0.62 to 0.92 down, and the menu bar the top 0.06,
    // so probes such as 0.2, 0.5 or 0.45, 0.5 hit plain grey.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kScreen);
    QPainter p(&image);
    p.fillRect(QRectF(0, 0, w, h * 0.06), QColor(250, 250, 250));
    p.fillRect(QRectF(w * 0.74, h * 0.62, w * 0.22, h * 0.3), QColor(40, 44, 52));
    p.fillRect(QRectF(w * 0.74, h * 0.62, w * 0.22, h * 0.04), QColor(90, 96, 110));
    return image;
}

// The largest difference in any one channel, with alpha ignored: grey 160 against (154, 162, 160)
// gives 6, which a tolerance of 6 still accepts.
int distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// A macro and not a function, so that a failure is reported at the line of the probe.
#define EXPECT_COLOR(got, want, tolerance)    \
    EXPECT_LE(distance(got, want), tolerance) \
        << "got " << QColor(got).name().toStdString() << ", want " << QColor(want).name().toStdString()

// view is declared after store and so is destroyed before it, which matters because it is built on
// a reference to the store.
struct StagePictures : ::testing::Test {
    Fixture f;
    std::unique_ptr<EditorStore> store;
    std::unique_ptr<StageView> view;

    void SetUp() override { QDir().mkpath(kOut); }
    // The theme is shared by the whole process, so a preset applied in one test would otherwise
    // change the colours of the next.
    void TearDown() override { Theme::shared().apply(Theme::Preset::vezar); }

    void open(int width = 1920, int height = 1080, QSize stage = {1058, 560}) {
        f.meta.video = "screen.mp4";
        f.meta.width = width;
        f.meta.height = height;
        MovieWriterOptions o;
        o.width = width >= height ? 640 : 360;
        // Integer steps that round down to an even height: 1920 x 1080 gives 640 * 1080 / 1920 =
        // 360, and 1920 x 1090 gives 363, then 362. Upright recordings get a fixed 360 x 640,
        // whatever their exact ratio.
        o.height = width >= height ? 640 * height / width / 2 * 2 : 640;
        auto writer = MovieWriter::create((f.folder / "screen.mp4").string(), o);
        ASSERT_TRUE(writer.ok()) << writer.error().message;
        const QImage frame = desktopPicture(o.width, o.height);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(writer.value()->addFrame(frame));
        // finish() yields something that is true on failure, hence ASSERT_FALSE. It has to come
        // before the store opens the recording.
        ASSERT_FALSE(writer.value()->finish());
        store = f.open();
        store->edit([](EditorSettings& s) {
            s.autoZoomEnabled = false;
            // Gives the re-aiming state a marker at index 0 to point at.
            s.zoomMarkers = {ZoomMarker{"m", 1, 3, 1.5, 0.4, 0.4}};
            s.padding = 6;
            // A plain colour, so that a probe in the margin has one exact value to compare with.
            s.backgroundType = BackgroundType::solid;
            s.backgroundColor = "#f1f5f9";
        });
        view = std::make_unique<StageView>(*store, true);
        view->resize(stage);
        view->show();
        // Lets the layout run, so that card() and dims() are settled before a test reads them.
        QApplication::processEvents();
    }
    // The probes index the image with stage coordinates, which match its pixels at a device pixel
    // ratio of 1.
    QImage shot(const QString& name) {
        QApplication::processEvents();
        const QImage image = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // EXPECT and not ASSERT, since an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(image.save(kOut + "/" + name + ".png")) << name.toStdString();
        return image;
    }
    QRectF card() const { return view->canvas().card; }
    const CanvasDims& dims() const { return view->layer().dims(); }
    // A unit point of the video, in stage coordinates.
    QPoint at(double u, double v) const {
        // Canvas coordinates start at the card's corner, so the corner is added; rounding down
        // picks the pixel that contains the point.
        const QPointF p = card().topLeft() + StageGeometry::toCanvas(dims(), {u, v});
        return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
    }
    QPoint inStage(const QWidget& w, QPoint p) const { return w.mapTo(view.get(), p); }
};

TEST_F(StagePictures, TheCardHasItsShadowOutlineAndSmoothCorners) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    const Tokens t = Tokens::live();
    const QImage idle = shot("idle");
    const QRectF c = card();
    const int midY = int(c.center().y()) + 9;  // between two rows of backdrop dots
    EXPECT_COLOR(idle.pixelColor(int(c.left()), midY), t.ink, 12) << "the outline";
    // The shadow falls to the right and below. At 3 points past the card it is still solid, and at
    // 8 the paper shows again, so its reach ends in between.
    EXPECT_COLOR(idle.pixelColor(int(c.right()) + 3, midY), t.shadow, 6) << "the shadow beside";
    EXPECT_COLOR(idle.pixelColor(int(c.center().x()), int(c.bottom()) + 3), t.shadow, 6) << "the shadow below";
    EXPECT_COLOR(idle.pixelColor(int(c.right()) + 8, midY), t.paper, 12) << "past the shadow";
    // The wide tolerance leaves room for the smoothed edge of the curve.
    EXPECT_COLOR(idle.pixelColor(int(c.left()), int(c.top())), t.paper, 24) << "a rounded, not a square, corner";
    EXPECT_COLOR(idle.pixelColor(at(0.2, 0.5)), kScreen, 6) << "the preview inside";

    ToolSquare& select = view->tools().square(CanvasTools::select);
    EXPECT_TRUE(select.selected());
    // Both tools are probed at the same spot, so the difference in colour comes from the
    // selection.
    EXPECT_COLOR(idle.pixelColor(inStage(select, {4, 16})), t.accent, 6) << "the selected tool";
    ToolSquare& crop = view->tools().square(CanvasTools::crop);
    EXPECT_COLOR(idle.pixelColor(inStage(crop, {4, 16})), t.card, 6) << "an idle tool";
}

TEST_F(StagePictures, TheCropEditorDimsFramesMarksAndLabels) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    store->startCrop();
    store->setCropRect({0.2, 0.3, 0.5, 0.4});
    const QImage image = shot("cropping-label-above");
    // The margin probe below needs padding to land in.
    ASSERT_GT(dims().paddingPx, 4);

    // The middle of the box, which runs from 0.2 to 0.7 and from 0.3 to 0.7; its grey must come
    // through unchanged.
    const QColor inside = image.pixelColor(at(0.45, 0.5));
    EXPECT_COLOR(inside, kScreen, 6);
    // Half black over the grey: 160 * 0.5 = 80.
    EXPECT_COLOR(image.pixelColor(at(0.1, 0.5)), QColor(80, 80, 80), 6) << "half black outside the box";
    const QPoint margin(int(card().left() + dims().videoOffX / 2), at(0.5, 0.5).y());
    EXPECT_COLOR(image.pixelColor(margin), QColor("#f1f5f9"), 6) << "the margin is not dimmed";

    // The box on whole points, as drawn.
    const QRectF b = CropGeometry::box(dims(), store->cropRect()).translated(card().topLeft());
    const int l = int(std::round(b.left())), top = int(std::round(b.top()));
    const int midX = int(std::round(b.center().x()));
    // The frame is 90 % white over the undimmed grey: 0.9 * 255 + 0.1 * 160 = 245.5.
    const int framed = int(std::round(0.9 * 255 + 0.1 * kScreen.red()));
    EXPECT_COLOR(image.pixelColor(midX, top), QColor(framed, framed, framed), 6) << "the frame";
    const double k = CropGeometry::armLength(b);
    // The marks lie one pixel outside the box, while the frame was probed on the box's own first
    // row. With an arm of 14 points the probes along the top would be at 12, still white, and at
    // 18, where the dimmed video shows.
    EXPECT_COLOR(image.pixelColor(l - 1, top - 1), Qt::white, 10) << "a square corner mark";
    EXPECT_COLOR(image.pixelColor(l + int(k) - 2, top - 1), Qt::white, 10) << "along the top arm";
    EXPECT_COLOR(image.pixelColor(l - 1, top + int(k) - 2), Qt::white, 10) << "along the left arm";
    EXPECT_COLOR(image.pixelColor(l + int(k) + 4, top - 1), QColor(80, 80, 80), 8) << "past the arm";

    const auto& meta = store->session().meta;
    const QRectF label =
        CropOverlay::labelRect(dims(), store->cropRect(), meta.width, meta.height).translated(card().topLeft());
    EXPECT_LT(label.bottom(), b.top()) << "above the box";
    // 70 % black over the dimmed video.
    EXPECT_COLOR(image.pixelColor(int(label.left() + 4), int(label.center().y())), QColor(24, 24, 24), 6)
        << "the label's pill";

    // Close under the video's top edge the label goes inside the box.
    store->setCropRect({0.1, 10 / dims().videoH, 0.5, 0.5});
    // The box starts 10 points under the video's top, too little for the label above it.
    const QImage inner = shot("cropping-label-inside");
    const QRectF b2 = CropGeometry::box(dims(), store->cropRect()).translated(card().topLeft());
    const QRectF label2 =
        CropOverlay::labelRect(dims(), store->cropRect(), meta.width, meta.height).translated(card().topLeft());
    EXPECT_NEAR(label2.top(), b2.top() + 6, 1e-9);
    // The same 70 % black as before, now over clear video: 160 * 0.3 = 48, where the dimmed 80
    // gave 24.
    EXPECT_COLOR(inner.pixelColor(int(label2.left() + 4), int(label2.center().y())), QColor(48, 48, 48), 6)
        << "over the clear inside";

    // A video that fills the card: its dimming keeps to the card's rounded corners.
    store->edit([](EditorSettings& s) { s.padding = 0; });
    store->setCropRect({0.3, 0.3, 0.4, 0.4});
    const QImage filled = shot("cropping-no-padding");
    ASSERT_EQ(dims().paddingPx, 0);
    // Read again, as a change of padding can alter the card.
    const QRectF c = card();
    // bottom() of a QRectF is the edge itself, so the last row of pixels is one above it.
    for (QPoint corner : {QPoint(int(c.left()), int(c.top())), QPoint(int(c.left()), int(c.bottom()) - 1)})
        EXPECT_COLOR(filled.pixelColor(corner), Tokens::live().paper, 24) << "outside the rounded corner";
    EXPECT_COLOR(filled.pixelColor(at(0.1, 0.5)), QColor(80, 80, 80), 6) << "the video is still dimmed";
}

TEST_F(StagePictures, EveryStateAndPreset) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    store->setAddingZoom(true);
    // Compared before any events are processed, so the pill has to take its text as soon as the
    // store changes.
    EXPECT_EQ(view->hintPill().text(), view->hintText());
    shot("placing");
    store->setAddingZoom(false);
    store->setAimingIndex(0);
    EXPECT_EQ(view->hintText(), QStringLiteral("Click on the preview to re-aim this zoom")) << "index 0 is set";
    shot("re-aiming");
    // Clearing takes nullopt, because 0 is a valid index.
    store->setAimingIndex(std::nullopt);
    const QImage cleared = shot("hint-gone");
    EXPECT_FALSE(view->hintPill().isVisible());

    store->startCrop();
    store->setCropRect({0, 0, 1, 1});
    shot("cropping-full");
    store->setCropLock(CropAspectLock::vertical);
    shot("cropping-locked-9x16");
    // The lock has to go first, or it could reshape the small box set next.
    store->setCropLock(CropAspectLock::free);
    store->setCropRect({0.42, 0.5, 0.06, 0.08});
    shot("cropping-small-box");
    // Against the video's right edge the label stays on the video.
    store->setCropRect({0.95, 0.5, 0.05, 0.08});
    shot("cropping-right-edge");
    const auto& meta = store->session().meta;
    // Both sides are in canvas coordinates, so the label is not shifted by the card's corner here.
    EXPECT_LE(CropOverlay::labelRect(dims(), store->cropRect(), meta.width, meta.height).right(),
              dims().videoOffX + dims().videoW);
    store->setCropping(false);
    // The tab reason makes this look like focus from the keyboard. It is cleared after the shot to
    // keep it out of the preset pictures.
    view->tools().square(CanvasTools::crop).setFocus(Qt::TabFocusReason);
    shot("tool-keyboard-focus");
    view->tools().square(CanvasTools::crop).clearFocus();

    for (auto preset : Theme::allPresets) {
        Theme::shared().apply(preset);
        shot("preset-" + Theme::rawValue(preset));
        store->startCrop();
        shot("preset-" + Theme::rawValue(preset) + "-cropping");
        // Leaves crop mode, so that the next preset's first picture shows the plain stage again.
        store->setCropping(false);
    }
}

TEST_F(StagePictures, TallAndTinyStages) {
    open(1080, 1920, {700, 560});
    ASSERT_FALSE(HasFatalFailure());
    shot("vertical-recording");
    // Too low for an upright recording, so the minimum size takes over. The padding adds 2 points
    // on every side: 36 + 4 = 40 and 64 + 4 = 68.
    view->resize(600, 150);
    const QImage tiny = shot("tiny-stage");
    // 40 points of room at the least and a base of 64 (36 × 64, with the
    // padding around it): never an empty card.
    EXPECT_EQ(card().size(), QSizeF(40, 68));
}

}  // namespace
}  // namespace vantrel::test
