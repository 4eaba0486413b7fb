// The home window's cards: the new-recording card through every phase and
// device situation, the recordings list with its cards, and the bad inputs
// (an unreadable library root, a folder that is not a recording, a move to
// the Trash that fails).
#include "ShellTestSupport.h"

#include "Design/VBtn.h"
#include "Design/VSegmented.h"
#include "Home/AppActions.h"
#include "Home/DeviceMenu.h"
#include "Home/DisplayOption.h"
#include "Home/FailureBanner.h"
#include "Home/NewRecordingCard.h"
#include "Home/RecordingCard.h"
#include "Home/RecordingsColumn.h"
#include "Home/ToggleRow.h"
#include "Design/KeyCap.h"
#include "Library/Library.h"

#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

using namespace vantrel;
using namespace vantrel::test;
using Kind = RecorderStore::Phase::Kind;
using Failure = RecorderStore::RecordFailure;

namespace {

// Each test gets its own card, but the store is the shared one and keeps its options between
// tests, so tests set the options they rely on. `r` is declared before `card` because members are
// built in that order and the card takes the store.
struct CardFixture : ::testing::Test {
    RecorderStore& r = *world().recorder;
    NewRecordingCard card{r};
    CardFixture() {
        card.resize(360, 900);
        card.show();
    }
    QString startTitle() const { return card.startButton()->options().title.value_or(QString()); }
    QString startSymbol() const { return card.startButton()->options().systemImage.value_or(QString()); }
};

}  // namespace

TEST_F(CardFixture, StartButtonAndTestButtonFollowThePhase) {
    EXPECT_EQ(startTitle(), "Start recording");
    EXPECT_EQ(startSymbol(), "record.circle");
    EXPECT_TRUE(card.testButton()->isEnabled());
    EXPECT_TRUE(card.banner()->isHidden());

    r.setCountdown(true);
    world().fake->script(takeScript("3.0"));
    card.startButton()->click();
    // With the countdown on, the phase has changed by the time click() returns, so no pumping is
    // needed; reaching the recording phase further down takes the event loop.
    ASSERT_TRUE(r.phase().is(Kind::countingDown));
    EXPECT_EQ(startTitle(), "Stop recording");
    EXPECT_EQ(startSymbol(), "stop.fill");
    EXPECT_FALSE(card.testButton()->isEnabled());
    // Pressed during the countdown it cancels the take.
    card.startButton()->click();
    EXPECT_TRUE(r.phase().is(Kind::idle));
    EXPECT_EQ(startTitle(), "Start recording");

    // The second take uses the script set above, this time with no countdown, and the same button
    // then stops it.
    r.setCountdown(false);
    card.startButton()->click();
    ASSERT_TRUE(pumpUntil([&] { return r.phase().is(Kind::recording); }));
    EXPECT_EQ(startTitle(), "Stop recording");
    EXPECT_FALSE(card.testButton()->isEnabled());
    card.startButton()->click();
    // Waiting for idle keeps the take from running on into the next test, which uses the same
    // store.
    ASSERT_TRUE(pumpUntil([&] { return r.phase().is(Kind::idle); }));
}

TEST_F(CardFixture, FailureBannerSaysWhyAndDismisses) {
    struct Row {
        Failure failure;
        QString text;
    };
    const Row rows[] = {
        {Failure::tooShort(), "That take was too short to keep."},
        {Failure::other("recorder exited with code 1"), "recorder exited with code 1"},
    };
    for (const Row& row : rows) {
        // The text comes from static functions, so the rows need no take. The message given to
        // other() comes through unchanged.
        EXPECT_EQ(NewRecordingCard::failureText(row.failure), row.text);
        EXPECT_FALSE(NewRecordingCard::failureOffersSettings(row.failure));
    }
    EXPECT_TRUE(NewRecordingCard::failureText(Failure::needsScreenPermission()).contains("X11 session"));

    // A real failure: the capture program ends before it starts.
    r.setCountdown(false);
    // The script prints one error message and exits with 1 before any start is reported; its msg,
    // "no screen here", ends up in the banner's sentence with a full stop added.
    world().fake->script("out {\"t\":\"error\",\"msg\":\"no screen here\"}\nexit 1\n");
    card.startButton()->click();
    ASSERT_TRUE(pumpUntil([&] { return r.phase().is(Kind::failed); }));
    EXPECT_FALSE(card.banner()->isHidden());
    EXPECT_EQ(card.banner()->text(), "The capture program failed: no screen here.");
    EXPECT_TRUE(card.banner()->settingsButton()->isHidden());
    // In the failed phase the card already offers a new take, without the banner being dismissed
    // first.
    EXPECT_EQ(startTitle(), "Start recording");
    EXPECT_TRUE(card.testButton()->isEnabled());
    // Dismissing moves the store from failed to idle, and the banner hides because it follows the
    // phase.
    card.banner()->dismissButton()->click();
    EXPECT_TRUE(r.phase().is(Kind::idle));
    EXPECT_TRUE(card.banner()->isHidden());
}

