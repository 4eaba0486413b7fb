// Runs the live-take step of snapshot mode alone, as the snapshot run does,
// for tests that end it from outside.
#include "Snapshot/RecordingCheck.h"

#include <QtWidgets/QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vantrel::SnapshotHarness::runRecording(vantrel::SnapshotHarness::RecordingLimits{});
    return 0;
}
