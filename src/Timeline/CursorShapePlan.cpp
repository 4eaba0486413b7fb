/*
 * Reduces the samples to a list of shape changes in the constructor, which later queries only
 * search. Each change stores its starting mix, computed with the same blend that layers uses, so a
 * query needs just the latest change. Samples must come in time order for that search to work.
 */
#include "Timeline/CursorShapePlan.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

constexpr double kCrossFade = 0.085;
// Shapes weighing less than this are not drawn.
constexpr double kInvisible = 0.0001;
const std::string kArrow = "arrow";

const std::string& typeOf(const CursorSample& s) { return s.cursorType ? *s.cursorType : kArrow; }

}  // namespace

CursorShapePlan::CursorShapePlan(const std::vector<CursorSample>& positions) : first_(kArrow) {
    bool started = false;
    std::string current;
    for (const CursorSample& s : positions) {
        if (!std::isfinite(s.time)) continue;
        const std::string& type = typeOf(s);
        if (!started) {
            started = true;
            first_ = type;
            current = type;
            continue;
        }
        if (type == current) continue;
        Weights from;
        if (!transitions_.empty()) {
            const Transition& last = transitions_.back();
            // A change 0.034 s after an arrow began fading to another shape starts from 0.6 arrow
            // and 0.4 of that shape; after 0.085 s the old weights are 0.
            from = blend(last.from, last.to, (s.time - last.time) / kCrossFade);
        } else {
            from = {{current, 1.0}};
        }
        transitions_.push_back({s.time, std::move(from), type});
        current = type;
    }
}

CursorShapePlan::Weights CursorShapePlan::blend(const Weights& from, const std::string& to, double progress) {
    const double k = std::isnan(progress) ? 1 : std::clamp(progress, 0.0, 1.0);
    Weights out;
    for (const auto& [name, weight] : from) out.emplace_hint(out.end(), name, weight * (1 - k));
    // Adds rather than assigns, since the target may still be fading out in the mix; the weights
    // keep their sum of 1.
    out[to] += k;
    return out;
}

std::vector<CursorShapeLayer> CursorShapePlan::layers(double at, bool animate) const {
    // A change exactly at this time counts as begun, with progress 0.
    auto after = std::upper_bound(transitions_.begin(), transitions_.end(), at,
                                  [](double t, const Transition& tr) { return t < tr.time; });
    if (after == transitions_.begin()) return {{first_, 1}};
    const Transition& tr = *std::prev(after);
    if (!animate) return {{tr.to, 1}};
    std::vector<CursorShapeLayer> out;
    for (const auto& [name, weight] : blend(tr.from, tr.to, (at - tr.time) / kCrossFade))
        if (weight > kInvisible) out.push_back({name, weight});
    return out;
}

}  // namespace vantrel
