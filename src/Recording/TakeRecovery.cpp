#include "Recording/TakeRecovery.h"

#include "Platform/Media/CaptureFile.h"

#include "Recording/RecorderStore.h"
#include "Recording/TakeFinishing.h"
#include "Recording/TakeJournal.h"

namespace vantrel::TakeRecovery {

namespace fs = std::filesystem;

namespace {

// The side files of the camera and the microphone under their usual names: as
// their recorder finished them, else finished now from what a recorder that
// died with Vantrel had written. A file that still does not read is left out
// of the document, and left where it is.
std::optional<std::string> sideFile(const fs::path& folder, const char* name, bool audio) {
    std::error_code ec;
    if (!fs::exists(folder / name, ec) && fs::exists(CaptureFile::partialOf(folder / name), ec))
        CaptureFile::finish(folder / name);
    if (!TakeFinishing::readsAsMedia(folder / name, audio)) return std::nullopt;
    return std::string(name);
}

}  // namespace

Outcome recoverFolder(const fs::path& folder, std::string* error) {
    std::error_code ec;
    if (!fs::exists(folder / TakeJournal::fileName, ec)) return Outcome::notCutShort;
    if (fs::exists(folder / VantrelMeta::fileName, ec)) {
        // Saved, with the journal left over from the last moment: it goes. A
        // document that does not read is not ours to replace.
        if (VantrelMeta::read(folder)) fs::remove(folder / TakeJournal::fileName, ec);
        return Outcome::notCutShort;
    }
    auto journal = TakeJournal::read(folder, error);
    if (!journal) return Outcome::notCutShort;
    // A capture program that still runs is still writing the movie; a Vantrel
    // that still runs finishes its take itself.
    if ((journal->app && journal->app->isRunning()) || (journal->recorder && journal->recorder->isRunning()))
        return Outcome::stillRecording;

    // The parts of a paused take go into the movie first; parts that cannot
    // be joined stay beside it, and the movie holds what could.
    TakeFinishing::joinLeftParts(folder / journal->video);
    const auto movie = TakeFinishing::probeMovie(folder / journal->video);
    if (!movie) return Outcome::noMovie;
    if (!(movie->duration >= RecorderStore::minimumDuration)) return Outcome::tooShort;

    RecorderResult result = journal->collected;
    result.duration = movie->duration;
    result.width = movie->width;
    result.height = movie->height;
    VantrelMeta meta = TakeFinishing::metadata(result, movie, movie->hasAudio);
    meta.video = journal->video;
    if (auto webcam = sideFile(folder, "webcam.mov", false)) {
        meta.webcam = webcam;
        meta.webcamOffset = TakeFinishing::webcamOffset(journal->hostT0, journal->webcamFirstHostTime,
                                                        journal->captureStartedAt, journal->webcamStartedAt);
    }
    if (auto mic = sideFile(folder, "mic.m4a", true)) {
        meta.mic = mic;
        meta.hasAudio = true;
    }
    if (!meta.save(folder, error)) return Outcome::failed;
    fs::remove(folder / TakeJournal::fileName, ec);
    return Outcome::recovered;
}

std::vector<fs::path> recoverAll(const fs::path& root) {
    std::vector<fs::path> recovered;
    std::error_code ec;
    fs::directory_iterator it(root, ec), end;
    if (ec) return recovered;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::path& entry = it->path();
        if (entry.filename().string().starts_with(".") || !it->is_directory(ec)) continue;
        if (recoverFolder(entry) == Outcome::recovered) recovered.push_back(entry);
    }
    return recovered;
}

}  // namespace vantrel::TakeRecovery
