// Presses, drags and hover on the stage's layer over a real store in virtual
// time: clicks on the video, the webcam bubble's drag as one undo step, the
// pointer's shape, and crop drags under aspect locks.
#include "Editor/EditorTestSupport.h"
#include "Editor/Views/StageGeometry.h"
#include "Editor/Views/StageLayer.h"
#include "EditorEngine/FrameRenderer.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

#include <cmath>
#include <limits>

namespace vantrel::test {
namespace {

// Tests how mouse input on a StageLayer turns into changes in an EditorStore. The fixture opens a
// store, builds the layer on it and works out the canvas dimensions that the layer and the test's
// own points share, so that unit coordinates can be turned into positions to press. Events are
// delivered synchronously, and the tests then read back the settings, undo depth, crop rectangle
// or cursor shape. open() has to run first, and fit() again after an edit that changes the layout.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Positions come in two kinds: units from 0 to 1 across the video, and points on the layer. dims
// converts between them and is a snapshot, so it must match what the layer was given.
struct StageInput : ::testing::Test {
    Fixture f;
    std::unique_ptr<EditorStore> store;
    std::unique_ptr<StageLayer> layer;  // goes before the store it reads
    CanvasDims dims;

    // A store on a recording with a webcam file (unless `webcam` is false)
    // whose edit holds one zoom marker under the playhead, so that a click
    // anywhere shows as that marker's new focus.
    void open(bool webcam = true) {
        if (webcam) {
            f.meta.webcam = "webcam.mov";
            // A failed ASSERT returns from this helper alone, not from the test that called it.
            // That is why the tests check HasFatalFailure() right after open(), before they use
            // store or layer.
            ASSERT_TRUE(tryWriteFileAtomically(f.folder / "webcam.mov", "not a movie"));
        }
        store = f.open();
        store->edit([](EditorSettings& s) {
            s.autoZoomEnabled = false;
            // The focus of 0.1, 0.1 doubles as a sentinel: if it is still there after a gesture,
            // no click reached the video.
            s.zoomMarkers = {ZoomMarker{"m", 0, 5, 1.3, 0.1, 0.1}};
        });
        layer = std::make_unique<StageLayer>(*store);
        fit();
    }
    // dims does not follow the store, so after an edit such as a new padding at() gives points for
    // the old layout until this runs again.
    void fit(QSizeF area = {1000, 600}) {
        const auto fitted = StageGeometry::fit(store->previewRenderer(), area);
        dims = fitted.dims;
        layer->resize(fitted.card.size().toSize());
        layer->setDims(dims);
    }
    QPointF at(double u, double v) const { return StageGeometry::toCanvas(dims, {u, v}); }
    const ZoomMarker& marker() const { return store->settings().zoomMarkers.front(); }
    // Asks the renderer on each call, so it follows the bubble through drags and undo. A test that
    // needs the earlier position has to keep it in a variable.
    QPointF bubble() const {
        const auto c = store->renderer().webcamCenter(dims);
        return at(c.x, c.y);
    }
    // webcamSize is the bubble's diameter in percent of the video's width: a size of 20 on a video
    // 900 points wide gives 20 / 100 * 900 / 2 = 90.
    double radius() const { return store->settings().webcamSize / 100 * dims.videoW / 2; }

