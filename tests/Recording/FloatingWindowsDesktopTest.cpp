// The windows around a take as a user sees them on a desktop with a window
// manager (and, in the ".composited" runs, a compositing manager): pictures
// read from the screen, clicks through XTest.
#include "StoreFixture.h"

#include "Design/Tokens.h"
#include "Design/VBtn.h"
#include "Recording/CameraRecorder.h"
#include "Recording/Windows/CameraBubble.h"
#include "Recording/Windows/CountdownWindow.h"
#include "Recording/Windows/RecordingToolbar.h"
#include "Support/Desktop.h"

#include <gmock/gmock.h>
#include <QtWidgets/QLabel>

#include <map>
#include <set>

using namespace vantrel;
using namespace vantrel::test;

namespace {

bool near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= tolerance;
}

// The share of `image`'s pixels close to `color`.
double share(const QImage& image, QColor color, int tolerance = 40) {
    if (image.isNull()) return 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixelColor(x, y), color, tolerance)) ++n;
    return double(n) / (image.width() * image.height());
}

// The bounding box of the pixels close to `color`.
QRect boxOf(const QImage& image, QColor color, int tolerance = 40) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixelColor(x, y), color, tolerance)) box |= QRect(x, y, 1, 1);
    return box;
}

// Something is drawn: not all of the picture is one colour (an unpainted
// window is, and so is the desktop behind a see-through one).
bool drawn(const QImage& image) {
    if (image.isNull()) return false;
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y) & 0xF0F0F0];
    int most = 0;
    for (const auto& [color, n] : counts) most = std::max(most, n);
    return most < image.width() * image.height() * 95 / 100;
}

// A widget's rectangle on the screen, as Qt places it.
QRect onScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

class FloatingWindowsDesktop : public StoreTest {
protected:
    Desktop& d = *desktop();

    void SetUp() override {
        // The display the store records is the desktop's screen.
        displays[0].width = d.size().width();
        displays[0].height = d.size().height();
    }

    // The window's rectangle as the X server has it, once it is on screen
    // and painted (and, with a compositor, composited).
    QRect shown(QWidget* window) {
        EXPECT_TRUE(waitUntil([&] { return window->isVisible() && d.windowRect(window->winId()); }))
            << "the window never reached the screen: " << d.describe(window->winId());
        settleFor(0.3);
        return d.windowRect(window->winId()).value_or(QRect());
    }

    // The floating window stays on every workspace (openbox says so with the
    // workspace number alone) and above the others.
    void expectOnEveryWorkspace(QWidget* window) {
        EXPECT_THAT(d.windowState(window->winId()), ::testing::Contains("_NET_WM_STATE_ABOVE"));
        EXPECT_EQ(d.windowDesktop(window->winId()), 0xFFFFFFFFul);
    }
};

