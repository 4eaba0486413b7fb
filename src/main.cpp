// Vantrel: a screen recorder and editor.
#include "App/AppDelegate.h"
#include "App/LaunchOptions.h"
#include "App/SingleInstance.h"
#include "Design/AccessibleControl.h"
#include "Editor/Window/EditorWindowController.h"
#include "Library/Library.h"
#include "Recording/RecorderStore.h"
#include "Snapshot/SnapshotRun.h"

#include <QtCore/QDir>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>

#include <csignal>
#include <cstdio>

namespace {

QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    // Writing to a capture program that has already exited must not end the app.
    std::signal(SIGPIPE, SIG_IGN);

    const auto options = vantrel::LaunchOptions::parse(argumentsOf(argc, argv), QDir::currentPath());
    // Before anything needs a display.
    if (options.help) {
        std::fputs(qPrintable(vantrel::LaunchOptions::usage()), stdout);
        return 0;
    }
    QApplication::setApplicationName("Vantrel");
    QApplication::setOrganizationName("Vantrel");
    QApplication::setApplicationVersion(VANTREL_VERSION);
    // Snapshot mode runs before any application object exists and ends the process itself.
    if (options.snapshotsDir) vantrel::runSnapshots(argc, argv, *options.snapshotsDir);

    QApplication app(argc, argv);
    // The application object has taken Qt's own options off the line; what is
    // left must be Vantrel's. Nothing has been shown or handed over yet.
    if (const QStringList unknown = vantrel::LaunchOptions::parse(argumentsOf(argc, argv), QDir::currentPath()).unknown;
        !unknown.isEmpty()) {
        const QString& first = unknown.first();
        std::fprintf(stderr, "vantrel: %s \"%s\"\n\n%s",
                     first.startsWith(QLatin1Char('-')) ? "unknown option" : "unexpected argument", qPrintable(first),
                     qPrintable(vantrel::LaunchOptions::usage()));
        return 2;
    }
    QApplication::setDesktopFileName("vantrel");
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(":/vantrel/vantrel.svg"));
    // Before any window: screen readers see every window through it.
    vantrel::Accessible::install();

    // A second launch hands over to the copy that runs and ends here.
    vantrel::SingleInstance instance;
    if (!instance.claim()) return 0;

    vantrel::AppDelegate delegate;
    QObject::connect(&instance, &vantrel::SingleInstance::reopenRequested, &delegate, &vantrel::AppDelegate::reopen);
    QTimer::singleShot(0, &delegate, [&delegate] {
        delegate.applicationDidFinishLaunching();
        // For tests that start the program: report the windows shown at launch,
        // the recordings listed and the recording store's warning, then quit.
        // The windows are told at once; the rest once the recovery of takes
        // cut short has ended.
        if (qEnvironmentVariable("VANTREL_EXIT_AFTER_LAUNCH") == "1") {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) std::printf("window: %s\n", qPrintable(w->windowTitle()));
            std::fflush(stdout);
            auto report = [&delegate] {
                for (const auto& s : vantrel::Library::shared().sessions())
                    std::printf("recording: %s\n", s.directory.c_str());
                if (const auto& warning = vantrel::RecorderStore::shared().warning())
                    std::printf("warning: %s\n", warning->c_str());
                std::fflush(stdout);
                delegate.requestQuit();
            };
            if (delegate.recovering())
                QObject::connect(&delegate, &vantrel::AppDelegate::recoveryEnded, &delegate, report,
                                 Qt::SingleShotConnection);
            else report();
        }
    });
    const int status = QApplication::exec();
    // The editors closed at quit wait for a deletion that the ended event
    // loop no longer runs: they, their preview workers, decoders, sound and
    // project writers, and the work left on the thread pool, end here, before
    // the application object does.
    vantrel::EditorWindowController::endAll();
    QThreadPool::globalInstance()->waitForDone();
    return status;
}
