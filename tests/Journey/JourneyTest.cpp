// A user's first journey, in the application's own code with the real capture
// program: the home window starts a take, the pointer moves and clicks for
// about five seconds, the tray menu stops the take, the recording shows up in
// the list with its picture and opens in its editor window, which plays it and
// exports an MP4 with the default look that ffprobe reads at the expected size
// and length; and the program started again lists the recording too.
#include "App/AppDelegate.h"
#include "App/HomeWindowController.h"
#include "CaptureEnvironment.h"
#include "Recording/RecordingTestSupport.h"
#include "Design/Springs.h"
#include "Design/VBtn.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Window/EditorWindowController.h"
#include "Editor/Preview/PreviewView.h"
#include "Export/Exporter.h"
#include "Home/HomeView.h"
#include "Home/NewRecordingCard.h"
#include "Home/RecordingCard.h"
#include "Home/RecordingsColumn.h"
#include "Library/Library.h"
#include "Model/VantrelMeta.h"
#include "Platform/Core/SettingsStore.h"
#include "Recording/RecorderStore.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QThreadPool>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

// Last: the X headers define names (None, Bool) that the others use.
#include "XTestPointer.h"

using namespace vantrel;
using namespace vantrel::test;
using Kind = RecorderStore::Phase::Kind;

namespace {

QAction* itemTitled(QMenu& menu, const QString& title) {
    for (QAction* a : menu.actions())
        if (a->text() == title) return a;
    return nullptr;
}

}  // namespace

