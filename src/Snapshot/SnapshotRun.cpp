#include "Snapshot/SnapshotRun.h"

#include "Design/Fonts/FontFaces.h"
#include "Design/Fonts/FontLoader.h"
#include "Design/Theme.h"
#include "Platform/Core/SettingsStore.h"
#include "Snapshot/AISnapshots.h"
#include "Snapshot/ScratchLibrary.h"
#include "Snapshot/SnapshotHarness.h"
#include "Snapshot/SnapshotServices.h"
#include "Snapshot/SnapshotSteps.h"
#include "Snapshot/SnapshotText.h"
#include "Snapshot/SyntheticRecording.h"

#include <QtCore/QMetaObject>
#include <QtCore/QThreadPool>
#include <QtWidgets/QApplication>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <variant>
#include <sys/utsname.h>
#include <unistd.h>

namespace vantrel {

namespace fs = std::filesystem;

namespace SnapshotHarness {

namespace {

double seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void logMachine() {
    struct utsname u {};
    log(::uname(&u) == 0 ? std::string("Linux ") + u.release + " (" + u.machine + ")" : std::string("Linux"));
    log("render device: CPU (QPainter)");
    const bool manrope = FontFaces::font("Manrope", 12, QFont::Bold).has_value();
    const bool geist = FontFaces::font("Geist Mono", 12, QFont::Bold).has_value();
    log(std::string("fonts: Manrope=") + (manrope ? "true" : "false") + " GeistMono=" + (geist ? "true" : "false"));
}

}  // namespace

int run(const fs::path& outDir, const fs::path& library) {
    using SnapshotText::format;
    setOutDir(outDir);
    std::error_code ignored;
    fs::create_directories(outDir, ignored);

    FontLoader::registerBundledFonts();
    useRunServices();
    Theme::shared().apply(Theme::Preset::vezar);
    logMachine();

    // The synthetic recording is written on a thread of its own while the
    // main thread's loop keeps turning; its outcome comes back through it.
    const fs::path folder = library / SyntheticRecording::folderName;
    const double started = seconds();
    std::optional<std::variant<Session, std::string>> outcome;
    QObject* mainThread = QCoreApplication::instance();
    std::thread writer([folder, mainThread, &outcome] {
        std::variant<Session, std::string> result;
        try {
            result = SyntheticRecording::make(folder);
        } catch (const std::exception& e) {
            result = std::string(e.what());
        }
        QMetaObject::invokeMethod(
            mainThread, [&outcome, result = std::move(result)] { outcome = result; }, Qt::QueuedConnection);
    });
    waitUntil([&] { return outcome.has_value(); }, 150);
    if (!outcome) {
        // The writer is left behind: the process ends without waiting for it.
        writer.detach();
        log("FAIL synthetic recording timed out");
        return 1;
    }
    writer.join();
    if (const auto* error = std::get_if<std::string>(&*outcome)) {
        log("FAIL synthetic recording: " + *error);
        return 1;
    }
    const Session session = std::get<Session>(*outcome);
    log(format("synthetic recording in %.1fs: %s", seconds() - started, session.directory.c_str()));

    addLibraryCopies(session, library);
    log(format("memory: %.0f MB at start", residentMB()));
    checkLiveEditorMemory(session);
    checkEngine();
    failAll(AISnapshots::checkEngine(session.meta, account()));
    renderCompositorFrames(session);
    failAll(AISnapshots::renderSheets(session));
    log(format("memory: %.0f MB after compositor frames", residentMB()));
    renderWindows(session);
    log(format("memory: %.0f MB after window snapshots", residentMB()));
    runExports(session);
    log(format("memory: %.0f MB after exports", residentMB()));
    runRecording();
    checkCacheBounds();

    const int64_t failed = failures();
    log(failed == 0 ? "DONE — all snapshot steps passed" : "DONE — " + std::to_string(failed) + " step(s) failed");
    return failed == 0 ? 0 : 2;
}

}  // namespace SnapshotHarness

void runSnapshots(int& argc, char** argv, const QString& outDir) {
    // Nothing is shown: unless told otherwise, Qt draws without a display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto prepared = ScratchLibrary::prepare();
    if (const auto* refusal = std::get_if<ScratchLibrary::Refusal>(&prepared)) {
        SnapshotHarness::log("FAIL scratch library: " + refusal->why);
        ::_exit(1);
    }
    const fs::path library = std::get<fs::path>(prepared);
    // Before anything asks for the recordings root, which is fixed at first use.
    ::setenv("VANTREL_LIBRARY_DIR", library.c_str(), 1);

    auto* app = new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    const int code = SnapshotHarness::run(fs::path(outDir.toStdString()), library);

    // Work still queued on the shared pool (thumbnails, paths) ends first;
    // settings the run changed reach the disk. Then the process ends at once:
    // destructors of statics would race anything still running.
    QThreadPool::globalInstance()->waitForDone(10000);
    SettingsStore::shared().sync();
    (void)app;
    ::_exit(code);
}

}  // namespace vantrel
