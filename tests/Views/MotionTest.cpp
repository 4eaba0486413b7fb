// The editor views' motion under a clock the test moves: the modal card
// comes in growing from 0.96 while it fades in and goes the same way back,
// the export sheet settles from one page's size to the next, the rail eases
// a change of tool over 0.15 s; each at its start, middle and end, and each
// at once with animations off. Also the sheet as it really lands on screen
// after an export ends: the picture read back from the window, not redrawn.
#include "Design/Springs.h"
#include "Design/Theme.h"
#include "Design/Tokens.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/Views/ExportSheet.h"
#include "Editor/Views/ShortcutsSheet.h"
#include "Editor/Views/ToolRail.h"
#include "Export/Exporter.h"
#include "Support/VirtualAnimationClock.h"
#include "Views/ViewsTestSupport.h"

#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QGraphicsEffect>

namespace vantrel::test {
namespace {

// Animations on for one test; the suite runs with them off.
struct AnimationsOn {
    explicit AnimationsOn(bool on = true) { Springs::setAnimationsEnabled(on); }
    ~AnimationsOn() { Springs::setAnimationsEnabled(false); }
};

// A surface in the look's paper colour for a sheet to lie over.
struct Host : QWidget {
    Host() {
        resize(900, 720);
        show();
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), tokensFor(this).paper); }
};

// What the window shows, read back from its backing store: every partial
// repaint as it landed, so what a repaint left behind shows too.
QImage onScreen(QWidget* w, const QString& name) {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const QImage shot = w->screen()->grabWindow(w->winId()).toImage();
    EXPECT_TRUE(shot.save(artifact(name + ".png")));
    return shot;
}

QImage drawn(QWidget* w, const QString& name) {
    const QImage shot = w->grab().toImage();
    EXPECT_TRUE(shot.save(artifact(name + ".png")));
    return shot;
}

// Where `motion` has come `ms` after its start, 0 to 1.
double along(const Motion& motion, int ms) {
    return std::clamp(motion.curve.valueForProgress(double(ms) / motion.durationMs), 0.0, 1.0);
}

struct MotionFixture : ::testing::Test, Fixture {
    void SetUp() override { Theme::shared().apply(Theme::Preset::vezar); }
};

TEST_F(MotionFixture, TheCardGrowsInFadingAndLeavesTheSameWayBack) {
    VirtualAnimationClock clock;
    AnimationsOn on;
    Host host;
    const int duration = Springs::pop().durationMs;
    QPointer<ShortcutsSheet> sheet = new ShortcutsSheet({}, &host);
    EXPECT_EQ(sheet->shownFraction(), 0);
    EXPECT_EQ(sheet->cardScale(), 0.96);
    const QRect card = sheet->cardRect();
    // At the start only the dimmed backdrop's first step shows: the card's
    // middle is still the paper.
    EXPECT_TRUE(near(drawn(&host, "motion-card-enter-0").pixelColor(card.center()), tokensFor(&host).paper, 3));

    // Middle: where the spring has the card after 40 ms.
    clock.advance(40);
    const double early = along(Springs::pop(), 40);
    ASSERT_GT(early, 0.05);
    ASSERT_LT(early, 0.95);
    EXPECT_NEAR(sheet->shownFraction(), early, 1e-6);
    EXPECT_NEAR(sheet->cardScale(), 0.96 + 0.04 * early, 1e-6);
    drawn(&host, "motion-card-enter-middle");

    clock.advance(duration);
    EXPECT_EQ(sheet->shownFraction(), 1);
    EXPECT_EQ(sheet->cardScale(), 1);
    EXPECT_EQ(sheet->card()->graphicsEffect(), nullptr);  // the live card again, not its picture
    drawn(&host, "motion-card-enter-end");

    sheet->leave();
    EXPECT_TRUE(sheet->leaving());
    EXPECT_EQ(sheet->shownFraction(), 1);
    clock.advance(40);
    EXPECT_NEAR(sheet->shownFraction(), 1 - early, 1e-6);
    EXPECT_NEAR(sheet->cardScale(), 0.96 + 0.04 * (1 - early), 1e-6);
    EXPECT_EQ(sheet->cardRect(), card);  // it keeps its place while it goes
    drawn(&host, "motion-card-leave-middle");
    clock.advance(duration);
    EXPECT_EQ(sheet->shownFraction(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull());
}

TEST_F(MotionFixture, WithoutAnimationsTheCardComesAndGoesAtOnce) {
    VirtualAnimationClock clock;
    AnimationsOn off(false);
    Host host;
    QPointer<ShortcutsSheet> sheet = new ShortcutsSheet({}, &host);
    EXPECT_EQ(sheet->shownFraction(), 1);
    EXPECT_EQ(sheet->cardScale(), 1);
    EXPECT_EQ(sheet->card()->graphicsEffect(), nullptr);
    sheet->leave();
    EXPECT_FALSE(sheet->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull());
}

TEST_F(MotionFixture, TheExportSheetSettlesIntoTheResultsSize) {
    Recording rec(dir / "20240101-120000", 30);
    EditorServices services;
    services.scheduler = &clock;
    services.settingsStore = &prefs;
    EditorStore store(rec.session(), services);
    for (bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "at once");
        VirtualAnimationClock frames;
        AnimationsOn on(animated);
        Host host;
        store.exportTo(dir / "settle.mp4");
        ExportSheet sheet(store, {}, {}, &host);
        frames.advance(2000);  // in
        ASSERT_EQ(sheet.state(), ExportSheet::State::running);
        const QRectF running = sheet.paintedCardRect();
        ASSERT_TRUE(waitFor([&] { return !store.exporting(); }, 120));
        ASSERT_EQ(sheet.state(), ExportSheet::State::finished);
        const QRectF finished = sheet.cardRect();
        ASSERT_LT(finished.height(), running.height());
        if (animated) {
            // Start: the ground where the running page left it, the new page unseen.
            EXPECT_EQ(sheet.paintedCardRect(), running);
            EXPECT_EQ(sheet.contentOpacity(), 0);
            frames.advance(60);
            const double t = along(Springs::settle(), 60);
            ASSERT_GT(t, 0.05);
            ASSERT_LT(t, 0.95);
            EXPECT_NEAR(sheet.paintedCardRect().height(), running.height() + (finished.height() - running.height()) * t,
                        1e-6);
            EXPECT_NEAR(sheet.contentOpacity(), std::min(1.0, 2 * t), 1e-6);
            drawn(&host, "motion-export-settle-middle");
            frames.advance(Springs::settle().durationMs);
        }
        // End (and at once without animations): the result's own size.
        EXPECT_EQ(sheet.paintedCardRect(), finished);
        EXPECT_EQ(sheet.contentOpacity(), 1);
        EXPECT_EQ(sheet.card()->graphicsEffect(), nullptr);
        store.clearExportResult();
    }
    settle(store);
}

