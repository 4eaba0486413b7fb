#include "Editor/Views/SpanIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace vantrel {

SpanIndex::SpanIndex(std::vector<double> starts, std::vector<double> ends, double minWidth)
    : starts_(std::move(starts)), ends_(std::move(ends)), minWidth_(minWidth) {
    ends_.resize(starts_.size(), 0.0);
    order_.reserve(starts_.size());
    for (int i = 0; i < int(starts_.size()); ++i)
        if (std::isfinite(starts_[size_t(i)]) && std::isfinite(ends_[size_t(i)])) order_.push_back(i);
    std::stable_sort(order_.begin(), order_.end(),
                     [&](int a, int b) { return starts_[size_t(a)] < starts_[size_t(b)]; });
    sortedStarts_.reserve(order_.size());
    prefixMaxEnd_.reserve(order_.size());
    double latest = -std::numeric_limits<double>::infinity();
    for (int i : order_) {
        sortedStarts_.push_back(starts_[size_t(i)]);
        latest = std::max(latest, ends_[size_t(i)]);
        prefixMaxEnd_.push_back(latest);
    }
}

std::vector<int> SpanIndex::meeting(double x0, double x1, double k, double margin) const {
    std::vector<int> found;
    if (order_.empty() || !(k > 0) || !(x1 >= x0)) return found;
    const double lo = x0 - margin, hi = x1 + margin;
    // Spans starting right of the stretch cannot reach into it. The division
    // may round either way; one span too many only costs a clipped paint.
    auto last = std::upper_bound(sortedStarts_.begin(), sortedStarts_.end(), hi / k);
    for (auto i = last - sortedStarts_.begin() - 1; i >= 0; --i) {
        const size_t u = size_t(i);
        // No span at or before i (in start order) reaches lo: stop.
        if (std::max(k * prefixMaxEnd_[u], k * sortedStarts_[u] + minWidth_) < lo) break;
        const int item = order_[u];
        const double right = std::max(k * ends_[size_t(item)], k * starts_[size_t(item)] + minWidth_);
        if (right >= lo && k * starts_[size_t(item)] <= hi) found.push_back(item);
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace vantrel
