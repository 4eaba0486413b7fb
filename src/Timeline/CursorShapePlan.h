#pragma once
// Which cursor shapes to draw at a time. A change of shape cross-fades over
// 0.085 s; a change during a running cross-fade starts from the mix on screen.
// Built once per renderer and only read afterwards, from several threads.
#include "Model/CursorSample.h"

#include <map>
#include <string>
#include <vector>

namespace vantrel {

// One cursor shape to draw.
struct CursorShapeLayer {
    std::string type;
    double opacity{};
    bool operator==(const CursorShapeLayer&) const = default;
};

class CursorShapePlan {
public:
    // Cursor type name to weight.
    using Weights = std::map<std::string, double>;

    struct Transition {
        double time{};
        Weights from;  // the mix on screen when the change began
        std::string to;
        bool operator==(const Transition&) const = default;
    };

    // From the recorded pointer samples in time order; a sample without a shape
    // name counts as "arrow". Samples whose time is not a number are skipped.
    explicit CursorShapePlan(const std::vector<CursorSample>& positions);

    // The shapes to draw at source time `at`: the cross-fading mix when
    // `animate`, else only the shape changed to. A binary search.
    std::vector<CursorShapeLayer> layers(double at, bool animate) const;

    // Every weight of `from` scaled by 1 - k and k added to `to`, with k the
    // progress clamped to 0..1 (1 when it is not a number).
    static Weights blend(const Weights& from, const std::string& to, double progress);

    const std::string& first() const { return first_; }
    const std::vector<Transition>& transitions() const { return transitions_; }

private:
    std::string first_;
    std::vector<Transition> transitions_;
};

}  // namespace vantrel
