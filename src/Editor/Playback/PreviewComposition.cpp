/*
 * Splits each piece into up to three entries, blank lead, file-backed body and blank tail, while a
 * running cursor places them in output time. Lookups then binary-search those entries by start, so
 * they must stay in ascending order.
 */
#include "Editor/Playback/PreviewComposition.h"

#include <algorithm>
#include <cmath>

namespace vantrel::PreviewComposition {

namespace {
// A part of a piece this short holds no frame worth showing.
constexpr double kShortest = 0.001;
}  // namespace

std::optional<Plan> build(const std::vector<OutputClock::Piece>& pieces, double trackEnd, double sourceDuration,
                          double offset) {
    if (pieces.empty()) return std::nullopt;
    Plan plan;
    double cursor = 0;
    auto add = [&](double outStart, double outLen, std::optional<double> fileStart, double rate) {
        // Zero-length leads and tails are dropped here, as is NaN, which fails the comparison.
        if (!(outLen > 0)) return;
        plan.entries.push_back({outStart, outLen, fileStart, rate});
    };
    for (const auto& p : pieces) {
        const double s = p.start + offset, e = p.end + offset;
        const double span = e - s;
        const double outLen = p.outLen;
        const double rate = outLen > 0 ? span / outLen : 1;
        const double s0 = std::max(s, 0.0);
        const double len = std::min(trackEnd, std::min(e, sourceDuration)) - s0;
        if (len > kShortest && outLen > 0) {
            // With s = -0.5, e = 1.5, outLen = 1 and a file of 1 s, rate is 2: lead 0.25, body
            // 0.5, tail 0.25.
            const double lead = (s0 - s) / rate;
            const double body = std::min(len / rate, outLen - lead);
            add(cursor, lead, std::nullopt, rate);
            add(cursor + lead, body, s0, rate);
            add(cursor + lead + body, outLen - lead - body, std::nullopt, rate);
        } else {
            add(cursor, outLen, std::nullopt, rate);
        }
        cursor += outLen;
    }
    plan.duration = cursor;
    return plan;
}

const Entry* Plan::entryAt(double t) const {
    // The negated comparison also rejects NaN; t equal to duration passes and gets the last entry.
    if (entries.empty() || !(t >= 0) || t > duration) return nullptr;
    // Finds the first entry starting after t, so a time on a boundary belongs to the later entry.
    auto it = std::upper_bound(entries.begin(), entries.end(), t,
                               [](double value, const Entry& e) { return value < e.outStart; });
    if (it == entries.begin()) return nullptr;
    return &*std::prev(it);
}

std::optional<double> Plan::fileTime(double t) const {
    const Entry* e = entryAt(t);
    if (!e || !e->fileStart) return std::nullopt;
    return *e->fileStart + (t - e->outStart) * e->rate;
}

}  // namespace vantrel::PreviewComposition
