#pragma once
// Zoom markers the user asked for: one placed by hand in the editor, and the
// zoom marks set during a take (the hot key, the toolbar's button), which a
// fresh edit turns into markers of the same kind.
#include "Model/CursorSample.h"
#include "Model/TimedRecords.h"

#include <string>
#include <vector>

namespace vantrel {

// A marker as the editor places one by hand: 30 % zoom for five seconds from
// `time`, aimed at (`x`, `y`). It starts no later than 0.3 s before the end of
// a recording of `duration` seconds and is cut at that end (never below 0.3 s).
ZoomMarker placedZoomMarker(std::string id, double time, double x, double y, double duration);

// One marker per zoom mark of a take, in the order of the marks, placed as by
// hand at the mark's time and aimed where the pointer was then (the centre
// without samples). Each has the identifier "mark-" and the mark's number
// (from 1), the same whenever a fresh edit is made of the take. Marks whose
// time is not within 0..duration are skipped.
std::vector<ZoomMarker> markedZoomMarkers(const std::vector<double>& zoomTimestamps,
                                          const std::vector<CursorSample>& cursor, double duration);

// Whether a marker came from a zoom mark of the take.
bool isMarkedZoom(const ZoomMarker& marker);

// Cuts every marker of `automatic` back around the spans of the `markers`
// made from a zoom mark, so that both share the timeline: the user's mark
// decides the camera during its own span, the automatic zoom around it. A
// zoom ends where a mark's span begins, begins where it ends, or falls in two
// around it; a piece shorter than one second goes. Markers that meet no mark,
// and every other kind of marker, are left as they are. The first piece of a
// zoom keeps its identifier, later ones add "-2", "-3"… to it. The result
// keeps the order of `automatic`.
void giveWayToMarkedZooms(std::vector<ZoomMarker>& automatic, const std::vector<ZoomMarker>& markers);

}  // namespace vantrel
