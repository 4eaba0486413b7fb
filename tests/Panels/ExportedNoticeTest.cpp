// What the Exported card tells beyond its file. A recorded music track whose
// file is not installed: the music panel says so on its tile before it is
// chosen, and an export with it still finishes, its card naming the track it
// could not use. Open and Show in File Manager where nothing could do them:
// the card says so.
#include "Design/KeyCap.h"
#include "Design/ThemedLabel.h"
#include "Design/VBtn.h"
#include "Editor/Inspector/DetailTile.h"
#include "Editor/Inspector/MusicPanel.h"
#include "Editor/Views/ExportSheet.h"
#include "Export/Exporter.h"
#include "Panels/PanelsTestSupport.h"
#include "Platform/Desktop/Desktop.h"
#include "Support/RunCommand.h"

#include <QtTest/QTest>

namespace vantrel::test {
namespace {

// Checks, against real exports and real widgets, what the music panel and the finished export card
// say when something outside the app is absent. The fixture points VANTREL_MUSIC_DIR at an empty
// folder before a test builds its store, so a recorded track counts as missing unless a test
// supplies it elsewhere. Tests build a recording, then a store on its session, then the panel or
// sheet that reads that store. HOME, XDG_DATA_HOME, PATH and VANTREL_MUSIC_DIR belong to the whole
// process, so whatever is changed has to be put back before the next test.
struct ExportedCard : PanelFixture {
    TempDir noMusic;  // VANTREL_MUSIC_DIR names a folder without the track
    // A member, not a local of the test, so the recording outlives the test body and is still
    // there while TearDown waits on the store that uses its session.
    std::unique_ptr<Recording> rec;

