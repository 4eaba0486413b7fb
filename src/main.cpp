// Vantrel: a screen recorder and editor.
#include "App/AppDelegate.h"
#include "App/LaunchOptions.h"
#include "App/SingleInstance.h"
#include "Design/AccessibleControl.h"
#include "Library/Library.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>

#include <csignal>
#include <cstdio>

namespace {

// Snapshot mode renders the windows and engine scenes into a folder without
// showing anything. It is not part of this build yet: the run says so and
// ends as a failed run, so no caller mistakes it for a passed one.
int runSnapshots(const QString& outDir) {
    std::printf("[snapshots] FAIL snapshot mode is not part of this build yet (output folder %s)\n",
                qPrintable(outDir));
    std::fflush(stdout);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Writing to a capture program that has already exited must not end the app.
    std::signal(SIGPIPE, SIG_IGN);

    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const auto options = vantrel::LaunchOptions::parse(arguments, QDir::currentPath());
    if (options.snapshotsDir) return runSnapshots(*options.snapshotsDir);

    QApplication app(argc, argv);
    QApplication::setApplicationName("Vantrel");
    QApplication::setOrganizationName("Vantrel");
    QApplication::setApplicationVersion(VANTREL_VERSION);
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
        // For tests that start the program: report the windows shown at launch
        // and the recordings listed, then quit.
        if (qEnvironmentVariable("VANTREL_EXIT_AFTER_LAUNCH") == "1") {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible()) std::printf("window: %s\n", qPrintable(w->windowTitle()));
            for (const auto& s : vantrel::Library::shared().sessions())
                std::printf("recording: %s\n", s.directory.c_str());
            std::fflush(stdout);
            delegate.requestQuit();
        }
    });
    return QApplication::exec();
}
