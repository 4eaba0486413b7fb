#pragma once
// The live take of a snapshot run, with its waits as parameters so that tests
// can shorten them.
namespace vantrel::SnapshotHarness {

struct RecordingLimits {
    double startWait = 40;  // for the capture program to start (or fail)
    double stopWait = 45;   // for the stopped take to be saved
    double endGrace = 2;    // between asking a left-over capture program to end and killing it
};

void runRecording(const RecordingLimits& limits);

}  // namespace vantrel::SnapshotHarness