TEST_F(CardFixture, DevicesAndOptionsShowWhatTheStoreHas) {
    // Two displays: the chosen one is on; choosing the other moves the choice.
    ASSERT_EQ(card.displayOptions().size(), 2u);
    EXPECT_EQ(DisplayOption::sizeText(card.displayOptions()[0]->display()), QString("1280 × 720"));
    r.setDisplayIndex(0);
    EXPECT_TRUE(card.displayOptions()[0]->isOn());
    card.displayOptions()[1]->click();
    EXPECT_EQ(r.options().displayIndex, 1);
    EXPECT_FALSE(card.displayOptions()[0]->isOn());
    EXPECT_TRUE(card.displayOptions()[1]->isOn());

    // Microphones: the menu shows while the microphone is on and one exists.
    world().devices->micList = {{"usb-1", "Desk Mic"}, {"usb-2", "Headset"}};
    world().devices->cameraList = {};
    r.setMic(true);
    r.setMicID(std::nullopt);
    r.refresh();
    EXPECT_FALSE(card.micMenu()->isHidden());
    EXPECT_EQ(card.micMenu()->currentName(), "System default mic");
    // Two microphones and the "System default" entry make three items, so index 2 is "usb-2" and
    // index 0 clears the ID to nullopt.
    ASSERT_EQ(card.micMenu()->items().size(), 3u);
    EXPECT_EQ(card.micMenu()->items()[0].title, "System default");
    QMenu* menu = card.micMenu()->makeMenu();
    menu->actions()[2]->trigger();
    EXPECT_EQ(r.options().micID, std::optional<std::string>("usb-2"));
    EXPECT_EQ(card.micMenu()->currentName(), "Headset");
    card.micMenu()->makeMenu()->actions()[0]->trigger();
    EXPECT_EQ(r.options().micID, std::nullopt);
    card.micToggle()->click();
    EXPECT_FALSE(r.options().mic);
    EXPECT_EQ(card.micToggle()->trailingText(), "Off");
    EXPECT_TRUE(card.micMenu()->isHidden());

    // No camera: the toggle cannot be used but keeps showing its value.
    r.setCamera(true);
    EXPECT_FALSE(card.cameraToggle()->isEnabled());
    EXPECT_EQ(card.cameraToggle()->trailingText(), "On");
    // The preview toggle follows the camera option, which is on, while the camera menu also needs
    // more than one device.
    EXPECT_FALSE(card.previewToggle()->isHidden());
    EXPECT_TRUE(card.cameraMenu()->isHidden());
    // One camera: no menu; two: a menu naming the first while none is chosen.
    world().devices->cameraList = {{"cam-a", "Front Camera"}};
    r.refresh();
    EXPECT_TRUE(card.cameraToggle()->isEnabled());
    EXPECT_TRUE(card.cameraMenu()->isHidden());
    world().devices->cameraList = {{"cam-a", "Front Camera"}, {"cam-b", "Document Camera"}};
    r.refresh();
    EXPECT_FALSE(card.cameraMenu()->isHidden());
    EXPECT_EQ(card.cameraMenu()->currentName(), "Front Camera");
    // Two cameras are still there, so it is the option going off that hides the menu and the
    // preview toggle.
    card.cameraToggle()->click();
    EXPECT_TRUE(card.previewToggle()->isHidden());
    EXPECT_TRUE(card.cameraMenu()->isHidden());

    // Frame rate and countdown are stored by the store: "30 fps" clicked
    // where it is drawn.
    r.setFps(60);
    // The card takes its preferred size first, so that the segment rectangles are those of a full
    // layout. They are in the control's own coordinates, which mouseClick expects.
    card.resize(card.sizeHint());
    card.show();
    const auto segments = card.fpsControl()->segmentRects();
    ASSERT_EQ(segments.size(), 2u);
    QTest::mouseClick(card.fpsControl(), Qt::LeftButton, {}, segments[0].center().toPoint());
    EXPECT_EQ(r.options().fps, 30);
    EXPECT_EQ(card.fpsControl()->selection().toInt(), 30);
    // The starting value may come from another test, so the check is that the click flips it.
    const bool countdown = r.options().countdown;
    card.countdownToggle()->click();
    EXPECT_EQ(r.options().countdown, !countdown);
}

