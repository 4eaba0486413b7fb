// The shell tests' world: a private home (settings, Trash, keyring item names)
// and library, the shipped fonts, no animations, a recording store over the
// scripted capture program; recordings and pictures made on demand.
#include "ShellTestSupport.h"

#include "App/EditorWindows.h"
#include "App/ShellServices.h"
#include "Cloud/VantrelAccount.h"
#include "Design/Fonts/FontLoader.h"
#include "Design/Springs.h"
#include "Library/Library.h"
#include "Support/BarcodeMovie.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <fstream>

namespace vantrel::test {

namespace {
ShellWorld* gWorld = nullptr;
}

ShellWorld& world() { return *gWorld; }

AppDelegate& launched() {
    ShellWorld& w = world();
    if (!w.delegate) {
        w.delegate = std::make_unique<AppDelegate>();
        w.delegate->applicationDidFinishLaunching();
        // Takes cut short are recovered off the main thread; the tests look
        // at what the launch made of them.
        pumpUntil([&w] { return !w.delegate->recovering(); }, 60);
        settle();
    }
    return *w.delegate;
}

Session makeRecording(const std::string& name, double duration, int clicks, bool webcam) {
    const auto folder = Session::root() / name;
    std::filesystem::create_directories(folder);
    static std::filesystem::path movie;
    if (movie.empty() || !std::filesystem::exists(movie)) {
        // One small movie, copied into every recording: thumbnails are real frames.
        movie = Session::root().parent_path() / "movie.mp4";
        MovieWriterOptions o;
        o.width = 320;
        o.height = 200;
        writeBarcodeMovie(movie.string(), 30, o);
    }
    std::filesystem::copy_file(movie, folder / "screen.mp4", std::filesystem::copy_options::overwrite_existing);
    VantrelMeta meta;
    meta.duration = duration;
    meta.width = 320;
    meta.height = 200;
    for (int i = 0; i < clicks; ++i) {
        meta.clickTimestamps.push_back(0.1 * i);
        meta.clickPositions.push_back({0.5, 0.5});
    }
    if (webcam) {
        meta.webcam = "webcam.mov";
        std::ofstream(folder / "webcam.mov") << "camera";
    }
    EXPECT_TRUE(meta.save(folder));
    auto s = Session::load(folder);
    EXPECT_TRUE(s.has_value());
    return s.value_or(Session{});
}

void clearLibrary() {
    std::error_code ec;
    std::filesystem::remove_all(Session::root(), ec);
    std::filesystem::create_directories(Session::root(), ec);
}

void settle(double seconds) {
    QThreadPool::globalInstance()->waitForDone(10000);
    pumpFor(seconds);
    QThreadPool::globalInstance()->waitForDone(10000);
    pumpFor(0.05);
}

QImage savePicture(QWidget* window, const QString& name) {
    const QString dir = QStringLiteral(VANTREL_TEST_ARTIFACTS "/shell");
    QDir().mkpath(dir);
    window->show();
    settle(0.1);
    const QImage image = window->grab().toImage();
    image.save(dir + '/' + name + QStringLiteral(".png"));
    return image;
}

void prepareShellProcess(const QString& home) {
    QDir().mkpath(home + "/config");
    QDir().mkpath(home + "/data");
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + "/data").toLocal8Bit());
    qputenv("VANTREL_LIBRARY_DIR", (home + "/Recordings").toLocal8Bit());
    // No browser or file manager is started by a test.
    qputenv("BROWSER", "true");
}

void startShellWorld(ShellWorld& w) {
    QApplication::setApplicationVersion("0.1.0");
    FontLoader::registerBundledFonts();
    Springs::setAnimationsEnabled(false);
    std::filesystem::create_directories(Session::root());

    gWorld = &w;
    w.fake = std::make_unique<FakeCaptureProgram>();
    w.devices = std::make_shared<FakeDevices>();
    w.displays = {testDisplay(0), testDisplay(1)};
    RecorderStore::Services s;
    s.scheduler = &w.clock;
    s.listDisplays = [&w] { return w.displays; };
    s.hostClock = [&w] { return w.clock.now(); };
    s.devices = w.devices;
    s.session = [&w] { return w.session; };
    w.recorder = std::make_unique<RecorderStore>(s);
    w.recorder->refresh();
    ShellServices::use({.recorder = w.recorder.get(), .scheduler = &w.clock});
    EditorWindows::hooks().show = [&w](const Session& session) { w.opened.push_back(session); };
}

void endShellWorld(ShellWorld& w) {
    QThreadPool::globalInstance()->waitForDone();
    // The account reads the keyring on a thread of its own; the process does
    // not end in the middle of that read.
    pumpUntil([] { return !VantrelAccount::shared().restoring(); }, 20);
    w.delegate.reset();
    gWorld = nullptr;
}

}  // namespace vantrel::test
