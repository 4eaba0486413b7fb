// Pictures of the home and settings windows in each theme, with 0, 3 and 40
// recordings, for a person to look at (build/test-artifacts/shell/), and
// checks of what a picture must show.
#include "ShellTestSupport.h"

#include "App/HomeWindowController.h"
#include "App/SettingsWindowController.h"
#include "Design/Theme.h"
#include "Design/KeyCap.h"
#include "Home/CaptureProbe.h"
#include "Home/FailureBanner.h"
#include "Home/HomeView.h"
#include "Home/NewRecordingCard.h"
#include "Home/PermissionsCard.h"
#include "Home/RecordingCard.h"
#include "Home/RecordingsColumn.h"
#include "Library/Library.h"
#include "Platform/Base/AtomicFile.h"
#include "Platform/Icons/SymbolIcons.h"
#include "Recording/TakeJournal.h"
#include "Settings/SettingsView.h"
#include "Support/XvfbFixture.h"

#include <QtCore/QFile>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Points the application's probe at a display that has everything recording
// needs, or at a private one without the cursor extension.
void useProbeAnswer(const TempDir&, bool complete) {
    // The server is static, so it starts on the first call and lives until the process ends. A
    // local one would stop on return and leave the probe pointing at a dead display.
    static XvfbServer noCursor({"-extension", "XFIXES"});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VANTREL_RECORDER", VANTREL_BIN_DIR "/vantrel-recorder");
    if (!complete) env.insert("DISPLAY", QString::fromStdString(noCursor.display()));
    CaptureProbe::shared().setEnvironment(env);
    // The answer arrives later through the event loop, so a test that depends on it must pump
    // until the probe has a result.
    CaptureProbe::shared().check();
}

// Empties the library first, so the count is exact. Names stay unique although the day digit
// repeats: i = 2 gives 20250312-110002 and i = 12 gives 20250312-110012. The lengths grow by 37 s,
// so i = 12 lasts 14 + 37 * 12 = 458 s.
void fillLibrary(int count) {
    clearLibrary();
    for (int i = 0; i < count; ++i)
        makeRecording("2025031" + std::to_string(i % 10) + "-1" + std::to_string(10000 + i), 14 + 37 * i, (i * 7) % 23,
                      i % 3 == 1);
    Library::shared().reload();
}

QString themeName(Theme::Preset p) { return Theme::rawValue(p); }

}  // namespace

TEST(Pictures, HomeWindowInEachThemeWithZeroThreeAndFortyRecordings) {
    TempDir dir;
    for (int count : {0, 3, 40}) {
        // The empty library is paired with the display that lacks the cursor extension, so the
        // pictures show the permissions card in both states.
        useProbeAnswer(dir, count != 0);
        launched();
        fillLibrary(count);
        HomeWindowController& home = HomeWindowController::shared();
        home.show();
        RecordingsColumn* column = home.view()->recordings();
        EXPECT_EQ(column->showsPlaceholder(), count == 0);
        EXPECT_EQ(column->countText(), QString::number(count));
        // Thumbnails of the cards in view arrive before the picture is taken.
        settle(0.3);
        for (RecordingCard* card : column->grid()->cards()) {
            // A card scrolled out of view has an empty visible region. It is skipped, because with
            // 40 recordings the wait would otherwise depend on thumbnails that the picture does
            // not show.
            if (card->visibleRegion().isEmpty()) continue;
            EXPECT_TRUE(pumpUntil([&] { return card->thumbnail().has_value(); }, 20));
        }
        for (Theme::Preset preset : Theme::allPresets) {
            Theme::shared().apply(preset);
            const QImage picture = savePicture(home.window(), QString("home-%1-%2").arg(themeName(preset)).arg(count));
            // The window's paper colour fills the top-left corner of the body.
            const QPoint body = home.view()->mapTo(home.window(), QPoint(4, 60));
            // The point is in logical coordinates and the picture in device pixels, so it is
            // scaled: at a ratio of 2, the point (4, 60) is read at pixel (8, 120).
            EXPECT_EQ(picture.pixelColor(body * picture.devicePixelRatio()).rgb(), Theme::shared().paper().rgb());
        }
        // The fixed width is that of the widget two levels above the left column, so another
        // wrapper in between would change what is measured here.
        EXPECT_EQ(home.view()->leftColumn()->parentWidget()->parentWidget()->width(), HomeView::leftColumnWidth);
    }
    // Checked once after the loops, so an unknown icon name requested for any count or theme shows
    // up, and the message lists the names.
    EXPECT_TRUE(SymbolIcons::unknownRequested().isEmpty()) << SymbolIcons::unknownRequested().join(' ').toStdString();
}

