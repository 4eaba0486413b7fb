// Vantrel: a screen recorder and editor.
#include "App/LaunchOptions.h"
#include "App/Program.h"
#include "Snapshot/SnapshotRun.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    // Writing to a capture program that has already exited must not end the app.
    std::signal(SIGPIPE, SIG_IGN);

    const auto options =
        vantrel::LaunchOptions::parse(vantrel::LaunchOptions::argumentsOf(argc, argv), QDir::currentPath());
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

    return vantrel::Program::run(argc, argv);
}