TEST_F(FloatingWindowsDesktop, TheToolbarShowsItsRowCentredOnEveryWorkspaceAndItsStopButtonStopsTheTake) {
    recording(takeScript("3"));
    ASSERT_TRUE(store->phase().is(Kind::recording));
    RecordingToolbar toolbar(*store, clock);
    toolbar.show(store->currentDisplay());
    const QRect first = shown(toolbar.panel());
    const Tokens t = Tokens::live();

    const QImage strip = d.grab(first);
    d.save(strip, "toolbar-recording");
    // Centred 28 above the bottom of the screen, and drawn: the card's colour
    // fills most of it.
    EXPECT_NEAR(first.center().x(), d.size().width() / 2, 1);
    EXPECT_EQ(first.bottom() + 1, d.size().height() - RecordingToolbar::kBottomMargin);
    EXPECT_GT(share(strip, t.card), 0.4) << "the strip is not drawn";
    // The clock and every button are inside the strip and drawn on the screen.
    QLabel* clockLabel = nullptr;
    for (auto* l : toolbar.panel()->findChildren<QLabel*>())
        if (l->accessibleName().startsWith("Elapsed")) clockLabel = l;
    ASSERT_TRUE(clockLabel);
    std::map<QString, VBtn*> buttons;
    for (auto* b : toolbar.panel()->findChildren<VBtn*>()) buttons[b->text()] = b;
    ASSERT_EQ(buttons.size(), 4u) << "Zoom, Pause, restart and Stop";
    QList<QWidget*> parts{clockLabel};
    for (const auto& [title, b] : buttons) parts << b;
    for (QWidget* part : parts) {
        SCOPED_TRACE(part->accessibleName().toStdString() + " " + part->toolTip().toStdString());
        const QRect r = onScreen(part);
        EXPECT_TRUE(first.contains(r)) << "cut off the strip";
        EXPECT_TRUE(drawn(d.grab(r))) << "nothing drawn there";
    }
    // The key hints are written as everywhere else in the application.
    EXPECT_EQ(buttons["Zoom"]->options().kbd, "Ctrl+Alt+Z");
    EXPECT_EQ(buttons["Pause"]->options().kbd, "Ctrl+Alt+P");
    EXPECT_EQ(buttons["Stop"]->options().kbd, "Ctrl+Alt+S");

    // On another workspace the strip is still there.
    expectOnEveryWorkspace(toolbar.panel());
    d.switchToDesktop(1);
    settleFor(0.3);
    EXPECT_GT(share(d.grab(first), t.card), 0.4) << "the strip stayed behind on the first workspace";
    d.switchToDesktop(0);

    // A zoom mark adds a chip and a pause a label: the strip grows around
    // the same middle and keeps its bottom edge.
    store->recorder()->markZoom();
    ASSERT_TRUE(pumpUntil([&] { return store->zoomMarks() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return d.windowRect(toolbar.panel()->winId())->width() > first.width(); }))
        << "the zoom chip did not widen the strip";
    const QRect marked = shown(toolbar.panel());
    EXPECT_NEAR(marked.center().x(), first.center().x(), 1);
    EXPECT_EQ(marked.bottom(), first.bottom());
    store->togglePause();
    ASSERT_TRUE(pumpUntil([&] { return store->isPaused(); }));
    ASSERT_TRUE(waitUntil([&] { return d.windowRect(toolbar.panel()->winId())->width() > marked.width(); }))
        << "\"Paused\" did not widen the strip";
    const QRect paused = shown(toolbar.panel());
    const QImage pausedStrip = d.grab(paused);
    d.save(pausedStrip, "toolbar-paused");
    EXPECT_NEAR(paused.center().x(), first.center().x(), 1);
    EXPECT_EQ(paused.bottom(), first.bottom());
    EXPECT_GT(share(pausedStrip, t.card), 0.4);
    for (const auto& [title, b] : buttons) {
        SCOPED_TRACE(title.toStdString());
        EXPECT_TRUE(paused.contains(onScreen(b))) << "cut off the strip";
    }

    // Stop, clicked where it is on the screen, ends the take.
    d.click(onScreen(buttons["Stop"]).center());
    ASSERT_TRUE(pumpUntil([&] { return store->phase().is(Kind::idle); }));
    EXPECT_EQ(finished.size(), 1u);
}

TEST_F(FloatingWindowsDesktop, TheCountdownDigitIsDrawnInTheMiddleOfTheRecordedDisplay) {
    make();
    store->setCountdown(true);
    CountdownWindow::follow(*store);
    fake.script("wait stop\n");
    store->start(false);
    ASSERT_TRUE(store->phase().is(Kind::countingDown));
    QWidget* window = CountdownWindow::window();
    ASSERT_TRUE(window);
    shown(window);
    expectOnEveryWorkspace(window);
    const Tokens t = Tokens::live();

    const QImage screen = d.grabScreen();
    d.save(screen, "countdown-3");
    // The accent disc, 200 across, in the middle of the screen.
    const QRect disc = boxOf(screen, t.accent, 30);
    EXPECT_NEAR(disc.width(), 200, 6);
    EXPECT_NEAR(disc.height(), 200, 6);
    EXPECT_NEAR(disc.center().x(), d.size().width() / 2, 4);
    EXPECT_NEAR(disc.center().y(), d.size().height() / 2, 4);
    // The digit in the disc's middle, in the colour drawn on the accent.
    const QImage inside = screen.copy(disc.adjusted(40, 40, -40, -40));
    EXPECT_GT(share(inside, t.onAccent, 60), 0.08) << "no digit on the disc";
    // Nothing else of the window covers the screen: a corner shows the desktop.
    EXPECT_FALSE(near(screen.pixelColor(5, 5), t.accent, 60));

    // The next number replaces it in the same place.
    clock.advance(1.0);
    ASSERT_TRUE(pumpUntil([&] { return store->phase().count == 2; }));
    settleFor(0.3);
    const QImage two = d.grabScreen();
    d.save(two, "countdown-2");
    EXPECT_EQ(boxOf(two, t.accent, 30), disc);
    store->cancelCountdown();
    EXPECT_TRUE(waitUntil([&] { return !d.windowRect(window->winId()); })) << "the countdown stayed on screen";
}

// The camera's picture: the test picture libavfilter makes, live.
CameraRecorder::Resolver testPicture() {
    return [](const std::optional<std::string>&) { return CameraSource::lavfi("testsrc2=s=320x240:r=30,realtime"); };
}

