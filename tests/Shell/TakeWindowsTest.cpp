// Vantrel's windows around a take: hidden once when the take becomes active
// (panels and windows kept on top stay), back when it ends, and after a
// failure only the home window returns. A finished take opens in the editor;
// quitting during a take waits until it is saved and brings nothing back;
// a quit or a logout asks every question before it cancels or closes anything.
#include "ShellTestSupport.h"

#include "App/EditorWindows.h"
#include "App/HomeWindowController.h"
#include "App/SettingsWindowController.h"
#include "Editor/Preview/PreviewView.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Window/EditorWindowController.h"
#include "Export/Exporter.h"
#include "Library/Library.h"
#include "Recording/Windows/RecordingToolbar.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSystemTrayIcon>

#include <QtCore/QTimer>

using namespace vantrel;
using namespace vantrel::test;
using Kind = RecorderStore::Phase::Kind;

namespace {

bool atRest(const RecorderStore& r) { return r.phase().is(Kind::idle) || r.phase().is(Kind::failed); }

// Clicks the button of an open question that reads `title`; false when the
// question is not open or has no such button.
bool answer(QMessageBox* question, const QString& title) {
    if (!question || !question->isVisible()) return false;
    for (QAbstractButton* b : question->buttons())
        if (b->text() == title) {
            b->click();
            return true;
        }
    return false;
}

// An editor whose edit cannot be written: a folder stands where its project file goes.
EditorWindowController* editorWithUnwritableEdit(AppDelegate& d, const std::string& name) {
    EditorWindowController* editor = d.openEditor(makeRecording(name, 3));
    std::filesystem::create_directories(editor->store().session().directory / EditorSettings::fileName);
    editor->store().edit([](EditorSettings& s) { s.trimStart = 1; });
    return editor;
}

// Runs `act` when the watched window is about to close.
class OnClose : public QObject {
public:
    explicit OnClose(std::function<void()> act) : act_(std::move(act)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close && act_) std::exchange(act_, {})();
        return false;
    }

private:
    std::function<void()> act_;
};

// A folder takes the place of an editor's project file: no write gets through.
void blockProject(EditorWindowController* editor) {
    const auto project = editor->store().session().directory / EditorSettings::fileName;
    std::filesystem::remove(project);
    std::filesystem::create_directories(project);
}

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

TEST(Quit, AsksEveryQuestionBeforeItCancelsAnExportOrClosesAnEditor) {
    AppDelegate& d = launched();
    int ready = 0;
    QObject::connect(&d, &AppDelegate::quitReady, [&] { ++ready; });
    TempDir out;
    EditorWindowController* exporting = d.openEditor(makeRecording("quit-exporting", 1));
    EditorWindowController* unsaved = editorWithUnwritableEdit(d, "quit-unsaved");
    exporting->store().exportTo(out.file("first.mp4"));
    ASSERT_TRUE(exporting->store().exporting());
    std::shared_ptr<Exporter> exporter = exporting->store().exporter();
    const QString dropEdit = QString::fromLatin1(EditorWindowController::closeWithoutSaving);

    // Nothing here turns the event loop, which the export's end comes
    // through: the export runs for every answer.
    d.requestQuit();
    ASSERT_TRUE(answer(d.lastAlert(), "Quit Anyway"));
    ASSERT_TRUE(unsaved->closeQuestion() && unsaved->closeQuestion()->isVisible()) << "the edit was not asked about";
    EXPECT_FALSE(exporter->cancelled) << "the export was cancelled before every question was answered";
    ASSERT_TRUE(answer(unsaved->closeQuestion(), "Cancel"));
    EXPECT_FALSE(d.quitPending());
    EXPECT_FALSE(exporter->cancelled);
    EXPECT_EQ(EditorWindowController::openEditors().size(), 2u);
    EXPECT_EQ(ready, 0);

    // The export ends with its file, and a later one in that window is still
    // asked about when the window closes.
    ASSERT_TRUE(pumpUntil([&] { return !exporting->store().exporting(); }, 120));
    EXPECT_EQ(exporting->store().exportedURL(), std::optional(out.path() / "first.mp4"))
        << exporting->store().exportError().value_or("");
    exporting->store().exportTo(out.file("second.mp4"));
    ASSERT_TRUE(exporting->store().exporting());
    exporter = exporting->store().exporter();
    exporting->close();
    ASSERT_TRUE(exporting->closeQuestion() && exporting->closeQuestion()->isVisible()) << "closed without asking";
    EXPECT_EQ(exporting->closeQuestion()->text(), "An export is still running");
    ASSERT_TRUE(answer(exporting->closeQuestion(), EditorWindowController::keepExporting));
    EXPECT_FALSE(exporter->cancelled);

    // Every answer allows it: the export is cancelled, both editors close and Vantrel quits.
    d.requestQuit();
    ASSERT_TRUE(answer(d.lastAlert(), "Quit Anyway"));
    ASSERT_TRUE(answer(unsaved->closeQuestion(), dropEdit));
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(exporter->cancelled);
    EXPECT_TRUE(EditorWindowController::openEditors().empty());
    settle(0.1);
    EXPECT_FALSE(std::filesystem::exists(out.file("second.mp4")));
}