TEST(Pictures, HomeWindowAtItsMinimumSizeWithAFailure) {
    TempDir dir;
    useProbeAnswer(dir, false);
    launched();
    fillLibrary(3);
    HomeWindowController& home = HomeWindowController::shared();
    home.show();
    home.window()->resize(HomeWindowController::minimumWidth, HomeWindowController::minimumHeight);
    RecorderStore& r = *world().recorder;
    ::setenv("VANTREL_RECORDER", VANTREL_FAKE_RECORDER, 1);  // the take uses the scripted program
    // The scripted program reports one error line and exits with 1. The script must be in place
    // before start runs it.
    world().fake->script("out {\"t\":\"error\",\"msg\":\"The capture program lost the display.\"}\nexit 1\n");
    r.setCountdown(false);
    r.start(false);
    // The picture is meant to show the failure, so it must not be taken before the recorder has
    // reached that phase.
    ASSERT_TRUE(pumpUntil([&] { return r.phase().is(RecorderStore::Phase::Kind::failed); }));
    settle(0.3);
    Theme::shared().apply(Theme::Preset::vezar);
    savePicture(home.window(), "home-minimum-failed");
    EXPECT_EQ(home.view()->leftColumn()->parentWidget()->parentWidget()->width(), HomeView::leftColumnWidth);
    // At the minimum size the recordings column must keep at least 900 - 360 - 72 = 468 logical
    // pixels beside the left column.
    EXPECT_GE(home.view()->recordings()->width(), 900 - 360 - 3 * 24);
}

TEST(Pictures, HomeWindowAfterALaunchThatRecoveredTwoTakes) {
    TempDir dir;
    useProbeAnswer(dir, true);
    fillLibrary(1);
    // Two takes cut short by a crash: their movies and journals, no documents.
    // The second was paused, and its later part can never be joined.
    std::filesystem::path paused;
    for (const char* name : {"20250320-100000", "20250320-110000"}) {
        // A complete recording is made first and then cut down: its document is removed and a
        // journal with a single click is written, while the movie stays.
        const Session cut = makeRecording(name, 1);
        std::filesystem::remove(cut.directory / VantrelMeta::fileName);
        writeFileAtomically(cut.directory / TakeJournal::fileName,
                            "{\"journal\":\"take\",\"video\":\"screen.mp4\"}\n"
                            "{\"t\":\"c\",\"time\":0.5,\"x\":0.5,\"y\":0.5}\n");
        // The last pass wins, so after the loop this is the folder of 20250320-110000, the take
        // that also gets a part that is not a movie.
        paused = cut.directory;
    }
    writeFileAtomically(paused / "screen.mp4.part1.mp4", "not a movie");
    // The damaged folders must be in place before this call, since the checks below expect the
    // launch to have recovered them.
    launched();
    HomeWindowController& home = HomeWindowController::shared();
    home.show();
    // Listed like any other recording, and the home window says so.
    EXPECT_EQ(Library::shared().sessions().size(), 3u);
    EXPECT_EQ(home.view()->recordings()->countText(), QStringLiteral("3"));
    ASSERT_EQ(home.newRecordingCard()->warningHints().size(), 1u);
    // This pointer is read again after the failed take below, so the card has to change the text
    // of this same hint and not put a new one in its place.
    VHint* hint = home.newRecordingCard()->warningHints()[0];
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("Recovered 2 recordings that a crash cut short. 1 of 2 parts could be "
                                           "joined; the rest are in the folder."));
    // The recording whose part stayed out says so itself; the others say nothing more.
    int noted = 0;
    // Both comparisons work in two directions: the paused take must carry the note and the badge,
    // and the other cards must have neither. The counter also checks that the note ends the
    // accessible text.
    for (RecordingCard* card : home.view()->recordings()->grid()->cards()) {
        const bool isPaused = card->session().directory == paused;
        noted += card->accessibleText().endsWith(". 1 of 2 parts could be joined; the rest are in the folder");
        EXPECT_EQ(card->accessibleText().contains("parts could be joined"), isPaused);
        EXPECT_EQ(card->hasNoteBadge(), isPaused);
    }
    EXPECT_EQ(noted, 1);
    // Since the part could not be joined, recovery must leave it and the journal in the folder;
    // deleting them would lose what remains of that take.
    EXPECT_TRUE(std::filesystem::exists(paused / "screen.mp4.part1.mp4"));
    EXPECT_TRUE(std::filesystem::exists(paused / TakeJournal::fileName));
    settle(0.3);
    Theme::shared().apply(Theme::Preset::vezar);
    savePicture(home.window(), "home-recovered");

    // A take whose capture program is killed: the failure, and what was kept.
    RecorderStore& r = *world().recorder;
    ::setenv("VANTREL_RECORDER", VANTREL_FAKE_RECORDER, 1);
    // The script announces the start, copies a real movie into place, reports one click and then
    // dies by signal 9. That leaves something worth keeping without a regular end.
    world().fake->script("out {\"t\":\"started\",\"t0\":1}\ncopy " +
                         (Session::root().parent_path() / "movie.mp4").string() +
                         "\nout {\"t\":\"c\",\"time\":0.5,\"x\":0.5,\"y\":0.5}\nsignal 9\n");
    r.setCountdown(false);
    r.start(false);
    ASSERT_TRUE(pumpUntil([&] { return r.phase().is(RecorderStore::Phase::Kind::failed); }));
    home.show();
    settle(0.3);
    EXPECT_EQ(home.newRecordingCard()->banner()->text(),
              QStringLiteral("The capture program stopped unexpectedly (exit status 9)."));
    // The hint that spoke of the recovered takes now tells what was kept of this one, while the
    // banner gives the reason for the failure.
    EXPECT_EQ(hint->text(),
              QStringLiteral("The recording ended early. Its first 00:01 were kept: screen and every click."));
    // The one filled in, the two recovered and the one just cut short make four, so a failed take
    // still counts as a recording.
    EXPECT_EQ(Library::shared().sessions().size(), 4u);
    savePicture(home.window(), "home-cut-short");
}

