// The windows around a take, rendered offscreen in every theme to
// build/test-artifacts/recording/: the countdown, the toolbar in each phase
// (on a 1920x1080 and a 1280x720 screen, with and without the camera bubble)
// and the bubble in each size; with probes for their size and placement and
// the bubble's rules for showing.
#include "StoreFixture.h"

#include "Design/Theme.h"
#include "Design/Tokens.h"
#include "Recording/Windows/CameraBubble.h"
#include "Recording/Windows/CountdownWindow.h"
#include "Recording/Windows/FloatingWindow.h"
#include "Recording/Windows/RecordingToolbar.h"

#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMenu>

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

const fs::path kArtifacts = fs::path(VANTREL_TEST_ARTIFACTS) / "recording";

// Stores a picture for people to look at; nothing is compared with an earlier one. A failed write
// fails the test but lets it go on.
void save(const QImage& image, const std::string& name) {
    fs::create_directories(kArtifacts);
    EXPECT_TRUE(image.save(QString::fromStdString((kArtifacts / (name + ".png")).string())));
}

// Draws a widget that may never have been shown. Polishing and activating the layout do what
// showing would have done; without them the children could still have stale sizes. The transparent
// fill, and leaving DrawWindowBackground out of the flags, keep unpainted pixels at alpha 0, which
// the see-through checks rely on.
QImage render(QWidget* w) {
    w->ensurePolished();
    if (w->layout()) w->layout()->activate();
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w->render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// The picture on a plain screen of `screen` size, the way a user would see it.
QImage onScreen(const QSize& screen, const std::vector<std::pair<QWidget*, QPoint>>& windows) {
    QImage image(screen, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor("#8FA3B8"));
    QPainter p(&image);
    // Drawn in order, so a later window covers an earlier one; each point is where the window's
    // top left corner lands.
    for (auto [w, at] : windows) p.drawImage(at, render(w));
    return image;
}

std::string presetName(Theme::Preset p) { return Theme::rawValue(p).toStdString(); }

class RecordingWindows : public StoreTest {
protected:
    // The theme is shared by the whole process. Without this, the last preset a test applied would
    // carry over into the next test.
    void TearDown() override { Theme::shared().apply(Theme::Preset::vezar); }
    // A test picture for the bubble: a gradient with a dark mark on its left.
    static QImage cameraPicture(int side) {
        QImage img(side, side, QImage::Format_RGB32);
        QPainter p(&img);
        QLinearGradient g(0, 0, side, side);
        g.setColorAt(0, QColor("#E0B090"));
        g.setColorAt(1, QColor("#6080A0"));
        p.fillRect(img.rect(), g);
        // The mark sits off centre so that mirroring can be seen: for a side of 200 it covers x 25
        // to 57 and y 66 to 131.
        p.fillRect(QRect(side / 8, side / 3, side / 6, side / 3), QColor("#202020"));
        return img;
    }
};

TEST_F(RecordingWindows, CountdownDigitInEachTheme) {
    for (Theme::Preset preset : Theme::allPresets) {
        SCOPED_TRACE(presetName(preset));
        Theme::shared().apply(preset);
        CountdownDigit digit(3);
        // A 320 pixel square puts the middle at (160, 160), and the sample points below are
        // counted from there.
        digit.resize(320, 320);
        const QImage img = render(&digit);
        save(img, "countdown-" + presetName(preset));
        // Read after the preset is applied, so the expected colours belong to the theme being
        // drawn.
        const Tokens t = Tokens::live();
        EXPECT_EQ(QColor(img.pixel(160 - 60, 160)).name(), t.accent.name()) << "the disc, centred";
        // (264, 168) lies just beyond the disc's right edge and a little below its middle, where
        // only the shadow reaches.
        EXPECT_EQ(QColor(img.pixel(160 + 100 + 4, 160 + 8)).name(), t.shadow.name()) << "the hard shadow";
        EXPECT_EQ(qAlpha(img.pixel(5, 5)), 0) << "see-through around the disc";
        EXPECT_EQ(digit.accessibleName(), "Recording starts in 3");
        // The window's outline: the disc and its shadow, nothing else.
        EXPECT_TRUE(digit.outline().contains(QPoint(160, 160)));
        EXPECT_TRUE(digit.outline().contains(QPoint(160 + 104, 168)));
        EXPECT_FALSE(digit.outline().contains(QPoint(5, 5)));
    }
}

TEST_F(RecordingWindows, CountdownCoversTheRecordedScreenAndIsReused) {
    make();
    store->setCountdown(true);
    CountdownWindow::show(2, displays[0]);
    QWidget* w = CountdownWindow::window();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->geometry(), QGuiApplication::primaryScreen()->geometry());
    // The attribute lets the mouse through to widgets of this application, the window flag asks
    // the window system to pass input to other programs, and the focus flag keeps the keyboard
    // where it was.
    EXPECT_TRUE(w->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    CountdownWindow::hide();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->findChildren<CountdownDigit*>().isEmpty()) << "no content once hidden";
    CountdownWindow::show(1, displays[0]);
    EXPECT_EQ(CountdownWindow::window(), w);
    // Exactly one digit: a second show() must not stack its content on top of what the first one
    // left.
    ASSERT_EQ(w->findChildren<CountdownDigit*>().size(), 1);
    EXPECT_EQ(w->findChildren<CountdownDigit*>().front()->number(), 1);
    CountdownWindow::hide();

    // Following the store: each step of its countdown, then hidden.
    CountdownWindow::follow(*store);
    fake.script("wait stop\n");
    // The first step is on screen as soon as start() returns, with no time passed. One virtual
    // second later the digit is 2.
    store->start(false);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->findChildren<CountdownDigit*>().front()->number(), 3);
    clock.advance(1.0);
    EXPECT_EQ(w->findChildren<CountdownDigit*>().front()->number(), 2);
    store->cancelCountdown();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(RecordingWindows, ToolbarInEachPhaseAndTheme) {
    // One script step that reports one click; joined three times below, it brings the click count
    // to 3.
    const std::string clicks = R"(out {"t":"c","time":0.5,"x":0.5,"y":0.5,"cursor":"arrow"})";
    for (Theme::Preset preset : Theme::allPresets) {
        SCOPED_TRACE(presetName(preset));
        Theme::shared().apply(preset);
        const std::string theme = presetName(preset);
        // Shows the bar first so the panel is fitted to what the current phase puts in it, then
        // draws, saves and probes it. The returned size lets the phases be compared.
        auto shoot = [&](RecordingToolbar& bar, const std::string& name) {
            bar.show(store->currentDisplay());
            const QImage img = render(bar.panel());
            save(img, "toolbar-" + name + "-" + theme);
            EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << name << ": see-through outside the card";
            EXPECT_EQ(QColor(img.pixel(img.width() / 2, 2)).name(), Tokens::live().ink.name()) << name << ": border";
            return img.size();
        };

        // Counting down, then starting.
        make();
        store->setCountdown(true);
        fake.script("wait stop\n");
        // The toolbar runs on the same virtual clock as the test, so its timed changes happen only
        // when the clock is advanced.
        RecordingToolbar counting(*store, clock);
        store->start(false);
        const QSize countdownSize = shoot(counting, "countdown");
        EXPECT_LT(countdownSize.width(), 400);
        // Three seconds use up the steps 3, 2 and 1; the store then waits for the capture program
        // to report its start.
        clock.advance(3.0);
        ASSERT_TRUE(store->phase().is(Kind::waitingForStart));
        shoot(counting, "starting");
        store->cancelCountdown();

        // Recording: three clicks, a zoom mark, a minute in; then paused.
        recording(takeScript("70", clicks + "\n" + clicks + "\n" + clicks + "\nout {\"t\":\"z\",\"time\":1}\n"));
        // The counts come from a child process through the event loop, so the picture must wait
        // until the marks and clicks have all arrived.
        ASSERT_TRUE(pumpUntil([&] { return store->zoomMarks() == 1 && store->clickCount() == 3; }));
        RecordingToolbar bar(*store, clock);
        clock.advance(65.4);
        const QSize running = shoot(bar, "recording");
        // Taken before the pause, as the reference for how the panel grows.
        const QRect before = bar.panel()->geometry();
        store->togglePause();
        ASSERT_TRUE(pumpUntil([&] { return store->isPaused(); }));
        // The panel refits itself: no show() in between.
        ASSERT_TRUE(pumpUntil([&] { return bar.panel()->width() > running.width(); }, 5))
            << "\"Paused\" and \"Resume\" widen it";
        // One pixel of slack, because the centre of a whole-number rectangle is rounded when the
        // width changes between odd and even.
        EXPECT_NEAR(bar.panel()->geometry().center().x(), before.center().x(), 1) << "it grows around its middle";
        EXPECT_EQ(bar.panel()->geometry().bottom(), before.bottom()) << "and keeps its bottom edge";
        shoot(bar, "paused");

        // Restart armed: the button says so; after 3 s it falls back.
        store->togglePause();
        ASSERT_TRUE(pumpUntil([&] { return !store->isPaused(); }));
        // A first click only arms the button, and the take goes on. The button must fall back
        // before the end of this pass, where the same take is saved.
        bar.view()->restartClicked();
        EXPECT_TRUE(bar.view()->armedRestart());
        shoot(bar, "restart-armed");
        clock.advance(3.0);
        EXPECT_FALSE(bar.view()->armedRestart());

        // With the camera bubble beside it, on the two screen sizes.
        CameraBubble bubble(*store, *settings, [](const auto&) { return std::nullopt; });
        for (QSize screen : {QSize(1920, 1080), QSize(1280, 720)}) {
            const QRect available(QPoint(0, 0), screen);
            // Only the panel's size is used from here on. Its place comes from origin(), which
            // takes the screen area as an argument, so both sizes can be checked whatever screen
            // the test runs on.
            bar.show(std::nullopt);
            const QSize size = bar.panel()->size();
            const QPoint at = RecordingToolbar::origin(available, size);
            EXPECT_NEAR(at.x() + size.width() / 2.0, screen.width() / 2.0, 1);
            EXPECT_EQ(at.y() + size.height(), screen.height() - 28);
            // With nothing dragged, the bubble goes to the bottom right corner. On 1920x1080 that
            // is x 1692 and y 852: 1692 + 200 leaves 28 pixels to the right edge, and 852 + 200
            // leaves 28 below.
            const QRect place = bubble.placement(available, 200, {available});
            EXPECT_EQ(place, QRect(screen.width() - 228, screen.height() - 228, 200, 200));
            BubbleView view;
            view.resize(200, 200);
            view.setFrame(cameraPicture(200));
            const std::string size_ = std::to_string(screen.width()) + "x" + std::to_string(screen.height());
            save(onScreen(screen, {{bar.panel(), at}}), "screen-" + size_ + "-" + theme);
            save(onScreen(screen, {{bar.panel(), at}, {&view, place.topLeft()}}),
                 "screen-" + size_ + "-camera-" + theme);
        }

        // Saving.
        store->toggle();
        ASSERT_TRUE(pumpUntil([&] { return !store->phase().is(Kind::recording); }));
        // Saving can be over before the event loop returns here, so the picture is taken only when
        // the phase is caught. Reaching idle is what the test insists on.
        if (store->phase().is(Kind::finishing)) shoot(bar, "saving");
        ASSERT_TRUE(pumpUntil([&] { return store->phase().is(Kind::idle); }));
    }
}