TEST(Journey, RecordFindAndFindAgainAfterARestart) {
    AppDelegate app;
    app.applicationDidFinishLaunching();
    RecorderStore& recorder = RecorderStore::shared();
    HomeWindowController& home = HomeWindowController::shared();
    ASSERT_TRUE(home.window()->isVisible());
    ASSERT_EQ(recorder.displays().size(), 1u);
    RecordingsColumn* list = home.view()->recordings();
    EXPECT_TRUE(list->showsPlaceholder());

    XTestPointer pointer;
    ASSERT_TRUE(pointer.ok());
    pointer.move(100, 100);
    home.newRecordingCard()->startButton()->click();
    ASSERT_TRUE(pumpUntil([&] { return !recorder.phase().is(Kind::waitingForStart); }, 60));
    ASSERT_TRUE(recorder.phase().is(Kind::recording)) << recorder.phase().failure.message;
    EXPECT_FALSE(home.window()->isVisible());
    pumpFor(0.4);  // the capture program watches input right after its start

    // About five seconds of moves, with a click each second.
    for (int i = 0; i < 10; ++i) {
        pointer.move(200 + 80 * i, 150 + 40 * i);
        pumpFor(0.25);
        if (i % 2 == 1) pointer.click();
        pumpFor(0.25);
    }
    EXPECT_TRUE(pumpUntil([&] { return recorder.clickCount() == 5; }, 10));

    // Stopped from the tray icon's menu.
    QMenu menu;
    app.fillStatusMenu(&menu);
    QAction* stop = itemTitled(menu, "Stop Recording");
    ASSERT_NE(stop, nullptr);
    stop->trigger();
    ASSERT_TRUE(pumpUntil([&] { return recorder.phase().is(Kind::idle) || recorder.phase().is(Kind::failed); }, 120));
    ASSERT_TRUE(recorder.phase().is(Kind::idle)) << recorder.phase().failure.message;

    // The recording is listed with its picture (the home window makes way
    // for the recording's editor window).
    EXPECT_FALSE(home.window()->isVisible());
    ASSERT_EQ(Library::shared().sessions().size(), 1u);
    const Session session = Library::shared().sessions().front();
    ASSERT_EQ(list->grid()->cards().size(), 1u);
    RecordingCard* card = list->grid()->cards().front();
    card->loadThumbnail();
    ASSERT_TRUE(pumpUntil([&] { return card->thumbnail().has_value(); }, 30));
    EXPECT_FALSE(card->thumbnail()->isNull());

    std::string error;
    const auto meta = VantrelMeta::read(session.directory, &error);
    ASSERT_TRUE(meta) << error;
    EXPECT_GT(meta->duration, 4.0);
    EXPECT_LT(meta->duration, 30.0);
    EXPECT_EQ(meta->clickTimestamps.size(), 5u);
    EXPECT_FALSE(meta->cursorPositions.empty());
    EXPECT_EQ(card->clicksText(), "5 clicks");

    // The finished take opened in its editor window; the card opens the same one.
    ASSERT_EQ(EditorWindowController::openEditors().size(), 1u);
    EditorWindowController* editor = EditorWindowController::openEditors().front();
    EXPECT_EQ(editor->store().session(), session);
    EXPECT_TRUE(editor->isVisible());
    home.show();
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    EXPECT_EQ(EditorWindowController::openEditors().size(), 1u);
    EXPECT_TRUE(home.window()->isVisible());  // an editor already open only comes forward

    // It plays: the playhead moves and the preview draws new frames.
    const uint64_t rendersBefore = editor->preview().renders();
    editor->store().play();
    ASSERT_TRUE(pumpUntil([&] { return editor->store().currentTime() > 1.0; }, 60));
    EXPECT_GT(editor->preview().renders(), rendersBefore);
    editor->store().pause();

    // Export with the default look, through the window's export panel.
    editor->exportVideo();
    QFileDialog* panel = editor->exportPanel();
    ASSERT_NE(panel, nullptr);
    const std::string exported = CaptureEnvironment::get().dir() + "/journey.mp4";
    emit panel->fileSelected(QString::fromStdString(exported));
    ASSERT_TRUE(editor->store().exporting());
    ASSERT_TRUE(pumpUntil([&] { return !editor->store().exporting(); }, 240));
    ASSERT_TRUE(editor->store().exportedURL()) << editor->store().exportError().value_or("");
    const CanvasDims dims = Exporter::make(session, editor->store().settings())->mp4Dims();
    const ProbeInfo probe = probeMovie(exported);
    ASSERT_TRUE(probe.ok);
    ASSERT_FALSE(probe.codecs.empty());
    EXPECT_EQ(probe.codecs[0], "h264");
    EXPECT_EQ(probe.width, int(dims.canvasW));
    EXPECT_EQ(probe.height, int(dims.canvasH));
    EXPECT_NEAR(probe.duration, meta->duration, 0.25);
    editor->close();
    pumpFor(0.1);

    // The program started again (and quit at once) lists the same recording.
    QProcess again;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VANTREL_EXIT_AFTER_LAUNCH", "1");
    again.setProcessEnvironment(env);
    again.start(QStringLiteral(VANTREL_BIN_DIR "/vantrel"), {});
    ASSERT_TRUE(again.waitForFinished(120000));
    EXPECT_EQ(again.exitCode(), 0);
    const QString out = QString::fromUtf8(again.readAllStandardOutput());
    EXPECT_TRUE(out.contains("window: Vantrel")) << out.toStdString();
    EXPECT_TRUE(out.contains(QString::fromStdString("recording: " + session.directory.string()))) << out.toStdString();
    QThreadPool::globalInstance()->waitForDone();
}

int main(int argc, char** argv) {
    // The private X and sound servers, and a private home, settings and
    // library, before anything reads the environment.
    CaptureEnvironment& env = CaptureEnvironment::get();
    const std::string dir = env.dir();
    ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    ::setenv("VANTREL_LIBRARY_DIR", (dir + "/library").c_str(), 1);
    ::setenv("VANTREL_RECORDER", recorderPath().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qapp(argc, argv);
    // A take without countdown, at 30 frames a second, with the sound server's
    // system audio and no microphone.
    SettingsStore& settings = SettingsStore::shared();
    settings.setValue("countdown", false);
    settings.setValue("fps", 30);
    settings.setValue("mic", false);
    Springs::setAnimationsEnabled(false);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    QThreadPool::globalInstance()->waitForDone();
    env.stop();
    return result;
}
