#pragma once
// The map between source time and output time of one edit: the kept spans,
// each cut where a speed range begins or ends, laid end to end in output time.
// A plain value, made once per settings revision and never changed.
#include "Model/TimedRecords.h"

#include <optional>
#include <vector>

namespace vantrel {

struct OutputClock {
    // A stretch of source time played at one rate.
    struct Piece {
        double start{};     // source start
        double end{};       // source end
        double rate{1};     // source seconds per output second
        double outStart{};  // output time at which the piece begins
        double outLen{};    // (end - start) / rate
        bool operator==(const Piece&) const = default;
    };

    std::vector<TimeRange> ranges;  // the keep ranges it was built from
    double speed{1};                // the base playback speed it was built with
    std::vector<Piece> pieces;      // in source order, contiguous in output time

    // The pieces of `ranges` (in order) at base speed `base`, with the spans of
    // `ramps` faster than 1.001 and longer than 0.02 s played faster still. A base
    // speed that is not a positive number counts as 1.
    static std::vector<Piece> buildPieces(const std::vector<TimeRange>& ranges, double base,
                                          const std::vector<SpeedRange>& ramps);

    // The clock of keep ranges, a base speed and speed ranges.
    static OutputClock make(std::vector<TimeRange> ranges, double speed, const std::vector<SpeedRange>& ramps);

    // The piece that holds source time `t`; nothing inside a cut, before the
    // first or past the last piece. Piece ends match within 0.0005 s.
    const Piece* pieceHolding(double t) const;

    // Output time of source time `t`; nothing inside a cut, before the first or
    // past the last piece. Piece ends match within 0.0005 s.
    std::optional<double> outputForSource(double t) const;

    // Output time from which playback goes on at source time `t`: its own
    // output time on a piece; inside a cut or before the first piece, where
    // the next piece begins; past the last piece (and for an empty clock),
    // the output's length. 0 for a time that is not a number.
    double outputAtOrAfter(double t) const;

    // Source time shown at output time `t`: 0 for an empty clock, the first
    // piece's start before 0, the last piece's end past the output's end.
    double sourceForOutput(double t) const;

    // The output's length: where the last piece ends in output time, 0 when empty.
    double outputLength() const;

    bool operator==(const OutputClock&) const = default;
};

}  // namespace vantrel