TEST(RecordingsColumn, CardsShowTheRecordingAndOpenIt) {
    launched();
    clearLibrary();
    makeRecording("20250101-100000", 65, 0, false);
    makeRecording("20250101-110000", 12, 7, true);
    Library::shared().reload();
    RecordingsColumn column(Library::shared());
    column.resize(760, 600);
    column.show();
    EXPECT_FALSE(column.showsPlaceholder());
    EXPECT_EQ(column.countText(), "2");
    ASSERT_EQ(column.grid()->cards().size(), 2u);
    // The cards run newest first: 110000 comes before 100000, although it was made second.
    RecordingCard* newest = column.grid()->cards()[0];
    RecordingCard* older = column.grid()->cards()[1];
    EXPECT_EQ(newest->clicksText(), "7 clicks");
    EXPECT_TRUE(newest->hasCameraBadge());
    EXPECT_EQ(older->durationText(), "1:05");
    EXPECT_EQ(older->clicksText(), "0 clicks");
    EXPECT_FALSE(older->hasCameraBadge());

    // Shown cards fetch their pictures once; a card that has one asks no more.
    settle(0.5);
    ASSERT_TRUE(pumpUntil([&] { return newest->thumbnail().has_value(); }));
    EXPECT_EQ(newest->thumbnailRequests(), 1);
    Library::shared().reload();
    // The card found before the reload is still used after it, so the grid has to keep the card of
    // a recording that is still there. Asking again by hand must leave the count at 1.
    newest->loadThumbnail();
    EXPECT_EQ(newest->thumbnailRequests(), 1);

    world().opened.clear();
    QTest::mouseClick(older, Qt::LeftButton, {}, QPoint(older->width() / 2, older->height() / 2));
    ASSERT_EQ(world().opened.size(), 1u);
    EXPECT_EQ(world().opened[0], older->session());
    QMenu* menu = older->makeContextMenu();
    QStringList items;
    // The order is part of the check: other tests take "Show in File Manager" as action 1 and
    // "Move to Trash" as the last.
    for (QAction* a : menu->actions()) items << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(items, (QStringList{"Open in Editor", "Show in File Manager", "-", "Move to Trash"}));
    delete menu;
}

TEST(RecordingCard, ShowInFileManagerSaysSoWhenNothingCouldShowTheFolder) {
    launched();
    clearLibrary();
    const Session s = makeRecording("20250102-090000", 5);
    Library::shared().reload();
    RecordingCard card(s, Library::shared());
    // No file manager on the session bus and no launcher on PATH.
    const QByteArray path = qgetenv("PATH");
    TempDir empty;
    // An empty folder as the whole PATH means that no program can be found by name.
    qputenv("PATH", QByteArray::fromStdString(empty.path().string()));
    QMenu* menu = card.makeContextMenu();
    ASSERT_EQ(menu->actions()[1]->text(), "Show in File Manager");
    menu->actions()[1]->trigger();
    // The variable holds for the whole process, so it is put back before the event loop runs on.
    qputenv("PATH", path);
    delete menu;
    QMessageBox* box = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        // The box can appear later and isn't handed to the test, so the visible top-level windows
        // are searched for it on each round.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
        return box != nullptr;
    }));
    EXPECT_EQ(box->text(), "No file manager could show “20250102-090000”.");
    box->close();
}

