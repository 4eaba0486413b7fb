#pragma once
// The playback plan of one movie track: the edit's kept pieces laid end to end
// in output time, each stretched to its output length, with empty stretches
// where the file has nothing to show (before its start, past its end, pieces
// too short to hold anything). The player walks it to decide which frame of
// the file shows at each output time; nothing is re-encoded.
#include "Timeline/OutputClock.h"

#include <optional>
#include <vector>

namespace vantrel::PreviewComposition {

// One stretch of the output time line.
struct Entry {
    double outStart{};  // output seconds
    double outLen{};
    // File time at `outStart`; none for an empty stretch.
    std::optional<double> fileStart;
    double rate{1};  // file seconds per output second
    bool operator==(const Entry&) const = default;
};

struct Plan {
    std::vector<Entry> entries;  // in output order, contiguous
    double duration{};           // the sum of the pieces' output lengths

    // The file time shown at output time `t`; none in an empty stretch and
    // outside the plan.
    std::optional<double> fileTime(double t) const;
    // The entry holding output time `t` (the last one at its very end).
    const Entry* entryAt(double t) const;
};

// The plan of a track of `trackEnd` seconds for `pieces` (source times in
// output order). `offset` is added to every source time before it is looked up
// in the file (a webcam file's time is source time + its offset);
// `sourceDuration` (file seconds) bounds what is taken from the file. None
// without pieces.
std::optional<Plan> build(const std::vector<OutputClock::Piece>& pieces, double trackEnd, double sourceDuration,
                          double offset);

}  // namespace vantrel::PreviewComposition
