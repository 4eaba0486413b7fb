#include "Timeline/OutputClock.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// Speed ranges at or below this factor (slow motion included) play normally.
constexpr double kSlowestRamp = 1.001;
// Speed ranges of this length or less are ignored.
constexpr double kShortestRamp = 0.02;
// Pieces shorter than this are rounding noise between two cut times.
constexpr double kShortestPiece = 0.000001;
// How far past a piece's ends a source time still maps.
constexpr double kEdge = 0.0005;

}  // namespace

std::vector<OutputClock::Piece> OutputClock::buildPieces(const std::vector<TimeRange>& ranges, double base,
                                                         const std::vector<SpeedRange>& ramps) {
    // A speed that is not a positive number would make the output endless or
    // undefined.
    if (!(std::isfinite(base) && base > 0)) base = 1;

    std::vector<const SpeedRange*> fast;
    for (const SpeedRange& r : ramps) {
        if (std::isfinite(r.start) && std::isfinite(r.end) && std::isfinite(r.speed) &&
            r.end - r.start > kShortestRamp && r.speed > kSlowestRamp)
            fast.push_back(&r);
    }
    std::stable_sort(fast.begin(), fast.end(),
                     [](const SpeedRange* a, const SpeedRange* b) { return a->start < b->start; });

    std::vector<Piece> pieces;
    std::vector<double> cuts;
    double position = 0;
    for (const TimeRange& range : ranges) {
        const double s = range.start, e = range.end;
        if (!std::isfinite(s) || !std::isfinite(e) || !std::isfinite(e - s)) continue;
        cuts.clear();
        cuts.push_back(s);
        for (const SpeedRange* r : fast) {
            if (r->start > s + kShortestPiece && r->start < e - kShortestPiece) cuts.push_back(r->start);
            if (r->end > s + kShortestPiece && r->end < e - kShortestPiece) cuts.push_back(r->end);
        }
        cuts.push_back(e);
        std::sort(cuts.begin(), cuts.end());

        for (size_t i = 0; i + 1 < cuts.size(); ++i) {
            const double a = cuts[i], b = cuts[i + 1];
            if (b - a < kShortestPiece) continue;
            const double mid = (a + b) / 2;
            double factor = 1;
            for (const SpeedRange* r : fast) {
                if (r->start <= mid && mid < r->end) {
                    factor = r->speed;
                    break;
                }
            }
            double rate = factor * base;
            double outLen = (b - a) / rate;
            // A vanishingly small base speed would stretch the piece past any
            // representable length; such a piece plays at its range's own speed.
            if (!std::isfinite(outLen)) {
                rate = factor;
                outLen = (b - a) / rate;
            }
            pieces.push_back({a, b, rate, position, outLen});
            position += outLen;
        }
    }
    return pieces;
}

OutputClock OutputClock::make(std::vector<TimeRange> ranges, double speed, const std::vector<SpeedRange>& ramps) {
    OutputClock clock;
    clock.pieces = buildPieces(ranges, speed, ramps);
    clock.ranges = std::move(ranges);
    clock.speed = speed;
    return clock;
}

const OutputClock::Piece* OutputClock::pieceHolding(double t) const {
    // Pieces are in source order, so their ends only grow: the first piece
    // whose end (with the tolerance) reaches t is found by bisection. Written
    // as the negation so that a time that is not a number finds no piece.
    auto it = std::partition_point(pieces.begin(), pieces.end(), [t](const Piece& p) { return !(p.end + kEdge >= t); });
    if (it == pieces.end()) return nullptr;
    if (it->start - t > kEdge) return nullptr;  // t lies in a cut
    return &*it;
}

std::optional<double> OutputClock::outputForSource(double t) const {
    const Piece* p = pieceHolding(t);
    if (!p) return std::nullopt;
    return p->outStart + (t - p->start) / p->rate;
}

double OutputClock::outputAtOrAfter(double t) const {
    if (std::isnan(t)) return 0;
    if (const Piece* p = pieceHolding(t)) return p->outStart + (t - p->start) / p->rate;
    auto it = std::partition_point(pieces.begin(), pieces.end(), [t](const Piece& p) { return !(p.end + kEdge >= t); });
    return it == pieces.end() ? outputLength() : it->outStart;
}

double OutputClock::sourceForOutput(double t) const {
    if (pieces.empty()) return 0;
    const double r = t < 0 ? 0 : t;
    auto it = std::partition_point(pieces.begin(), pieces.end(),
                                   [r](const Piece& p) { return !(r <= p.outStart + p.outLen); });
    if (it == pieces.end()) return pieces.back().end;
    return it->start + (r - it->outStart) * it->rate;
}

double OutputClock::outputLength() const { return pieces.empty() ? 0 : pieces.back().outStart + pieces.back().outLen; }

}  // namespace vantrel
