#pragma once

#include <string>
#include <vector>

namespace vantrel {

/// The outcome of joining a paused take's part files.
struct JoinResult {
    bool ok{};                          // the joined movie is at the output path
    std::string error;                  // why the join failed, when it did
    double duration{};                  // seconds of the joined movie
    std::vector<std::string> warnings;  // one text per part left out ("join: " lines)
    std::vector<std::string> kept;      // parts left on disk because they could not be joined
    bool firstPartLost{};               // the failure left no movie at the output path
};

/// Joins `parts` (the first is `outPath` itself) by copying their packets, in
/// order, into one MP4, without re-encoding. Parts must share their codec
/// parameters; a part that cannot be read or does not match is left out and
/// kept on disk. The joined movie is written beside `outPath` and renamed over
/// it only when complete; on failure the partial file is removed and `outPath`
/// still holds the first part. On success the joined parts are deleted.
JoinResult joinParts(const std::vector<std::string>& parts, const std::string& outPath);

/// The parts a paused take left beside `outPath` when its program ended
/// before joining them ("<outPath>.part1.mp4", "….part2.mp4", … as far as
/// they go), joined into it as a stop would join them. The program's exit
/// status: stopped when there was nothing to join or every part is in the
/// movie, captureError otherwise; each problem goes to standard error.
int joinLeftParts(const std::string& outPath);

/// Seconds of the movie at `path`, 0 when it cannot be read.
double movieDuration(const std::string& path);

}  // namespace vantrel