    // sendEvent returns once the event is handled, so a result can be checked on the next line.
    // `button` is what caused the event and `buttons` what is held after it: a drag has no cause
    // but a held left button, a release has the left button as cause and nothing held.
    void send(QEvent::Type type, QPointF p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, layer->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(layer.get(), &e);
    }
    void press(QPointF p) { send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    void drag(QPointF p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    // Qt delivers a move with no button held only to a widget with mouse tracking on, so the
    // cursor checks depend on the layer's tracking too.
    void hover(QPointF p) { send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    void release(QPointF p) { send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
    void click(QPointF from, QPointF to) {
        press(from);
        if (to != from) drag(to);
        release(to);
    }
    Qt::CursorShape shape() const { return layer->cursor().shape(); }
};

TEST_F(StageInput, ClickWhilePlacingAZoomHitsTheVideoEvenOverTheBubble) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    store->moveWebcam(0.5, 0.5);
    store->setAddingZoom(true);
    hover(at(0.5, 0.5));
    EXPECT_EQ(shape(), Qt::CrossCursor);
    click(at(0.5, 0.5), at(0.5, 0.5));
    ASSERT_EQ(store->settings().zoomMarkers.size(), 2u);
    const auto& markers = store->settings().zoomMarkers;
    // The new marker is told apart by its id, so the test does not depend on where the store puts
    // it in the list.
    const auto& placed = markers[0].id == "m" ? markers[1] : markers[0];
    EXPECT_NEAR(placed.x, 0.5, 1e-12);
    EXPECT_NEAR(placed.y, 0.5, 1e-12);
    EXPECT_FALSE(store->addingZoom());
    EXPECT_EQ(store->settings().webcamX, 0.5) << "the bubble stays put";
}

// A click takes its focus from the release point, not the press point, so the expected value is
// computed from `from + r.move`.
TEST_F(StageInput, AReleaseWithinFourPointsIsAClick) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    const QPointF from = at(0.3, 0.4);
    struct Row {
        QPointF move;
        bool click;
    };
    // The limit holds for each axis by itself and is exclusive: 3.9, 3.9 is a click although it is
    // about 5.5 points away in a straight line, while a move of exactly 4 along one axis is a
    // drag.
    const Row rows[] = {{{3.9, 3.9}, true}, {{-3.9, -3.9}, true}, {{4, 0}, false}, {{0, -4}, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.move.x()) + "," + std::to_string(r.move.y()));
        // Puts the sentinel back, or a row that expects no click would find the focus left by the
        // row before.
        store->edit([](EditorSettings& s) { s.zoomMarkers.front().x = s.zoomMarkers.front().y = 0.1; });
        click(from, from + r.move);
        const auto u = StageGeometry::toUnit(dims, from + r.move);
        EXPECT_EQ(marker().x == u.x && marker().y == u.y, r.click);
        if (!r.click) EXPECT_EQ(marker().x, 0.1);
    }
}

TEST_F(StageInput, ClicksInThePaddingLandOnTheNearestVideoEdge) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    store->edit([](EditorSettings& s) { s.padding = 20; });
    fit();
    // Guards the points below: half of videoOffX is a press in the padding only if there is
    // padding.
    ASSERT_GT(dims.videoOffX, 20);
    const QPointF left(dims.videoOffX / 2, dims.videoOffY + dims.videoH * 0.25);
    click(left, left);
    // The coordinate outside the video is clamped to exactly 0 or 1, while the other one keeps its
    // place along the edge, here 0.25.
    EXPECT_EQ(marker().x, 0);
    EXPECT_NEAR(marker().y, 0.25, 1e-12);
    const QPointF below(dims.videoOffX + dims.videoW * 0.75, dims.videoOffY + dims.videoH + 10);
    click(below, below);
    EXPECT_NEAR(marker().x, 0.75, 1e-12);
    EXPECT_EQ(marker().y, 1);
}

TEST_F(StageInput, PressAndReleaseOnACornerBubblePinsItsCentreAsOneStep) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    // An unset webcamX means that the bubble sits in its corner; the test needs that state to show
    // that a press and release alone fills in both coordinates.
    ASSERT_FALSE(store->settings().webcamX);
    // Read before the click, since afterwards the renderer would answer from the pinned values and
    // the comparison would prove nothing.
    const auto corner = store->renderer().webcamCenter(dims);
    const int steps = store->undoDepth();
    hover(bubble());
    EXPECT_EQ(shape(), Qt::OpenHandCursor);
    click(bubble(), bubble());
    EXPECT_EQ(marker().x, 0.1) << "no click on the video";
    // Has to be an ASSERT, because the next lines dereference both optionals.
    ASSERT_TRUE(store->settings().webcamX && store->settings().webcamY);
    EXPECT_NEAR(*store->settings().webcamX, corner.x, 1e-12);
    EXPECT_NEAR(*store->settings().webcamY, corner.y, 1e-12);
    EXPECT_EQ(store->undoDepth(), steps + 1);
}

TEST_F(StageInput, ABubbleDraggedPastTheEdgePinsThereAndUndoesInOneStep) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    store->moveWebcam(0.5, 0.5);
    const int steps = store->undoDepth();
    // Grabbed by the corner of its square, just outside the round bubble.
    const QPointF grab = bubble() + QPointF(radius() - 0.5, radius() - 0.5);
    press(grab);
    // The bubble keeps its offset from the pointer: 10 points of drag move the centre by 10 /
    // videoW, and it does not jump to the pointer at the grabbed corner.
    drag(grab + QPointF(10, 0));
    EXPECT_NEAR(*store->settings().webcamX, 0.5 + 10 / dims.videoW, 1e-12);
    // Two video sizes to the right and up would put the centre far outside, so x stops at 1 and y
    // at 0.
    drag(grab + QPointF(2 * dims.videoW, -2 * dims.videoH));
    EXPECT_EQ(store->settings().webcamX, 1.0);
    EXPECT_EQ(store->settings().webcamY, 0.0);
    release(grab + QPointF(2 * dims.videoW, -2 * dims.videoH));
    // The two drags and the release count as one step, so the undo below goes back to the 0.5 set
    // before the press, not to a position in between.
    EXPECT_EQ(store->undoDepth(), steps + 1);
    store->undo();
    EXPECT_EQ(store->settings().webcamX, 0.5);