TEST(Quit, ALogoutAsksWhereTheSessionLetsItAndGoesOnOrIsHeldBackByTheAnswer) {
    AppDelegate& d = launched();
    int ready = 0;
    QObject::connect(&d, &AppDelegate::quitReady, [&] { ++ready; });
    int asked = 0;
    const auto sessionLetsAsk = [&](bool lets) {
        return [&asked, lets] {
            ++asked;
            return lets;
        };
    };
    // With every edit written there is nothing to ask: the session is not
    // even asked for leave to ask.
    EditorWindowController* editor = d.openEditor(makeRecording("logout-unsaved", 3));
    EXPECT_TRUE(d.sessionMayEnd(sessionLetsAsk(true)));
    EXPECT_EQ(asked, 0);

    const auto project = editor->store().session().directory / EditorSettings::fileName;
    std::filesystem::remove(project);
    std::filesystem::create_directories(project);
    editor->store().edit([](EditorSettings& s) { s.trimStart = 1; });
    // A session that lets nothing be asked is not held back, and nothing closes.
    EXPECT_TRUE(d.sessionMayEnd(sessionLetsAsk(false)));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(editor->closeQuestion(), nullptr);
    EXPECT_EQ(EditorWindowController::openEditors().size(), 1u);

    // The answer is given from the event loop the logout waits in.
    const auto answerLater = [&](const QString& title) {
        QTimer::singleShot(0, [editor, title] {
            if (answer(editor->closeQuestion(), title)) return;
            ADD_FAILURE() << "nothing asked with " << title.toStdString();
            QCoreApplication::exit(1);  // ends the wait
        });
    };
    answerLater("Cancel");
    EXPECT_FALSE(d.sessionMayEnd(sessionLetsAsk(true))) << "Cancel let the logout go on";
    EXPECT_FALSE(d.quitPending());
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(EditorWindowController::openEditors().size(), 1u);

    answerLater(QString::fromLatin1(EditorWindowController::closeWithoutSaving));
    EXPECT_TRUE(d.sessionMayEnd(sessionLetsAsk(true))) << "the answer held the logout back";
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(EditorWindowController::openEditors().empty());
}

