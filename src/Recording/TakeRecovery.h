#pragma once
// Finishes, at the next launch, the takes that Vantrel did not live to
// finish: a folder with a movie and a journal but no metadata document gets
// its document from the journal, the same way a stopped take gets it, and so
// becomes a recording. The parts of a paused take are joined into its movie
// by the capture program, and the webcam and microphone files that Vantrel
// was still writing are finished under their usual names, as a stop does. A
// take whose Vantrel or capture program still runs is left alone, and one
// process at a time works on a take (see TakeLock). Parts that could not be
// joined stay beside the movie and the journal stays with them, so that a
// later launch tries again: a few times, then only once they or the capture
// program changed (see TakeFinishing::maxJoinTries). Nothing in a folder is
// deleted but the journal of a take that is now whole, what joining and
// finishing copied into the take's files, the torn last fragment of a movie
// the capture program could not finish (see TakeFinishing::cutTornEnds),
// Vantrel's own leftovers of such steps (see removeLeftovers) and the lock
// file, once the lock is let go (see TakeLock).
//
// Joining and copying take minutes for long takes: this runs off the main
// thread.
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::TakeRecovery {

enum class Outcome {
    recovered,       // the document was written from the journal
    notCutShort,     // no journal, or the take already has its document
    stillRecording,  // its Vantrel or its capture program still runs
    noMovie,         // the movie is missing or does not read: everything stays
    tooShort,        // under half a second: no document, as for any take
    failed,          // the document could not be written (see `error`)
    interrupted,     // given up for a quit: the next launch starts again
};

// True when the work should be given up (Vantrel is quitting).
using Stop = std::function<bool()>;

// What a recording says while some of a paused take's parts are still beside
// its movie ("2 of 3 parts could be joined; …").
struct Note {
    std::string text;
    bool toldBefore = false;  // an earlier try came to the same, and said so then
};

// Looks at one recording folder, waiting while another process works on it.
// `note` receives what the recording says, if anything.
Outcome recoverFolder(const std::filesystem::path& folder, std::string* error = nullptr, Note* note = nullptr,
                      const Stop& stopped = {});

// Removes what Vantrel's own steps left in a take's folder when they were cut
// short: the joined movie a stopped joiner was writing ("<movie>.joining.mp4"),
// the copies of a finish that did not complete (".webcam.mov.finishing-XXXXXX"),
// and the recorded webcam and microphone files (".webcam.mov.partial") once the
// document names their finished file and it reads. Only in a folder that holds
// a take and that no process works on; any other file stays. The names removed.
std::vector<std::string> removeLeftovers(const std::filesystem::path& folder);

struct Report {
    std::vector<std::filesystem::path> recovered;                      // the folders that became recordings
    std::vector<std::pair<std::filesystem::path, std::string>> notes;  // a folder and what its recording says
    std::vector<std::filesystem::path> toldBefore;                     // the folders of `notes` whose note is no news
    bool interrupted = false;                                          // a quit stopped the work
};

// Looks at every folder directly below the recordings root (hidden ones
// aside), then removes its leftovers.
Report recoverAll(const std::filesystem::path& root, const Stop& stopped = {});

}  // namespace vantrel::TakeRecovery