    // Just outside the square is no grab: a long drag there does nothing.
    const auto before = store->settings();
    const QPointF miss = bubble() + QPointF(radius() + 1, 0);
    // 40 points is beyond the click limit, so the gesture does not set the marker's focus either
    // and the whole settings must compare equal.
    click(miss, miss + QPointF(0, 40));
    EXPECT_EQ(store->settings(), before);
}

TEST_F(StageInput, WithoutAWebcamVideoOrWithTheBubbleHiddenThereIsNothingToGrab) {
    struct Row {
        bool webcamFile, enabled;
        Qt::CursorShape shape;
    };
    for (const Row& r :
         {Row{false, true, Qt::ArrowCursor}, Row{true, false, Qt::ArrowCursor}, Row{true, true, Qt::OpenHandCursor}}) {
        SCOPED_TRACE(std::to_string(r.webcamFile) + std::to_string(r.enabled));
        // The layer refers to the store, so it has to go first. The webcam name is cleared as
        // well, or a row without a file would inherit one from an earlier row.
        layer.reset();
        store.reset();
        f.meta.webcam.reset();
        open(r.webcamFile);
        ASSERT_FALSE(HasFatalFailure());
        store->edit([&](EditorSettings& s) { s.webcamEnabled = r.enabled; });
        EXPECT_EQ(store->hasWebcamVideo(), r.webcamFile);
        hover(bubble());
        EXPECT_EQ(shape(), r.shape);
        if (r.shape == Qt::ArrowCursor) {
            const auto before = store->settings();
            // 30 points each way is too far for a click, so any change in the settings could only
            // come from a grabbed bubble.
            click(bubble(), bubble() + QPointF(30, 30));
            EXPECT_EQ(store->settings(), before);
        }
    }
}