TEST_F(MotionFixture, AfterAnExportTheResultCardsHaveTheirOwnShadow) {
    Recording rec(dir / "20240101-120000", 900);
    EditorServices services;
    services.scheduler = &clock;
    services.settingsStore = &prefs;
    EditorStore store(rec.session(), services);
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "failed" : "finished");
        Host host;
        if (!fails) store.edit([](EditorSettings& s) { s.trimEnd = 0.5; });
        store.exportTo(dir / "shadow.mp4");
        ExportSheet sheet(store, {}, {}, &host);
        const QRect running = sheet.cardRect();
        onScreen(&host, fails ? "sheet-live-running-1" : "sheet-live-running-2");
        if (fails) store.exporter()->cancelled = true;
        ASSERT_TRUE(waitFor([&] { return !store.exporting(); }, 120));
        const QImage shot = onScreen(&host, fails ? "sheet-live-failed" : "sheet-live-finished");
        const QRect card = sheet.cardRect();
        ASSERT_LT(card.height(), running.height());
        // Where the running card's shadow lay, below the smaller card's, only
        // the backdrop shows; the new card's own shadow lies 6 points off it.
        const QColor backdrop = shot.pixelColor(20, 20);
        for (QPoint p :
             {QPoint(running.center().x(), running.bottom() + 4), QPoint(running.right() + 4, running.bottom() + 4),
              QPoint(running.center().x(), card.bottom() + 20)})
            EXPECT_TRUE(near(shot.pixelColor(p), backdrop, 2)) << p.x() << "," << p.y();
        EXPECT_FALSE(near(shot.pixelColor(card.center().x(), card.bottom() + 4), backdrop, 2));
        store.clearExportResult();
        if (!fails) store.undo();
    }
    settle(store);
}

TEST_F(MotionFixture, TheRailEasesAChangeOfToolOverAFifteenthOfASecond) {
    auto store = open();
    for (bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "at once");
        VirtualAnimationClock frames;
        AnimationsOn on(animated);
        store->setTool(EditorTool::background);
        ToolRail rail(*store);
        rail.resize(63, 720);
        rail.show();
        RailButton* from = rail.button(EditorTool::background);
        RailButton* to = rail.button(EditorTool::cursor);
        EXPECT_EQ(from->selectionAmount(), 1);
        EXPECT_EQ(to->selectionAmount(), 0);
        QTest::mouseClick(to, Qt::LeftButton, {}, to->buttonRect().center().toPoint());
        EXPECT_EQ(store->tool(), EditorTool::cursor);  // the tool changes at once; its look eases
        if (animated) {
            EXPECT_EQ(to->selectionAmount(), 0);
            EXPECT_EQ(from->selectionAmount(), 1);
            frames.advance(75);
            // Half-way through an ease-out the look is three quarters there.
            EXPECT_NEAR(to->selectionAmount(), 0.75, 1e-6);
            EXPECT_NEAR(from->selectionAmount(), 1 - to->selectionAmount(), 1e-9);
            drawn(&rail, "motion-rail-middle");
            frames.advance(75);
        }
        EXPECT_EQ(to->selectionAmount(), 1);
        EXPECT_EQ(from->selectionAmount(), 0);
        const QImage end = drawn(&rail, animated ? "motion-rail-end" : "motion-rail-at-once");
        const Tokens t = tokensFor(&rail);
        EXPECT_TRUE(near(end.pixelColor(to->geometry().topLeft() + QPoint(8, 4)), t.accent, 3));
    }
}

}  // namespace
}  // namespace vantrel::test
