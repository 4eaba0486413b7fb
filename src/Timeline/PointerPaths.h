#pragma once
// The two pointer paths an edit draws with: the smoothed pointer (for the
// drawn cursor and the zoom focus) and, when the output has a fixed aspect
// and follows the pointer, the path of the window that follows it. The editor
// computes them off the main thread whenever the pointer settings change; an
// export without them computes its own.
#include "Model/CursorSample.h"
#include "Model/EditorSettings.h"
#include "Timeline/SmoothedPath.h"

#include <optional>
#include <utility>
#include <vector>

namespace vantrel {

struct PointerPaths {
    std::optional<SmoothedPath> smoothed;  // none for fewer than 3 samples
    std::optional<SmoothedPath> follow;    // none unless follow is wanted
    bool operator==(const PointerPaths&) const = default;

    // `videoAspect` is the cropped source's width over its height.
    static PointerPaths compute(const std::vector<CursorSample>& samples, const EditorSettings& settings,
                                double videoAspect);
};

// The output's aspect (width / height) for an aspect choice, which is also
// the follow window's; nothing for the automatic one (the recording's own),
// which follows no pointer.
std::optional<double> outputAspect(AspectRatio aspect);

// Where in the follow window the pointer is held, 0..1 from its top-left.
std::pair<double, double> followAnchor(const EditorSettings& settings);

}  // namespace vantrel
