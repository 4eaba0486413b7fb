#pragma once
// The live take of a snapshot run, with its waits as parameters so that tests
// can shorten them.
#include <filesystem>

namespace vantrel::SnapshotHarness {

struct RecordingLimits {
    double startWait = 40;  // for the capture program to start (or fail)
    double stopWait = 45;   // for the stopped take to be saved
    double endGrace = 2;    // between asking a left-over capture program to end and killing it
};

void runRecording(const RecordingLimits& limits);

// Whether the picture of a joined take reaches its end: the frame on screen
// just before the end of a file `fileLength` seconds long must last to within
// half a second of that end, not stop where the first part before a pause
// ended.
bool pictureReachesEnd(const std::filesystem::path& video, double fileLength);

}  // namespace vantrel::SnapshotHarness