TEST_F(FloatingWindowsDesktop, TheCameraBubbleShowsThePictureInsideItsRing) {
    // A plain window behind, so the screen shows what the bubble leaves out.
    QWidget behind;
    behind.setAutoFillBackground(true);
    QPalette magenta = behind.palette();
    magenta.setColor(QPalette::Window, QColor(255, 0, 255));
    behind.setPalette(magenta);
    behind.setGeometry(QRect(QPoint(0, 0), d.size()));
    behind.show();
    ASSERT_TRUE(waitUntil([&] { return d.windowRect(behind.winId()).has_value(); })) << d.describe(behind.winId());

    devices->cameraList = {{"test", "Test picture"}};
    make();
    store->setCamera(true);
    store->setCountdown(true);
    CameraBubble bubble(*store, *settings, testPicture());
    bubble.install();
    fake.script("wait stop\n");
    store->start(false);
    bubble.update();
    ASSERT_TRUE(bubble.panel());
    const QRect r = shown(bubble.panel());
    expectOnEveryWorkspace(bubble.panel());
    ASSERT_TRUE(waitUntil([&] { return !bubble.view()->frame().isNull(); })) << "no picture from the camera";
    settleFor(0.5);
    const QImage picture = d.grab(r);
    d.save(picture, "camera-bubble");
    const int side = r.width();
    EXPECT_EQ(side, int(CameraBubble::Size::medium));
    EXPECT_EQ(r.bottomRight() + QPoint(1, 1),
              QPoint(d.size().width(), d.size().height()) - QPoint(CameraBubble::kMargin, CameraBubble::kMargin));
    // The white ring at the top, the test picture inside (many colours, not
    // the ring's white nor an unpainted black), the window behind at the corners.
    EXPECT_GT(qGray(picture.pixel(side / 2, 1)), 220) << "no ring";
    std::set<QRgb> colours;
    const QImage inside = picture.copy(side / 4, side / 4, side / 2, side / 2);
    for (int y = 0; y < inside.height(); y += 4)
        for (int x = 0; x < inside.width(); x += 4) colours.insert(inside.pixel(x, y) & 0xE0E0E0);
    EXPECT_GT(colours.size(), 6u) << "the camera's picture is not inside the ring";
    for (QPoint corner : {QPoint(2, 2), QPoint(side - 3, 2), QPoint(2, side - 3), QPoint(side - 3, side - 3)})
        EXPECT_TRUE(near(picture.pixelColor(corner), QColor(255, 0, 255), 60))
            << "the bubble is not round at " << corner.x() << "," << corner.y();
    store->cancelCountdown();
}

// Restart clicked twice on the screen, with the real camera recorder: the
// take's folder goes once the webcam file is closed, and a new take starts.
class CameraDevices : public FakeDevices {
public:
    std::shared_ptr<CameraTakeRecorder> makeCameraRecorder() override {
        return std::make_shared<CameraRecorder>(testPicture());
    }
};

TEST_F(FloatingWindowsDesktop, RestartWithTheWebcamThrowsTheTakeAwayAndStartsANewOne) {
    devices = std::make_shared<CameraDevices>();
    devices->cameraList = {{"test", "Test picture"}};
    make();
    store->setCamera(true);
    store->setCameraPreview(false);
    store->setCountdown(false);
    fake.script(takeScript("5"));
    store->start(false);
    ASSERT_TRUE(pumpUntil([&] { return store->phase().is(Kind::recording); })) << store->phase().failure.message;
    const std::filesystem::path folder = takeDir();
    // The webcam file is being written (under its unfinished name).
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(folder / ".webcam.mov.partial"); }))
        << "the camera wrote nothing: " << store->warning().value_or("no warning");
    RecordingToolbar toolbar(*store, clock);
    toolbar.show(store->currentDisplay());
    shown(toolbar.panel());

    auto restartButton = [&]() -> VBtn* {
        for (auto* b : toolbar.panel()->findChildren<VBtn*>())
            if (b->options().systemImage == "arrow.counterclockwise") return b;
        return nullptr;
    };
    ASSERT_TRUE(restartButton());
    d.click(onScreen(restartButton()).center());
    ASSERT_TRUE(waitUntil([&] { return toolbar.view()->armedRestart(); })) << "the first click did not arm it";
    // The armed button grew; the strip refitted around it.
    settleFor(0.3);
    fake.resetLog();
    d.click(onScreen(restartButton()).center());
    EXPECT_TRUE(waitUntil([&] { return !std::filesystem::exists(folder); }, 30)) << "the take's folder stayed";
    ASSERT_TRUE(waitUntil([&] { return store->phase().is(Kind::recording) && takeDir() != folder; }, 30))
        << "no new take started";
    EXPECT_TRUE(fake.started());
    store->toggle();
    EXPECT_TRUE(pumpUntil([&] { return store->phase().is(Kind::idle); }));
}

}  // namespace