TEST_F(StageInput, WhileCroppingTheClickRulesStandAsideAndOnlyThePointerFollows) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    store->moveWebcam(0.5, 0.5);
    store->startCrop();
    const auto before = store->settings();
    auto& rules = layer->interaction();
    // Calls the click rules directly instead of sending mouse events. Both methods take the press
    // point and the current one; the first three calls would be a bubble drag and the last two a
    // click on the video, had crop mode not been on.
    rules.changed(bubble(), bubble());
    rules.changed(bubble(), bubble() + QPointF(40, 0));
    rules.ended(bubble(), bubble() + QPointF(40, 0));
    rules.changed(at(0.3, 0.3), at(0.3, 0.3));
    rules.ended(at(0.3, 0.3), at(0.3, 0.3));
    EXPECT_EQ(store->settings(), before);
    hover(bubble());
    EXPECT_EQ(shape(), Qt::OpenHandCursor);
    hover(at(0.1, 0.1));
    EXPECT_EQ(shape(), Qt::ArrowCursor);
}

TEST_F(StageInput, CropDragsEndAtTheirRectanglesWithoutTouchingTheEdit) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    store->startCrop();
    store->setCropLock(CropAspectLock::square);
    const auto before = store->settings();
    const int steps = store->undoDepth();
    // Outside the box: a new rectangle, square in pixels.
    click(at(0.02, 0.1), at(0.5, 0.6));
    EXPECT_NEAR(store->cropRect().width / store->cropRect().height, 9.0 / 16, 1e-9);
    EXPECT_NEAR(store->cropRect().height, 0.5, 1e-9);
    // Inside it, away from the handles: a move that keeps the size.
    const CropRect drawn = store->cropRect();
    const QPointF middle = at(drawn.x + drawn.width / 2, drawn.y + drawn.height / 2);
    press(middle);
    // A whole video width to the right is more than there is room for, so the box stops with its
    // right side at 1: x = 1 - 0.28125 = 0.71875.
    drag(middle + QPointF(dims.videoW, 0));
    release(middle + QPointF(dims.videoW, 0));
    EXPECT_NEAR(store->cropRect().x, 1 - drawn.width, 1e-9);
    EXPECT_NEAR(store->cropRect().width, drawn.width, 1e-12);
    // The crop rectangle lives in the store beside the settings, so dragging it leaves no undo
    // step; applyCrop() adds the single one.
    EXPECT_EQ(store->settings(), before);
    EXPECT_EQ(store->undoDepth(), steps);
    store->applyCrop();
    EXPECT_EQ(store->undoDepth(), steps + 1);
}

TEST_F(StageInput, ACropCornerOrEdgeGrabbedTwoPointsInsideResizes) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    store->startCrop();
    store->setCropLock(CropAspectLock::free);
    const CropRect start{0.2, 0.2, 0.6, 0.6};
    const QPointF topLeft = at(0.2, 0.2), bottomRight = at(0.8, 0.8);
    struct Row {
        const char* what;
        QPointF press;
        bool keepsLeft, keepsTop;  // which sides stay where they were
    };
    // The second row shows that the corner's reach runs along its arm: 14 points in, both sides
    // still move. The edge rows press away from the middle of their side.
    const Row rows[] = {
        {"the corner itself", topLeft + QPointF(2, 2), false, false},
        {"along the corner's mark", topLeft + QPointF(14, 2), false, false},
        {"the left edge", QPointF(topLeft.x() + 2, (topLeft.y() + bottomRight.y()) / 2 + 30), false, true},
        {"the top edge", QPointF((topLeft.x() + bottomRight.x()) / 2 - 40, topLeft.y() + 2), true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row starts from the same box, since the drag before has moved one or two of its
        // sides.
        store->setCropRect(start);
        // The drag goes both ways at once, so an edge has to ignore the part that runs along it:
        // the left edge moves left while the top stays at 0.2.
        click(r.press, r.press + QPointF(-20, -20));
        const CropRect got = store->cropRect();
        // The far sides never move: a resize, not a move of the whole frame.
        EXPECT_NEAR(got.x + got.width, 0.8, 1e-9);
        EXPECT_NEAR(got.y + got.height, 0.8, 1e-9);
        EXPECT_EQ(std::abs(got.x - 0.2) < 1e-9, r.keepsLeft) << got.x;
        EXPECT_EQ(std::abs(got.y - 0.2) < 1e-9, r.keepsTop) << got.y;
    }
}

