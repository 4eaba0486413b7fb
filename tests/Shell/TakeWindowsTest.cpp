// Vantrel's windows around a take: hidden once when the take becomes active
// (panels and windows kept on top stay), back when it ends, and after a
// failure only the home window returns. A finished take opens in the editor;
// quitting during a take waits until it is saved and brings nothing back.
#include "ShellTestSupport.h"

#include "App/EditorWindows.h"
#include "App/HomeWindowController.h"
#include "App/SettingsWindowController.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Window/EditorWindowController.h"
#include "Library/Library.h"
#include "Recording/Windows/RecordingToolbar.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSystemTrayIcon>

using namespace vantrel;
using namespace vantrel::test;
using Kind = RecorderStore::Phase::Kind;

namespace {

bool atRest(const RecorderStore& r) { return r.phase().is(Kind::idle) || r.phase().is(Kind::failed); }

}  // namespace

TEST(TakeWindows, HiddenOnceDuringATakeAndBackAfterIt) {
    AppDelegate& d = launched();
    RecorderStore& r = *world().recorder;
    QWidget* home = HomeWindowController::shared().window();
    QWidget* settings = SettingsWindowController::shared().window();
    d.showSettings();
    QWidget panel(nullptr, Qt::Tool);
    panel.show();
    QWidget onTop(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    onTop.show();
    ASSERT_TRUE(home->isVisible() && settings->isVisible());

    world().fake->script(takeScript("3.0"));
    r.setCountdown(true);
    r.start(false);
    ASSERT_TRUE(r.phase().is(Kind::countingDown));
    EXPECT_FALSE(home->isVisible());
    EXPECT_FALSE(settings->isVisible());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(onTop.isVisible());
    EXPECT_EQ(d.hiddenForRecording().size(), 2u);
    // The recording toolbar is a panel of its own, shown on the recorded display.
    ASSERT_NE(d.recordingToolbar(), nullptr);
    ASSERT_NE(d.recordingToolbar()->panel(), nullptr);
    EXPECT_TRUE(d.recordingToolbar()->panel()->isVisible());

    // The countdown runs out, the capture starts: nothing more is collected.
    world().clock.advance(3.5);
    ASSERT_TRUE(pumpUntil([&] { return r.phase().is(Kind::recording); }));
    EXPECT_EQ(d.hiddenForRecording().size(), 2u);

    world().opened.clear();
    r.toggle();
    ASSERT_TRUE(pumpUntil([&] { return atRest(r); }));
    ASSERT_TRUE(r.phase().is(Kind::idle));
    EXPECT_TRUE(home->isVisible());
    EXPECT_TRUE(settings->isVisible());
    EXPECT_TRUE(d.hiddenForRecording().empty());
    EXPECT_FALSE(d.recordingToolbar()->panel()->isVisible());

    // The finished take is in the list and was handed to the editor.
    ASSERT_EQ(world().opened.size(), 1u);
    const auto& sessions = Library::shared().sessions();
    EXPECT_NE(std::find(sessions.begin(), sessions.end(), world().opened[0]), sessions.end());
}

TEST(TakeWindows, AfterAFailureOnlyTheHomeWindowReturns) {
    AppDelegate& d = launched();
    RecorderStore& r = *world().recorder;
    QWidget* home = HomeWindowController::shared().window();
    QWidget* settings = SettingsWindowController::shared().window();
    d.showSettings();

    world().fake->script("out {\"t\":\"error\",\"msg\":\"the display went away\"}\nexit 1\n");
    r.setCountdown(false);
    r.start(false);
    EXPECT_FALSE(home->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return r.phase().is(Kind::failed); }));
    EXPECT_TRUE(home->isVisible());
    EXPECT_FALSE(settings->isVisible());
    EXPECT_TRUE(d.hiddenForRecording().empty());

    // The next take collects what is visible then: only the home window.
    world().fake->script(takeScript("1.0"));
    r.start(false);
    EXPECT_EQ(d.hiddenForRecording().size(), 1u);
    r.toggle();
    ASSERT_TRUE(pumpUntil([&] { return atRest(r); }));
}

