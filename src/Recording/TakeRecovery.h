#pragma once
// Finishes, at the next launch, the takes that Vantrel did not live to
// finish: a folder with a movie and a journal but no metadata document gets
// its document from the journal, the same way a stopped take gets it, and so
// becomes a recording. The parts of a paused take are joined into its movie
// by the capture program, and the webcam and microphone files that Vantrel
// was still writing are finished under their usual names, as a stop does. A
// take whose Vantrel or capture program still runs is left alone, and nothing
// in a folder is deleted but the journal of a take that now has its document
// and what joining and finishing copied into the take's files.
#include <filesystem>
#include <string>
#include <vector>

namespace vantrel::TakeRecovery {

enum class Outcome {
    recovered,       // the document was written from the journal
    notCutShort,     // no journal, or the take already has its document
    stillRecording,  // its Vantrel or its capture program still runs
    noMovie,         // the movie is missing or does not read: everything stays
    tooShort,        // under half a second: no document, as for any take
    failed,          // the document could not be written (see `error`)
};

// Looks at one recording folder.
Outcome recoverFolder(const std::filesystem::path& folder, std::string* error = nullptr);

// Looks at every folder directly below the recordings root (hidden ones
// aside) and returns those recovered.
std::vector<std::filesystem::path> recoverAll(const std::filesystem::path& root);

}  // namespace vantrel::TakeRecovery