TEST(RecordingsColumn, MoveToTrashRemovesTheCardAndAFailedMoveKeepsIt) {
    launched();
    clearLibrary();
    makeRecording("20250102-100000", 5);
    // The later recording comes first in the grid, so `keep` is the card at index 0 in both moves.
    const Session keep = makeRecording("20250102-110000", 6);
    Library::shared().reload();
    RecordingsColumn column(Library::shared());
    column.resize(760, 600);
    column.show();
    ASSERT_EQ(column.grid()->cards().size(), 2u);

    // The Trash cannot be made (its place is taken by a file): the card stays.
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    TempDir dir;
    // The stream is a temporary and closes at the end of the statement. A regular file at this
    // path means no Trash folder can be made under it.
    std::ofstream(dir.file("blocked")) << "x";
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.file("blocked")));
    const int before = int(column.grid()->cards().size());
    column.grid()->cards()[0]->makeContextMenu()->actions().back()->trigger();
    // A card that stays gives no condition to wait for, so time is simply allowed to pass.
    settle(0.5);
    EXPECT_EQ(int(column.grid()->cards().size()), before);
    EXPECT_TRUE(std::filesystem::exists(keep.directory));

    qputenv("XDG_DATA_HOME", data);
    column.grid()->cards()[0]->makeContextMenu()->actions().back()->trigger();
    ASSERT_TRUE(pumpUntil([&] { return column.grid()->cards().size() == 1; }));
    // The same action on the same card now succeeds, so a failed move leaves the card usable;
    // `keep` is gone by now.
    EXPECT_FALSE(std::filesystem::exists(keep.directory));
    EXPECT_EQ(column.countText(), "1");
}

TEST(RecordingsColumn, AnUnreadableRootShowsThePlaceholder) {
    launched();
    clearLibrary();
    makeRecording("20250103-100000", 5);
    Library::shared().reload();
    RecordingsColumn column(Library::shared());
    column.show();
    EXPECT_FALSE(column.showsPlaceholder());
    // The root is replaced by a file: nothing can be listed.
    const auto root = Session::root();
    // Renaming rather than deleting keeps the recordings, so the root can be put back at the end.
    std::filesystem::rename(root, root.string() + ".moved");
    std::ofstream(root) << "not a folder";
    column.refreshButton()->click();
    EXPECT_TRUE(column.showsPlaceholder());
    EXPECT_EQ(column.countText(), "0");
    // The file has to go first, because a folder can't be renamed over a regular file.
    std::filesystem::remove(root);
    std::filesystem::rename(root.string() + ".moved", root);
}

TEST(OpenRecording, AFolderThatIsNoRecordingShowsTheAlert) {
    AppDelegate& d = launched();
    TempDir dir;
    std::filesystem::create_directories(dir / "holiday");
    world().opened.clear();
    d.openRecordingPath(QString::fromStdString((dir / "holiday").string()));
    EXPECT_TRUE(world().opened.empty());
    ASSERT_NE(d.lastAlert(), nullptr);
    EXPECT_EQ(d.lastAlert()->text(), "That isn't a Vantrel recording");
    EXPECT_EQ(d.lastAlert()->informativeText(),
              "Pick a folder recorded by Vantrel — it holds the video and a vantrel.meta.json with the cursor and "
              "click data.");
    d.lastAlert()->close();

    // The video or the metadata file inside a recording open it like the folder.
    const Session s = makeRecording("20250104-100000", 3);
    // Joining a path with "" adds a trailing separator, so the first round also checks a folder
    // path that ends in "/".
    for (const char* name : {"", "screen.mp4", "vantrel.meta.json"}) {
        SCOPED_TRACE(name);
        world().opened.clear();
        d.openRecordingPath(QString::fromStdString((s.directory / name).string()));
        ASSERT_EQ(world().opened.size(), 1u);
        EXPECT_EQ(world().opened[0], s);
    }
}