TEST_F(StageInput, OriginalLockOnASquareRecordingMovesARightHandleDragByHalf) {
    f.meta.width = f.meta.height = 1080;
    open();
    ASSERT_FALSE(HasFatalFailure());
    store->startCrop();
    store->setCropRect({0.2, 0.2, 0.4, 0.4});
    store->setCropLock(CropAspectLock::original);
    // The press is on the middle of the right side, at 0.2 + 0.4 and 0.2 + 0.4 / 2. Pulled to 0.7,
    // the box would span 0.2 to 0.7 with its centre at 0.45; the lock keeps it 0.4 wide around
    // that centre, so its left side lands on 0.25.
    click(at(0.6, 0.4), at(0.7, 0.4));
    const CropRect r = store->cropRect();
    EXPECT_NEAR(r.x, 0.25, 1e-9);
    EXPECT_NEAR(r.y, 0.2, 1e-9);
    EXPECT_NEAR(r.width, 0.4, 1e-9);
    EXPECT_NEAR(r.height, 0.4, 1e-9);
}

TEST_F(StageInput, CropModeStartingDuringABubbleDragStillClosesItsUndoStep) {
    open();
    ASSERT_FALSE(HasFatalFailure());
    store->moveWebcam(0.5, 0.5);
    const int steps = store->undoDepth();
    press(bubble());
    drag(bubble() + QPointF(30, 0));
    store->startCrop();
    // The press began as a bubble drag, so its release has to end the gesture even though crop
    // mode is now on. A gesture left open would swallow the step made below.
    release(bubble());
    EXPECT_EQ(store->undoDepth(), steps + 1);
    // The next gesture is a step of its own, not folded into the drag.
    store->setCropping(false);
    store->beginGesture();
    store->moveWebcam(0.2, 0.2);
    store->endGesture();
    EXPECT_EQ(store->undoDepth(), steps + 2);
}

TEST_F(StageInput, NothingThatIsNotANumberReachesTheStore) {
    f.meta.width = 0;  // sizeless metadata
    open();
    ASSERT_FALSE(HasFatalFailure());
    store->moveWebcam(0.5, 0.5);
    // One bad coordinate rejects the pair: neither the 0.3 here nor the one on the next line is
    // stored. Finite values out of range are clamped instead, so -2 becomes 0 and 7 becomes 1.
    store->moveWebcam(kNaN, 0.3);
    store->moveWebcam(0.3, std::numeric_limits<double>::infinity());
    EXPECT_EQ(store->settings().webcamX, 0.5);
    EXPECT_EQ(store->settings().webcamY, 0.5);
    store->moveWebcam(-2, 7);
    EXPECT_EQ(store->settings().webcamX, 0.0);
    EXPECT_EQ(store->settings().webcamY, 1.0);

    store->startCrop();
    // A lock works from the recording's aspect ratio, and with a width of 0 that could turn into a
    // division by zero under any of them.
    for (auto lock : allCases<CropAspectLock>()) {
        store->setCropLock(lock);
        const CropRect r = store->cropRect();
        for (double v : {r.x, r.y, r.width, r.height}) EXPECT_TRUE(std::isfinite(v)) << rawValue(lock);
    }

    // A canvas whose video has no area takes no input at all.
    layer->setDims(CanvasDims{});
    const auto settings = store->settings();
    const CropRect crop = store->cropRect();
    // Sent once in crop mode, where it would draw or move a box, and again below outside it, where
    // it would be a click on the video.
    click(QPointF(5, 5), QPointF(50, 40));
    store->setCropping(false);
    click(QPointF(5, 5), QPointF(5, 5));
    hover(QPointF(5, 5));
    EXPECT_EQ(shape(), Qt::ArrowCursor);
    EXPECT_EQ(store->settings(), settings);
    EXPECT_EQ(store->cropRect(), crop);
}

}  // namespace
}  // namespace vantrel::test
