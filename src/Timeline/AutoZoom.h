#pragma once
// Automatic zoom: the take's clicks, key presses and scrolls are grouped into
// bursts of activity and each burst gets one zoom marker, starting shortly
// before it, ending two seconds after it and aimed at where it happened.
#include "Model/CursorSample.h"
#include "Model/TimedRecords.h"

#include <vector>

namespace vantrel {

// New markers in time order, each with an identifier "auto-" and a fresh
// random UUID. `clickPositions[i]` belongs to click i and may be missing; key
// presses borrow the place of the latest click (or of the pointer); scrolls only
// keep a running burst alive. Event times outside 0..duration are skipped.
std::vector<ZoomMarker> generateAutoZoomMarkers(const std::vector<double>& clickTimestamps,
                                                const std::vector<ClickPoint>& clickPositions,
                                                const std::vector<double>& keyTimestamps,
                                                const std::vector<double>& scrollTimestamps,
                                                const std::vector<CursorSample>& cursor, double duration,
                                                double amount);

}  // namespace vantrel