    void SetUp() override {
        PanelFixture::SetUp();
        qputenv("VANTREL_MUSIC_DIR", QByteArray::fromStdString(noMusic.path().string()));
    }
    void TearDown() override {
        // A failed ASSERT returns from the test with the export perhaps still running, or before
        // there is a store at all. Cancelling first keeps the wait short, and the wait comes
        // before the base class takes the fixture down.
        if (store) {
            if (auto e = store->exporter()) e->cancelled = true;
            waitFor([&] { return !store->exporting(); }, 120);
        }
        qunsetenv("VANTREL_MUSIC_DIR");
        PanelFixture::TearDown();
    }
};

TEST_F(ExportedCard, TheTileSaysSoAndTheExportedCardNamesTheTrack) {
    rec = std::make_unique<Recording>(dir / "20240101-120000", 45);
    store = std::make_unique<EditorStore>(rec->session(), services());

    auto* panel = new MusicPanel(*store);
    PanelHost host(panel);
    // Recorded tracks are not installed here; the synthesised ones always are.
    EXPECT_TRUE(panel->tile(MusicTrack::morningMood)->detail().startsWith("Not installed"))
        << panel->tile(MusicTrack::morningMood)->detail().toStdString();
    EXPECT_TRUE(panel->tile(MusicTrack::morningMood)->detail().contains("morning-mood.m4a"));
    EXPECT_FALSE(panel->tile(MusicTrack::energyKick)->detail().contains("Not installed"));
    QTest::mouseClick(panel->tile(MusicTrack::morningMood), Qt::LeftButton);
    // Stops here if the click chose nothing, because an export without the missing track would
    // prove nothing below.
    ASSERT_EQ(store->settings().musicTrack, MusicTrack::morningMood);
    host.save("music-not-installed");

    const fs::path out = dir / "with-missing-music.mp4";
    store->exportTo(out);
    ASSERT_TRUE(waitFor([&] { return !store->exporting(); }, 120));
    // A missing track counts as a warning, not an error: the export has to end with no error, a
    // file that isn't empty and exactly one warning.
    EXPECT_EQ(store->exportError(), std::nullopt);
    ASSERT_EQ(store->exportedURL(), std::optional<fs::path>(out));
    EXPECT_GT(fs::file_size(out), 0u);
    ASSERT_EQ(store->exportWarnings().size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // "begins with". The reason after the colon is left unchecked.
    EXPECT_EQ(store->exportWarnings()[0].rfind("The music \"Morning Mood\" could not be used, so the export has no "
                                               "music: ",
                                               0),
              0u)
        << store->exportWarnings()[0];

    QWidget editor;
    editor.resize(900, 600);
    // Made as a child before the editor is shown, so showing the editor shows the sheet too. The
    // label's isVisible() below depends on that, being true only when its ancestors are shown as
    // well.
    auto* sheet = new ExportSheet(*store, {}, {}, &editor);
    editor.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(sheet->state(), ExportSheet::State::finished);
    ASSERT_NE(sheet->noticeLabel(), nullptr);
    EXPECT_TRUE(sheet->noticeLabel()->isVisible());
    EXPECT_EQ(sheet->noticeLabel()->text().toStdString(), store->exportWarnings()[0]);
    // The whole notice fits on the card, above its buttons.
    EXPECT_GE(sheet->noticeLabel()->height(), sheet->noticeLabel()->heightForWidth(sheet->noticeLabel()->width()));
    // Both points are mapped into the editor, since the label and the button may have different
    // parents. A label at y 300 that is 40 high ends at 340, so the button must start at 341 or
    // lower.
    EXPECT_LT(sheet->noticeLabel()->mapTo(&editor, QPoint(0, sheet->noticeLabel()->height())).y(),
              sheet->doneButton()->mapTo(&editor, QPoint(0, 0)).y());
    QDir().mkpath(VANTREL_TEST_ARTIFACTS "/panels");
    editor.grab().save(QStringLiteral(VANTREL_TEST_ARTIFACTS "/panels/exported-without-music.png"));

    // Done forgets the notice with the file.
    sheet->doneButton()->click();
    EXPECT_TRUE(store->exportWarnings().empty());
}

// HOME and XDG_DATA_HOME as they were, given back at the end.
struct DataFolderEnv {
    QByteArray home = qgetenv("HOME"), dataHome = qgetenv("XDG_DATA_HOME");
    // qgetenv gives an empty array both for an unset variable and for an empty one, so this flag
    // is what tells the destructor whether to set it again or remove it.
    bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    ~DataFolderEnv() {
        qputenv("HOME", home);
        if (hadDataHome) qputenv("XDG_DATA_HOME", dataHome);
        else qunsetenv("XDG_DATA_HOME");
    }
};

// VANTREL_MUSIC_DIR still names the empty folder here, so a track that counts as installed can
// only have been found through the data folder.
TEST_F(ExportedCard, ATrackInTheUsersDataFolderIsInstalledAndTheHintNamesThatFolder) {
    // Copies the variables when constructed, so it must stand before the first qputenv below; its
    // destructor restores them however the test is left.
    const DataFolderEnv saved;
    TempDir data;
    const fs::path folder = data / "share" / "vantrel" / "music";
    fs::create_directories(folder);
    run("ffmpeg -loglevel error -y -f lavfi -i sine=frequency=330:sample_rate=48000:duration=2 -c:a aac '" +
        (folder / "morning-mood.m4a").string() + "'");
    rec = std::make_unique<Recording>(dir / "20240101-120000", 20);
    store = std::make_unique<EditorStore>(rec->session(), services());
    // Joins every matching hint, so the comparison below fails if the hint is missing (an empty
    // string) or shown twice (two lines).
    auto hintText = [](QWidget* panel) {
        QStringList texts;
        for (auto* hint : panel->findChildren<VHint*>())
            if (hint->text().startsWith("To add a recorded track")) texts << hint->text();
        return texts.join('\n');
    };
    struct Case {
        const char* what;
        QByteArray home, dataHome;  // an empty XDG_DATA_HOME takes its default
        QString hint;
    };
    const QString inHome = QStringLiteral("~/.local/share/vantrel/music");
    // The order matters: the second case moves the folder that the first one names. The first
    // case's HOME is a folder that is never created, so only XDG_DATA_HOME can lead to the track.
    const Case cases[] = {
        {"XDG_DATA_HOME names the folder", QByteArray::fromStdString((data / "home").string()),
         QByteArray::fromStdString((data / "share").string()), QString::fromStdString(folder.string())},
        {"the default under the home folder", QByteArray::fromStdString(data.path().string()), {}, inHome},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("HOME", c.home);
        qputenv("XDG_DATA_HOME", c.dataHome);
        // Moves the same track to where the default looks. With HOME at the temporary folder,
        // share/vantrel/music becomes .local/share/vantrel/music, which the hint shortens to start
        // with "~". The rename needs .local to exist first.
        if (c.dataHome.isEmpty()) {
            fs::create_directories(data / ".local");
            fs::rename(data / "share", data / ".local" / "share");
        }
        // A new panel for each case, built after the variables are set, so nothing worked out for
        // the previous folder carries over.
        auto* panel = new MusicPanel(*store);
        PanelHost host(panel);
        const QString detail = panel->tile(MusicTrack::morningMood)->detail();
        EXPECT_FALSE(detail.contains("Not installed")) << detail.toStdString();
        // The other recorded tracks are still missing, and the hint says where they go.
        EXPECT_TRUE(panel->tile(MusicTrack::figaro)->detail().startsWith("Not installed"));
        EXPECT_EQ(hintText(panel), QStringLiteral("To add a recorded track, put its .m4a file in the folder %1, then "
                                                  "open the recording again.")
                                       .arg(c.hint));
        host.save(c.dataHome.isEmpty() ? "music-installed-in-home" : "music-installed-in-data-home");
    }
}

TEST_F(ExportedCard, OpenAndShowInFileManagerSayWhenNothingCould) {
    rec = std::make_unique<Recording>(dir / "20240101-120000", 30);
    store = std::make_unique<EditorStore>(rec->session(), services());
    const QByteArray path = qgetenv("PATH");
    const fs::path out = dir / "walkthrough.mp4";
    store->exportTo(out);
    ASSERT_TRUE(waitFor([&] { return !store->exporting(); }, 120));
    ASSERT_EQ(store->exportedURL(), std::optional<fs::path>(out));

    // The card as the editor makes it, with the desktop's own launchers.
    QWidget editor;
    editor.resize(900, 600);
    editor.show();
    // Gives each case a fresh sheet over the one finished export, so a notice from an earlier case
    // can't be mistaken for this one's. The returned pointer deletes the sheet at the end of its
    // round, before the parent editor goes.
    auto card = [&] {
        auto* sheet = new ExportSheet(
            *store, [](const fs::path& f) { Desktop::reveal(QString::fromStdString(f.string())); },
            [](const fs::path& f) { Desktop::openFile(QString::fromStdString(f.string())); }, &editor);
        // The editor is already on screen, and a child added to a visible parent stays hidden
        // until it is shown itself.
        sheet->show();
        QCoreApplication::processEvents();
        return std::unique_ptr<ExportSheet>(sheet);
    };

    struct Case {
        const char* name;
        const char* launcher;
        std::optional<int> status;  // none: no launcher on PATH
        bool open;                  // Open, else Show in File Manager
        QString said;               // empty: nothing to say
    } cases[] = {
        {"no launcher", "xdg-open", std::nullopt, true, "Nothing on this computer could open “walkthrough.mp4”."},
        {"no program for it", "xdg-open", 3, true, "Nothing on this computer could open “walkthrough.mp4”."},
        {"no file manager", "xdg-open", 4, false, "No file manager could show “walkthrough.mp4”."},
        {"opened", "xdg-open", 0, true, ""},
        {"opened through gio", "gio", 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sheet = card();
        ASSERT_EQ(sheet->state(), ExportSheet::State::finished);
        // Nothing is said before the click, so a notice seen later comes from the click.
        EXPECT_FALSE(sheet->noticeLabel()->isVisible());
        // A new, empty folder becomes the whole PATH, so launchers installed on the machine can't
        // be found. In the gio case xdg-open is therefore absent, and gio has to be reached
        // without it.
        TempDir bin;
        if (c.status) {
            // The launcher leaves a mark, then ends as asked.
            const fs::path script = bin / c.launcher;
            // Uses nothing but shell built-ins, as no other program is on PATH. $0 is the script's
            // own path, so xdg-open leaves xdg-open.ran beside itself; the mark is written before
            // the exit status is given.
            writeFileAtomically(script, "#!/bin/sh\n: > \"$0.ran\"\nexit " + std::to_string(*c.status) + "\n");
            fs::permissions(script, fs::perms::owner_all);
        }
        qputenv("PATH", QByteArray::fromStdString(bin.path().string()));
        (c.open ? sheet->openButton() : sheet->revealButton())->click();
        // Put back straight after the click, before any assertion can leave the test with the
        // narrowed PATH.
        qputenv("PATH", path);
        if (c.said.isEmpty()) {
            // Silence alone would also fit a launcher that never ran, so the mark is awaited
            // first. The further half second, during which events are handled, gives a late notice
            // the chance to appear and fail the check.
            ASSERT_TRUE(waitFor([&] { return fs::exists(bin / (std::string(c.launcher) + ".ran")); }, 30));
            QTest::qWait(500);
            EXPECT_FALSE(sheet->noticeLabel()->isVisible()) << sheet->noticeLabel()->text().toStdString();
            continue;
        }
        // Waits rather than checking at once, since a launcher's exit status can arrive after the
        // click has returned.
        ASSERT_TRUE(waitFor([&] { return sheet->noticeLabel()->isVisible(); }, 30));
        EXPECT_EQ(sheet->noticeLabel()->text(), c.said);
        if (c.open) {
            QDir().mkpath(VANTREL_TEST_ARTIFACTS "/panels");
            editor.grab().save(QStringLiteral(VANTREL_TEST_ARTIFACTS "/panels/exported-nothing-could-open.png"));
        }
    }
}

}  // namespace
}  // namespace vantrel::test
