#include "Recording/TakeRecovery.h"

#include "Platform/Base/DiagnosticLog.h"
#include "Platform/Media/CaptureFile.h"

#include "Recording/RecorderStore.h"
#include "Recording/SideFileFinishing.h"
#include "Recording/TakeFinishing.h"
#include "Recording/TakeJournal.h"
#include "Recording/TakeLock.h"

#include <array>

namespace vantrel::TakeRecovery {

namespace fs = std::filesystem;

namespace {

// The side files a take records beside its movie, and whether each is sound.
constexpr std::array<std::pair<const char*, bool>, 2> kSideFiles{{{"webcam.mov", false}, {"mic.m4a", true}}};

// The side files of the camera and the microphone under their usual names: as
// their recorder finished them, else finished now from what a recorder that
// died with Vantrel had written; when that fails, the recorded file itself,
// which a later launch finishes. A file that does not read is left out of the
// document, and left where it is.
std::optional<std::string> sideFile(const fs::path& folder, const char* name, bool audio, const Stop& stopped) {
    std::error_code ec;
    const fs::path partial = CaptureFile::partialOf(folder / name);
    if (!fs::is_regular_file(folder / name, ec) && fs::exists(partial, ec) &&
        !CaptureFile::finish(folder / name, {}, stopped).empty())
        if (SideFileFinishing::keptRecording(partial, audio)) return partial.filename().string();
    if (!TakeFinishing::readsAsMedia(folder / name, audio)) return std::nullopt;
    return std::string(name);
}

bool stillRuns(const TakeJournal::Contents& journal) {
    return (journal.app && journal.app->isRunning()) || (journal.recorder && journal.recorder->isRunning());
}

// A saved take whose journal stayed because some of its parts could not be
// joined: they are tried again, and the document follows the movie's length.
Outcome rejoin(const fs::path& folder, const TakeJournal::Contents& journal, const TakeLock& lock, Note* note,
               const Stop& stopped) {
    std::error_code ec;
    auto saved = VantrelMeta::read(folder);
    // A document that does not read is not ours to replace.
    if (!saved) return Outcome::notCutShort;
    // Side files kept under their recording names (their finishing failed)
    // are finished now; the journal stays until they are.
    std::string sideError;
    const bool sideFilesDone = SideFileFinishing::finishNamed(folder, *saved, &sideError, stopped);
    if (stopped && stopped()) return Outcome::interrupted;
    const fs::path movie = folder / journal.video;
    if (TakeFinishing::partsLeftBeside(movie) == 0) {
        if (sideFilesDone) fs::remove(folder / TakeJournal::fileName, ec);
        return Outcome::notCutShort;
    }
    const TakeFinishing::JoinReport join = TakeFinishing::joinLeftParts(movie, lock, journal, stopped);
    if (join.interrupted) return Outcome::interrupted;
    const auto probed = TakeFinishing::probeMovie(movie);
    if (probed && probed->duration > saved->duration) {
        saved->duration = probed->duration;
        saved->save(folder);
    }
    if (join.complete() && sideFilesDone) fs::remove(folder / TakeJournal::fileName, ec);
    else if (!join.complete() && note) *note = Note{join.note(), join.toldBefore};
    return Outcome::notCutShort;
}

// ".<name>.finishing-" and the six letters or digits mkstemp gives it.
bool isFinishingCopy(const std::string& file, const std::string& name) {
    const std::string head = "." + name + ".finishing-";
    if (file.size() != head.size() + 6 || !file.starts_with(head)) return false;
    for (size_t i = head.size(); i < file.size(); ++i) {
        const char c = file[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

}  // namespace

Outcome recoverFolder(const fs::path& folder, std::string* error, Note* note, const Stop& stopped) {
    std::error_code ec;
    if (!fs::exists(folder / TakeJournal::fileName, ec)) return Outcome::notCutShort;
    {
        auto journal = TakeJournal::read(folder, error);
        if (!journal) return Outcome::notCutShort;
        // A capture program that still runs is still writing the movie; a
        // Vantrel that still runs finishes its take itself.
        if (stillRuns(*journal)) return Outcome::stillRecording;
    }
    // Another launch, or a joiner that outlived the Vantrel that started it,
    // may be at work on the take: it is waited for, then the take is looked
    // at afresh.
    auto lock = TakeLock::take(folder, stopped);
    if (!lock) return stopped && stopped() ? Outcome::interrupted : Outcome::notCutShort;
    if (!fs::exists(folder / TakeJournal::fileName, ec)) return Outcome::notCutShort;
    auto journal = TakeJournal::read(folder, error);
    if (!journal) return Outcome::notCutShort;
    if (stillRuns(*journal)) return Outcome::stillRecording;
    if (fs::exists(folder / VantrelMeta::fileName, ec)) return rejoin(folder, *journal, *lock, note, stopped);

    // A capture program that ended with Vantrel may have left the movie, or
    // the last of its parts, in the middle of a fragment: that goes first,
    // as when it ends early under a running Vantrel, so that the movie plays
    // to its end and the join takes no packet cut short. A stop leaves the
    // files as they are.
    const fs::path movieFile = folder / journal->video;
    const std::string cutProblem = TakeFinishing::cutTornEnds(movieFile, stopped);
    if (stopped && stopped()) return Outcome::interrupted;
    if (!cutProblem.empty())
        DiagnosticLog::write("The torn end of " + movieFile.string() + " could not be cut off: " + cutProblem);
    // The parts of a paused take go into the movie then; parts that cannot
    // be joined stay beside it, and the movie holds what could.
    const TakeFinishing::JoinReport join = TakeFinishing::joinLeftParts(movieFile, *lock, *journal, stopped);
    if (join.interrupted) return Outcome::interrupted;
    const auto movie = TakeFinishing::probeMovie(movieFile);
    if (!movie) return Outcome::noMovie;
    if (!(movie->duration >= RecorderStore::minimumDuration)) return Outcome::tooShort;

    RecorderResult result = journal->collected;
    result.duration = movie->duration;
    result.width = movie->width;
    result.height = movie->height;
    VantrelMeta meta = TakeFinishing::metadata(result, movie, movie->hasAudio);
    meta.video = journal->video;
    // A finish given up for a quit leaves its recorded file, and the take,
    // to the next launch: no document is written from half the work.
    const auto webcam = sideFile(folder, "webcam.mov", false, stopped);
    const auto mic = sideFile(folder, "mic.m4a", true, stopped);
    if (stopped && stopped()) return Outcome::interrupted;
    if (webcam) {
        meta.webcam = webcam;
        meta.webcamOffset = TakeFinishing::webcamOffset(journal->hostT0, journal->webcamFirstHostTime,
                                                        journal->captureStartedAt, journal->webcamStartedAt);
    }
    if (mic) {
        meta.mic = mic;
        meta.hasAudio = true;
    }
    if (!meta.save(folder, error)) return Outcome::failed;
    // The journal stays while parts are left or side files are unfinished, so
    // that the next launch tries again; the recording is listed meanwhile
    // with what could be joined.
    if (join.complete() && !SideFileFinishing::unfinished(meta)) fs::remove(folder / TakeJournal::fileName, ec);
    if (!join.complete() && note) *note = Note{join.note(), join.toldBefore};
    return Outcome::recovered;
}

std::vector<std::string> removeLeftovers(const fs::path& folder) {
    std::vector<std::string> removed;
    std::error_code ec;
    // Most folders hold none: their documents are not read for nothing.
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.ends_with(".joining.mp4") || name.find(".finishing-") != std::string::npos ||
            name.ends_with(".partial"))
            if (it->symlink_status(ec).type() == fs::file_type::regular) names.push_back(std::move(name));
    }
    if (names.empty()) return removed;
    const bool hasJournal = fs::exists(folder / TakeJournal::fileName, ec);
    const bool hasDocument = fs::exists(folder / VantrelMeta::fileName, ec);
    if (!hasJournal && !hasDocument) return removed;  // not a take's folder
    const std::optional<VantrelMeta> meta = hasDocument ? VantrelMeta::read(folder) : std::nullopt;
    std::string video = meta ? meta->video : std::string("screen.mp4");
    if (hasJournal) {
        auto journal = TakeJournal::read(folder);
        if (!journal || stillRuns(*journal)) return removed;
        video = journal->video;
    }
    // Held by a joiner, a recovery or a finish that still runs: its files are in use.
    const auto lock = TakeLock::tryTake(folder);
    if (!lock) return removed;

    for (const std::string& name : names) {
        // The joined movie is put in place only once complete: one still
        // under this name was cut short, and the parts it came from are kept.
        bool leftover = name == video + ".joining.mp4";
        for (const auto& [side, audio] : kSideFiles) {
            // A finish's copy is renamed into place only once complete.
            if (isFinishingCopy(name, side)) leftover = true;
            // The recorded file outlives its finish only by a crash between
            // the two steps: the document names the finished file, which reads.
            if (name == CaptureFile::partialOf(side).filename().string() && meta &&
                (meta->webcam == side || meta->mic == side) && TakeFinishing::readsAsMedia(folder / side, audio))
                leftover = true;
        }
        if (leftover && fs::remove(folder / name, ec)) removed.push_back(name);
    }
    return removed;
}

Report recoverAll(const fs::path& root, const Stop& stopped) {
    Report report;
    std::error_code ec;
    fs::directory_iterator it(root, ec), end;
    if (ec) return report;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        if (stopped && stopped()) {
            report.interrupted = true;
            break;
        }
        const fs::path& entry = it->path();
        if (entry.filename().string().starts_with(".") || !it->is_directory(ec)) continue;
        Note note;
        const Outcome outcome = recoverFolder(entry, nullptr, &note, stopped);
        if (outcome == Outcome::interrupted) {
            report.interrupted = true;
            break;
        }
        if (outcome == Outcome::recovered) report.recovered.push_back(entry);
        if (!note.text.empty()) report.notes.emplace_back(entry, note.text);
        if (!note.text.empty() && note.toldBefore) report.toldBefore.push_back(entry);
        if (outcome != Outcome::stillRecording) removeLeftovers(entry);
    }
    return report;
}

}  // namespace vantrel::TakeRecovery
