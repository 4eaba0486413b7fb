#pragma once
// What every way of ending a take shares when it turns the take's folder into
// a recording: the screen movie as it is on disk, the metadata document made
// from the take's data, and how the webcam lines up with the screen. Used by a
// take that stopped, one whose capture program ended early, and one found cut
// short at the next launch.
#include "Model/VantrelMeta.h"
#include "Recorder/RecorderEvent.h"
#include "Recording/TakeJournal.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vantrel {
class TakeLock;
}

namespace vantrel::TakeFinishing {

// The screen movie as a reader finds it.
struct Movie {
    double duration{};  // seconds; 0 when the movie does not say
    int width{};
    int height{};
    bool hasAudio{};
};

// Nothing when there is no regular file there or it does not read as a movie.
std::optional<Movie> probeMovie(const std::filesystem::path& file);

// How often parts that cannot be joined are tried again while neither they
// nor the capture program change: each try copies the whole movie.
constexpr int maxJoinTries = 3;

// What joining a paused take's parts came to.
struct JoinReport {
    int parts = 1;             // the take's parts, its movie counted as the first
    int joined = 1;            // how many of them are in the movie now
    bool interrupted = false;  // given up for a quit or a stop: every file is as it was
    bool tried = false;        // the joiner ran this time
    // The outcome is the one the last try came to, which was told then: not
    // tried again (see maxJoinTries), or tried and no further.
    bool toldBefore = false;
    std::string error;  // the joiner's own words, when it failed

    bool complete() const { return !interrupted && joined >= parts; }
    // What the recording says while some parts are still beside its movie.
    std::string note() const;
};

// The parts still beside `movie` ("<movie>.part1.mp4", …, and ".part0.mp4"
// for a first part that had to make way), whatever their numbers.
int partsLeftBeside(const std::filesystem::path& movie);

// A paused take whose capture program ended before it joined the take's parts
// leaves them beside the movie ("<movie>.part1.mp4", …): they are joined into
// it by the capture program's own joiner, as its stop would have. A first part
// an earlier join set aside (".part0.mp4") goes back in front of the movie for
// the try. The caller holds the take's `lock`, which the joiner is handed, so
// that no other process starts a joiner on the same files while this one
// runs, even if the caller dies. `journal` is the take's journal as it was
// read: how many parts the take had when it was first joined (the joined ones
// are gone since), and the tries so far; each try is noted in it. Parts that
// failed `maxJoinTries` times, with neither they nor the capture program
// changed since, are not tried again. Parts the joiner could not join stay
// beside the movie. `stopped` gives up the wait, and the joiner with it.
JoinReport joinLeftParts(const std::filesystem::path& movie, const TakeLock& lock,
                         const TakeJournal::Contents& journal = {}, const std::function<bool()>& stopped = {});

// The capture program ended in the middle of a take: the movie it was writing
// (`movie`, or the last of a paused take's parts beside it) may end in a
// fragment it could not finish, as when the disk filled up. Each is cut back
// to its whole fragments, so that what is kept plays without an error to its
// end. Why a file could not be cut; empty when none failed. Each file is
// walked fragment by fragment, which takes many reads for a long take: this
// runs off the main thread, and `stopped` gives up the walk, the files that
// are not cut yet left as they are.
std::string cutTornEnds(const std::filesystem::path& movie, const std::function<bool()>& stopped = {});

// The parts beside `movie`, the movie and the capture program as they are now
// (names, sizes, times of change), as a join try notes them.
std::string joinFiles(const std::filesystem::path& movie);

// True when `file` reads as a movie (`audio` false) or as sound (`audio` true).
bool readsAsMedia(const std::filesystem::path& file, bool audio);

// The document of a take: the result's length and data, the movie's own size
// and sound where it could be read (else the result's size and
// `soundExpected`). `webcam`, `webcamOffset` and `mic` are left to the caller.
VantrelMeta metadata(const RecorderResult& result, const std::optional<Movie>& movie, bool soundExpected);

// The capture's start minus the camera's, positive when the camera began
// first: from the two host-clock times when both are known, else from the
// times each start was seen, else nothing.
std::optional<double> webcamOffset(std::optional<double> screenHostT0, std::optional<double> cameraFirstHostTime,
                                   std::optional<double> captureStartedAt, std::optional<double> cameraStartedAt);

}  // namespace vantrel::TakeFinishing