TEST_F(RecordingWindows, ToolbarButtonsReachTheStore) {
    recording(takeScript("5"));
    RecordingToolbar bar(*store, clock);
    bar.show(store->currentDisplay());
    QWidget* panel = bar.panel();
    // The toolbar must take neither focus nor activation, or showing it would disturb the program
    // being recorded.
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    // Every icon-only or painted part has a name a screen reader can say.
    for (QWidget* w : panel->findChildren<QWidget*>())
        if (w->isVisible() && !qobject_cast<QLabel*>(w) && !w->inherits("QLayout"))
            EXPECT_FALSE(w->accessibleName().isEmpty() && !w->inherits("vantrel::VBtn") &&
                         !w->inherits("vantrel::VVDivider"))
                << w->metaObject()->className();
    // Two clicks of restart within 3 s throw the take away and start a new one.
    bar.view()->restartClicked();
    const auto folder = takeDir();
    fake.script("wait stop\n");
    // started() is true as soon as the log has a line, and the first take has already written
    // some. Clearing it before the second click makes the wait below see the new program only.
    fake.resetLog();
    bar.view()->restartClicked();
    // The old folder must be gone when the click returns, before the event loop runs again.
    EXPECT_FALSE(fs::exists(folder));
    ASSERT_TRUE(pumpUntil([&] { return fake.started(); }, 10)) << "no new take started";
    EXPECT_TRUE(store->phase().is(Kind::waitingForStart));
    EXPECT_NE(takeDir(), folder);
    EXPECT_TRUE(fs::exists(takeDir()));
}

