#pragma once
// Snapshot mode: `vantrel --snapshots FOLDER`. Without showing anything it
// writes a synthetic recording into a scratch library, pictures the windows
// and the compositor's frames, exports the recording to MP4 and GIF, checks
// the engines against the values they must produce, records a live take when
// a capture program is named, and ends the process with 0 (every check
// passed), 2 (a check failed) or 1 (no synthetic recording, or no safe
// scratch library).
#include <QtCore/QString>

#include <filesystem>

namespace vantrel {

// Called by the program entry before anything else of Qt exists; never returns.
[[noreturn]] void runSnapshots(int& argc, char** argv, const QString& outDir);

namespace SnapshotHarness {

// The run itself, with the application object made and the scratch library
// ready; returns the exit status.
int run(const std::filesystem::path& outDir, const std::filesystem::path& library);

}  // namespace SnapshotHarness
}  // namespace vantrel
