/*
 * Turns pointer samples and editor settings into the smoothed path and, if wanted, the follow
 * window's path. The aspect choice decides whether a follow path is possible, and the anchor
 * choice places the pointer in its window. No state is kept here between calls.
 */
#include "Timeline/PointerPaths.h"

#include "Timeline/FollowPath.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {
constexpr size_t kFewestSmoothedSamples = 3;

// 1.3 becomes 1 and -0.2 becomes 0; NaN and infinities become the middle, 0.5, since a clamp alone
// would not catch NaN.
double unit(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.5; }
}  // namespace

std::optional<double> outputAspect(AspectRatio aspect) {
    switch (aspect) {
        case AspectRatio::auto_: return std::nullopt;
        case AspectRatio::wide: return 16.0 / 9.0;
        case AspectRatio::vertical: return 9.0 / 16.0;
        case AspectRatio::square: return 1.0;
        case AspectRatio::classic: return 4.0 / 3.0;
    }
    // A value matching no case acts like the automatic choice, so it gets no follow path.
    return std::nullopt;
}

std::pair<double, double> followAnchor(const EditorSettings& s) {
    switch (s.cursorAnchor) {
        case CursorAnchorPreset::center: return {0.5, 0.5};
        case CursorAnchorPreset::bottomCenter: return {0.5, 0.85};
        case CursorAnchorPreset::left: return {0.25, 0.5};
        case CursorAnchorPreset::right: return {0.75, 0.5};
        case CursorAnchorPreset::custom: return {unit(s.cursorAnchorX), unit(s.cursorAnchorY)};
    }
    return {0.5, 0.5};
}

PointerPaths PointerPaths::compute(const std::vector<CursorSample>& samples, const EditorSettings& settings,
                                   double videoAspect) {
    PointerPaths paths;
    // The count includes non-finite samples, which are dropped later, so the path can be present
    // yet empty.
    if (samples.size() >= kFewestSmoothedSamples)
        paths.smoothed = computeSmoothedPath(samples, settings.cursorSmoothing);
    const auto target = outputAspect(settings.aspectRatio);
    // An automatic aspect leaves `target` empty, so this test also guards the dereference below.
    if (settings.cursorFollow && target) {
        const auto [ax, ay] = followAnchor(settings);
        // The window follows the recorded pointer, not the smoothed one.
        paths.follow = computeFollowPath(samples, videoAspect, *target, ax, ay);
    }
    return paths;
}

}  // namespace vantrel