TEST(Pictures, SettingsWindowInEachTheme) {
    launched();
    SettingsWindowController& settings = SettingsWindowController::shared();
    settings.show();
    for (Theme::Preset preset : Theme::allPresets) {
        Theme::shared().apply(preset);
        const QImage picture = savePicture(settings.window(), QString("settings-%1").arg(themeName(preset)));
        // The picture is measured in device pixels, so the window's logical height is multiplied
        // by the ratio before the two are compared.
        EXPECT_EQ(picture.height(), settings.window()->height() * picture.devicePixelRatio());
    }
    // The lower cards, scrolled into view.
    Theme::shared().apply(Theme::Preset::vezar);
    // A scroll bar limits the value to its maximum, so a number beyond the range scrolls to the
    // very end.
    settings.view()->findChild<QScrollArea*>()->verticalScrollBar()->setValue(10000);
    savePicture(settings.window(), "settings-vezar-scrolled");
    EXPECT_TRUE(SymbolIcons::unknownRequested().isEmpty()) << SymbolIcons::unknownRequested().join(' ').toStdString();
}

TEST(Pictures, TheOpenPanelAndTheAlert) {
    AppDelegate& d = launched();
    Theme::shared().apply(Theme::Preset::vezar);
    d.openRecording();
    ASSERT_NE(d.openPanel(), nullptr);
    EXPECT_EQ(d.openPanel()->windowTitle(), "Open a Vantrel recording");
    EXPECT_EQ(d.openPanel()->directory().absolutePath().toStdString(), Session::root().string());
    savePicture(d.openPanel(), "open-panel");
    // Going into a recording's folder chooses that recording.
    const Session s = makeRecording("20250105-100000", 4);
    // Cleared so that the single entry expected below can come from nothing but the panel.
    world().opened.clear();
    // (what the panel announces when the user double-clicks the folder)
    emit d.openPanel()->directoryEntered(QString::fromStdString(s.directory.string()));
    ASSERT_EQ(world().opened.size(), 1u);
    EXPECT_EQ(world().opened[0], s);
    settle(0.05);
    EXPECT_EQ(d.openPanel(), nullptr);  // closed and gone
    // The root folder exists but is no recording, so the path must lead to an alert and not to an
    // editor.
    d.openRecordingPath("/");
    ASSERT_NE(d.lastAlert(), nullptr);
    savePicture(d.lastAlert(), "not-a-recording");
}

TEST(Pictures, TheWholeLeftColumn) {
    TempDir dir;
    useProbeAnswer(dir, false);
    launched();
    world().devices->micList = {{"usb-1", "Desk Mic"}};
    world().devices->cameraList = {{"cam-a", "Front Camera"}, {"cam-b", "Document Camera"}};
    // The device lists were replaced behind the recorder's back; it is refreshed before the camera
    // is turned on, so that the choice is made from the new lists.
    world().recorder->refresh();
    world().recorder->setCamera(true);
    HomeWindowController& home = HomeWindowController::shared();
    home.show();
    QWidget* left = home.view()->leftColumn();
    // The permissions card depends on the probe's answer, so the column is not drawn before there
    // is one.
    ASSERT_TRUE(pumpUntil([] { return CaptureProbe::shared().result().has_value(); }));
    settle(0.1);
    for (Theme::Preset preset : Theme::allPresets) {
        Theme::shared().apply(preset);
        QWidget sheet;
        sheet.setAutoFillBackground(true);
        QPalette pal = sheet.palette();
        pal.setColor(QPalette::Window, Theme::shared().paper());
        sheet.setPalette(pal);
        const QSize size(HomeView::leftColumnWidth, left->sizeHint().height());
        sheet.resize(size);
        QPixmap pixmap(size);
        // A new pixmap starts with undefined contents, so it is filled first; whatever the column
        // leaves unpainted then shows the paper colour.
        pixmap.fill(Theme::shared().paper());
        // Rendering the column itself takes in its full height, including what the window would
        // keep scrolled out of view.
        left->render(&pixmap);
        pixmap.save(QString(VANTREL_TEST_ARTIFACTS "/shell/home-left-column-%1.png").arg(themeName(preset)));
    }
    // The probe was pointed at the display without the cursor extension, so the card must still
    // show its rows and not shrink to the confirmation.
    EXPECT_FALSE(home.view()->permissionsCard()->showsConfirmation());
}
