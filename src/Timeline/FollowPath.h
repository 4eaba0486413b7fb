#pragma once
// When the output's aspect differs from the recording's, a window of the
// output's aspect is moved over the source so that the pointer stays in view.
// The window moves only when the pointer leaves a band around the anchor point.
#include "Model/CursorSample.h"
#include "Timeline/SmoothedPath.h"

#include <vector>

namespace vantrel {

// The path of the window's centre, every 16 ms, in source fractions. Empty when
// there are no samples or the two aspects (width / height) are within about 5 %
// of each other, so no window is needed. `anchorX`, `anchorY` are where the
// pointer should sit inside the window, 0..1 from its top-left.
SmoothedPath computeFollowPath(const std::vector<CursorSample>& samples, double videoAspect, double targetAspect,
                               double anchorX, double anchorY);

}  // namespace vantrel
