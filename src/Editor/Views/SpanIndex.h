#pragma once
// Finds, among many spans of time drawn on a timeline, the ones that reach into
// a stretch of x positions, without looking at every span. Each span is drawn
// from x = k * start to x = max(k * end, k * start + minWidth), where k is the
// timeline's points per second and minWidth the narrowest the element is ever
// drawn. The spans need not be sorted nor disjoint (captions and zoom markers
// read from a file may be neither); the index sorts them by start once, so a
// query costs a binary search plus the spans it returns.
#include <cstddef>
#include <vector>

namespace vantrel {

class SpanIndex {
public:
    SpanIndex() = default;
    // One span per list position; `ends` as long as `starts`. A span whose
    // start or end is not finite is never found.
    SpanIndex(std::vector<double> starts, std::vector<double> ends, double minWidth);

    int size() const { return int(starts_.size()); }
    double start(int i) const { return starts_[size_t(i)]; }
    double end(int i) const { return ends_[size_t(i)]; }

    // List positions, ascending, of the spans whose drawn extent meets [x0, x1]
    // at scale k (points per second). `margin` widens every extent on both
    // sides (rings or shadows drawn outside the element).
    std::vector<int> meeting(double x0, double x1, double k, double margin = 0) const;

private:
    std::vector<double> starts_, ends_;
    double minWidth_ = 0;
    std::vector<int> order_;            // list positions sorted by start
    std::vector<double> sortedStarts_;  // starts in that order
    std::vector<double> prefixMaxEnd_;  // the latest end among order_[0..i]
};

}  // namespace vantrel
