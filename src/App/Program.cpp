#include "App/Program.h"

#include "App/AppDelegate.h"
#include "App/LaunchOptions.h"
#include "App/SingleInstance.h"
#include "Design/AccessibleControl.h"
#include "Editor/Window/EditorWindowController.h"
#include "Library/Library.h"
#include "Platform/Base/DiagnosticLog.h"
#include "Platform/Base/Quitting.h"
#include "Platform/Core/BackgroundJobs.h"
#include "Recording/RecorderStore.h"

#include <QtCore/QDir>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vantrel::Program {

int run(int& argc, char** argv, const std::function<void(AppDelegate&)>& launched) {
    QApplication app(argc, argv);
    // The application object has taken Qt's own options off the line; what is
    // left must be Vantrel's. Nothing has been shown or handed over yet.
    if (const QStringList unknown =
            LaunchOptions::parse(LaunchOptions::argumentsOf(argc, argv), QDir::currentPath()).unknown;
        !unknown.isEmpty()) {
        const QString& first = unknown.first();
        std::fprintf(stderr, "vantrel: %s \"%s\"\n\n%s",
                     first.startsWith(QLatin1Char('-')) ? "unknown option" : "unexpected argument", qPrintable(first),
                     qPrintable(LaunchOptions::usage()));
        return 2;
    }
    QApplication::setDesktopFileName("vantrel");
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QIcon(":/vantrel/vantrel.svg"));
    // Before any window: screen readers see every window through it.
    Accessible::install();

    // A second launch hands over to the copy that runs and ends here.
    SingleInstance instance;
    if (!instance.claim()) return 0;

    AppDelegate delegate;
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate, &AppDelegate::reopen);
    QTimer::singleShot(0, &delegate, [&delegate, &launched] {
        delegate.applicationDidFinishLaunching();
        if (launched) launched(delegate);
        // For tests that start the program: report the windows shown at launch,
        // the recordings listed and the recording store's warning, then quit.
        // The windows are told at once; the rest once the recovery of takes
        // cut short has ended.
        if (qEnvironmentVariable("VANTREL_EXIT_AFTER_LAUNCH") == "1") {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) std::printf("window: %s\n", qPrintable(w->windowTitle()));
            std::fflush(stdout);
            auto report = [&delegate] {
                for (const auto& s : Library::shared().sessions()) std::printf("recording: %s\n", s.directory.c_str());
                if (const auto& warning = RecorderStore::shared().warning())
                    std::printf("warning: %s\n", warning->c_str());
                std::fflush(stdout);
                delegate.requestQuit();
            };
            if (delegate.recovering())
                QObject::connect(&delegate, &AppDelegate::recoveryEnded, &delegate, report, Qt::SingleShotConnection);
            else report();
        }
    });
    // Once the quit has begun this copy opens no window: a launch from then on
    // starts a copy of its own rather than hand over to one on its way out.
    QObject::connect(&delegate, &AppDelegate::quitBegan, &instance, &SingleInstance::stopListening);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &instance, &SingleInstance::stopListening);
    const int status = QApplication::exec();
    instance.stopListening();
    // Whatever still works beside the windows (recognising speech, planning
    // an edit, measuring, the web service, recovering takes) stops now, and
    // its result is dropped.
    Quitting::request();
    // The editors closed at quit wait for a deletion that the ended event
    // loop no longer runs: they, their preview workers, decoders, sound and
    // project writers end here, before the application object does.
    EditorWindowController::endAll();
    // The work left on the thread pool and the background jobs are waited for
    // a moment. One still inside a step it cannot cut short (one utterance in
    // the speech engine) has nothing left to hand back: the process ends
    // without it, and without tearing down what it might still touch.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(workQuitWaitMs);
    const auto left = [&deadline] {
        return std::max(
            0, int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                       .count()));
    };
    const bool poolEnded = QThreadPool::globalInstance()->waitForDone(left());
    const bool jobsEnded = BackgroundJobs::stopAll(std::chrono::milliseconds(left()));
    if (!poolEnded || !jobsEnded) {
        DiagnosticLog::write(std::string("quit: ended without ") + (poolEnded ? "" : "the thread pool's work") +
                             (poolEnded || jobsEnded ? "" : " and ") +
                             (jobsEnded ? "" : std::to_string(BackgroundJobs::running()) + " background job(s)") +
                             ", still running after " + std::to_string(workQuitWaitMs) + " ms");
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

}  // namespace vantrel::Program