TEST(Quit, AnEditorWhoseClosingWriteFailsStopsItAndIsAskedAbout) {
    AppDelegate& d = launched();
    int ready = 0;
    QObject::connect(&d, &AppDelegate::quitReady, [&] { ++ready; });
    TempDir out;
    EditorWindowController* first = d.openEditor(makeRecording("close-fails-first", 3));
    EditorWindowController* second = d.openEditor(makeRecording("close-fails-second", 1));
    second->store().edit([](EditorSettings& s) { s.trimStart = 0.5; });
    second->store().exportTo(out.file("kept.mp4"));
    ASSERT_TRUE(second->store().exporting());
    const std::shared_ptr<Exporter> exporter = second->store().exporter();
    // The questions write every edit fine; while the first editor closes, the
    // second one's project stops taking writes.
    OnClose onClose([second] { blockProject(second); });
    first->installEventFilter(&onClose);

    d.requestQuit();
    ASSERT_TRUE(answer(d.lastAlert(), "Quit Anyway"));
    // The quit stops short of its end and asks, as the window's own close does.
    EXPECT_EQ(ready, 0) << "Vantrel quit with an edit it could not write";
    EXPECT_TRUE(d.quitPending());
    ASSERT_EQ(EditorWindowController::openEditors(), std::vector{second});
    QMessageBox* question = second->closeQuestion();
    ASSERT_TRUE(question && question->isVisible()) << "the failed write was not asked about";
    EXPECT_EQ(question->text(), EditorWindowController::notSavedTitle);
    EXPECT_TRUE(question->informativeText().contains("project.json is a folder"))
        << question->informativeText().toStdString();
    EXPECT_FALSE(exporter->cancelled) << "the export of an editor that stays open was cancelled";
    savePicture(question, "quit-closing-write-failed");

    // Cancel: Vantrel runs on with the editor and its export.
    ASSERT_TRUE(answer(question, "Cancel"));
    EXPECT_FALSE(d.quitPending());
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(EditorWindowController::openEditors(), std::vector{second});
    EXPECT_FALSE(exporter->cancelled);

    // The next quit asks again; once the edit may go, it closes and Vantrel quits.
    d.requestQuit();
    ASSERT_TRUE(answer(d.lastAlert(), "Quit Anyway"));
    ASSERT_TRUE(answer(second->closeQuestion(), EditorWindowController::closeWithoutSaving));
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(exporter->cancelled);
    EXPECT_TRUE(EditorWindowController::openEditors().empty());
}

TEST(Quit, ALogoutWhoseClosingWriteFailsAsksAgainInTheSameWait) {
    AppDelegate& d = launched();
    int ready = 0;
    QObject::connect(&d, &AppDelegate::quitReady, [&] { ++ready; });
    EditorWindowController* first = editorWithUnwritableEdit(d, "logout-close-first");
    EditorWindowController* second = d.openEditor(makeRecording("logout-close-second", 3));
    second->store().edit([](EditorSettings& s) { s.trimStart = 0.5; });
    OnClose onClose([second] { blockProject(second); });
    first->installEventFilter(&onClose);

    // The first editor's edit may go; closing it, the second's write fails,
    // and its question comes in the wait the logout is held in: Cancel there
    // holds the logout back. The answers are given from that wait.
    const std::vector<std::pair<EditorWindowController*, QString>> answers = {
        {first, QString::fromLatin1(EditorWindowController::closeWithoutSaving)}, {second, "Cancel"}};
    size_t given = 0;
    QString secondReason;
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        if (given == answers.size()) return;
        auto [editor, title] = answers[given];
        if (editor == second && editor->closeQuestion()) secondReason = editor->closeQuestion()->informativeText();
        if (answer(editor->closeQuestion(), title)) ++given;
    });
    answering.start(10);
    QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });  // ends a wait nothing answers
    EXPECT_FALSE(d.sessionMayEnd([] { return true; })) << "the logout went on past an edit that was not written";
    EXPECT_EQ(given, answers.size());
    EXPECT_TRUE(secondReason.contains("project.json is a folder")) << secondReason.toStdString();
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(EditorWindowController::openEditors(), std::vector{second});
}

TEST(Quit, AnEditorPaintingAtTheMomentOfQuitEndsBeforeTheApplication) {
    AppDelegate& d = launched();
    int ready = 0;
    QObject::connect(&d, &AppDelegate::quitReady, [&] { ++ready; });
    EditorWindowController* editor = d.openEditor(makeRecording("quit-painting", 3));
    PreviewView& preview = editor->preview();
    editor->store().play();
    ASSERT_TRUE(pumpUntil([&] { return preview.renders() >= 3; }, 60)) << "the preview never drew";

    d.requestQuit();
    ASSERT_EQ(ready, 1);
    EXPECT_TRUE(EditorWindowController::openEditors().empty());
    // The event loop never turns again, as at the end of the program: the
    // closed editor is still there, and its worker is given a large frame to
    // draw. The program's end must join it before the application goes; a
    // worker left painting crashes the process after this test passed.
    preview.resize(2400, 1500);
    preview.displayFrame();
}