TEST(TakeWindows, QuitFromTheTrayDuringATakeWaitsUntilItIsSavedAndOpensNothing) {
    AppDelegate& d = launched();
    RecorderStore& r = *world().recorder;
    QWidget* home = HomeWindowController::shared().window();
    ASSERT_TRUE(home->isVisible());
    world().fake->script(takeScript("2.5"));
    r.setCountdown(false);
    r.start(false);
    ASSERT_TRUE(pumpUntil([&] { return r.phase().is(Kind::recording); }));
    EXPECT_FALSE(home->isVisible());
    world().clock.advance(2.5);
    const auto folder = r.outDir().value();
    world().opened.clear();
    int ready = 0;
    QObject::connect(&d, &AppDelegate::quitReady, [&] { ++ready; });

    // "Quit Vantrel" of the tray menu.
    ASSERT_NE(d.statusItem(), nullptr);
    QMenu* menu = d.statusItem()->contextMenu();
    d.fillStatusMenu(menu);
    QAction* quit = menu->actions().back();
    ASSERT_EQ(quit->text(), "Quit Vantrel");
    quit->trigger();
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(r.phase().is(Kind::idle));
    EXPECT_TRUE(std::filesystem::exists(folder / "vantrel.meta.json"));
    // On its way out Vantrel shows nothing again and opens no editor.
    settle(0.1);
    EXPECT_FALSE(home->isVisible());
    EXPECT_TRUE(world().opened.empty());
}

TEST(TakeWindows, ALeftClickOnTheTrayIconOpensItsMenu) {
    AppDelegate& d = launched();
    ASSERT_NE(d.statusItem(), nullptr);
    QMenu* menu = d.statusItem()->contextMenu();
    ASSERT_FALSE(menu->isVisible());
    emit d.statusItem()->activated(QSystemTrayIcon::Trigger);
    ASSERT_TRUE(pumpUntil([&] { return menu->isVisible(); }, 5));
    EXPECT_EQ(menu->actions().front()->text(), "Start Recording");
    menu->hide();
}

TEST(Quit, DuringAnExportAsksFirst) {
    AppDelegate& d = launched();
    bool exporting = true;
    EditorWindows::hooks().anyExporting = [&] { return exporting; };
    int ready = 0;
    QObject::connect(&d, &AppDelegate::quitReady, [&] { ++ready; });

    d.requestQuit();
    QMessageBox* box = d.lastAlert();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Quit Vantrel and cancel the export?");
    QStringList buttons;
    for (QAbstractButton* b : box->buttons()) buttons << b->text();
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Keep Exporting", "Quit Anyway"}));
    savePicture(box, "quit-during-export");
    // Keep Exporting: nothing ends.
    for (QAbstractButton* b : box->buttons())
        if (b->text() == "Keep Exporting") b->click();
    pumpFor(0.05);
    EXPECT_EQ(ready, 0);

    d.requestQuit();
    ASSERT_NE(d.lastAlert(), nullptr);
    for (QAbstractButton* b : d.lastAlert()->buttons())
        if (b->text() == "Quit Anyway") b->click();
    EXPECT_EQ(ready, 1);
}

TEST(Quit, ClosingTheLastWindowWithoutATrayQuits) {
    AppDelegate& d = launched();
    int ready = 0;
    QObject::connect(&d, &AppDelegate::quitReady, [&] { ++ready; });
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());  // the offscreen platform has none
    HomeWindowController::shared().window()->close();
    pumpFor(0.05);
    EXPECT_EQ(ready, 1);
}

TEST(Quit, OneFromTheSessionWaitsForTheEditorsAnswerLikeOneFromTheMenu) {
    AppDelegate& d = launched();
    int ready = 0;
    QObject::connect(&d, &AppDelegate::quitReady, [&] { ++ready; });
    EditorWindowController* editor = d.openEditor(makeRecording("session-quit", 3));
    ASSERT_NE(editor, nullptr);
    // A folder where the project file goes: the edit cannot be written.
    std::filesystem::create_directories(editor->store().session().directory / EditorSettings::fileName);
    editor->store().edit([](EditorSettings& s) { s.trimStart = 1; });
    const auto sessionQuits = [] {
        // What the window system sends when the session ends.
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
    };
    const auto answer = [&](const QString& title) {
        ASSERT_TRUE(editor->closeQuestion() && editor->closeQuestion()->isVisible()) << "nothing asked";
        EXPECT_TRUE(d.quitPending());
        for (QAbstractButton* b : editor->closeQuestion()->buttons())
            if (b->text() == title) return b->click();
        ADD_FAILURE() << "no button " << title.toStdString();
    };

    sessionQuits();
    answer(QStringLiteral("Cancel"));
    settle(0.05);
    EXPECT_FALSE(d.quitPending());
    EXPECT_EQ(ready, 0);
    ASSERT_EQ(EditorWindowController::openEditors().size(), 1u);

    // Asked again; once the editor agrees, the quit goes on.
    sessionQuits();
    answer(QString::fromLatin1(EditorWindowController::closeWithoutSaving));
    EXPECT_TRUE(pumpUntil([&] { return ready == 1; }, 10));
    EXPECT_TRUE(EditorWindowController::openEditors().empty());
    EXPECT_FALSE(HomeWindowController::shared().window()->isVisible()) << "the home window came back on the way out";
}