TEST_F(RecordingWindows, BubbleInEachSizeAndItsRulesForShowing) {
    make();
    store->setCountdown(true);
    devices->cameraList = {{"test", "Test camera"}};
    store->refresh();
    // In place of a camera, the bubble gets ffmpeg's moving test pattern, 320x240 at 30 frames a
    // second. The realtime filter paces it by the wall clock, so frames arrive as they would from
    // a device.
    CameraBubble bubble(*store, *settings,
                        [](const auto&) { return CameraSource::lavfi("testsrc2=s=320x240:r=30,realtime"); });
    bubble.install();
    // Passes both when no panel exists yet and when one exists but is hidden; the rule is only
    // that nothing can be seen.
    EXPECT_FALSE(bubble.panel() && bubble.panel()->isVisible()) << "camera off";
    store->setCamera(true);
    EXPECT_FALSE(bubble.panel() && bubble.panel()->isVisible()) << "idle, no home window";

    // During a take, from the countdown on.
    fake.script("wait stop\n");
    store->start(false);
    bubble.update();
    ASSERT_TRUE(bubble.panel() && bubble.panel()->isVisible());
    EXPECT_TRUE(bubble.panel()->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. The 228 is the
    // bubble's 200 plus the margin of 28.
    EXPECT_EQ(bubble.panel()->geometry(), QRect(screen.right() + 1 - 228, screen.bottom() + 1 - 228, 200, 200))
        << "bottom right, 28 in";
    ASSERT_TRUE(pumpUntil([&] { return !bubble.view()->frame().isNull(); }, 20)) << "the live picture";

    for (int points : {140, 200, 280}) {
        SCOPED_TRACE(points);
        // Taken anew for each size, since the bubble is resized from wherever the last pass left
        // it. Going from 200 to 140 moves the top left corner by 30 each way.
        const QPoint middle = bubble.panel()->geometry().center();
        bubble.pickSize(points);
        EXPECT_EQ(bubble.panel()->size(), QSize(points, points));
        EXPECT_NEAR(bubble.panel()->geometry().center().x(), middle.x(), 1) << "grows around its middle";
        EXPECT_EQ(settings->number("cameraBubbleSize"), points);
        // Resizing around the middle moves the corner, so the new place has to be saved along with
        // the new size.
        EXPECT_EQ(settings->number("cameraBubbleX"), bubble.panel()->x());
        // Each call builds a new menu with the check marks of the moment, and the caller owns it;
        // it is deleted below.
        QMenu* menu = bubble.contextMenu();
        // Size entries carry their points as data. An entry without a number gives 0 from toInt(),
        // which matches no size, so it must be unchecked.
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) EXPECT_EQ(a->isChecked(), a->data().toInt() == points) << a->text().toStdString();
        EXPECT_EQ(menu->actions().back()->text(), "Hide Camera Preview");
        delete menu;
        // Replaces the live frame with a known picture. No event loop runs between this and the
        // drawing.
        bubble.view()->setFrame(cameraPicture(points));
        const QImage img = render(bubble.panel());
        save(img, "bubble-" + std::to_string(points));
        EXPECT_EQ(qAlpha(img.pixel(2, 2)), 0) << "round: the corners are see-through";
        EXPECT_GT(qGray(img.pixel(points / 2, 1)), 220) << "the white ring";
        // Mirrored: the dark mark on the picture's left shows on the right.
        EXPECT_LT(qGray(img.pixel(points - points / 8 - points / 12, points / 2)), 60);
    }
    settings->setValue("cameraBubbleSize", 999);
    EXPECT_EQ(bubble.size(), CameraBubble::Size::medium) << "an unknown size reads as medium";

    // A dragged bubble keeps its place; a place off every screen falls back.
    bubble.panel()->move(300, 200);
    // Moving the panel is enough to save its place; no separate call is needed.
    EXPECT_EQ(settings->number("cameraBubbleX"), 300);
    EXPECT_EQ(bubble.placement(screen, 200, {screen}).topLeft(), QPoint(300, 200));
    // Only x is off the screen; y is still the dragged 200. The saved place is given up as a
    // whole, and both coordinates return to the corner.
    settings->setValue("cameraBubbleX", -5000.0);
    EXPECT_EQ(bubble.placement(screen, 200, {screen}).topLeft(),
              QPoint(screen.right() + 1 - 228, screen.bottom() + 1 - 228));

    // Hiding it from its menu turns the preview off and hides it.
    bubble.hidePreview();
    EXPECT_FALSE(store->options().cameraPreview);
    EXPECT_FALSE(bubble.panel()->isVisible());
    // The take is still counting down, so turning the preview on again brings the bubble back at
    // once.
    store->setCameraPreview(true);
    EXPECT_TRUE(bubble.panel()->isVisible());
    store->cancelCountdown();
    bubble.update();
    EXPECT_FALSE(bubble.panel()->isVisible()) << "idle again";
}

}  // namespace
