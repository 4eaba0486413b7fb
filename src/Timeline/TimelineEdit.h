#pragma once
// The edit of a recording without touching its files: a trim, removed ranges
// (cuts) and cut points that split the timeline into clips. These functions turn
// them into the spans of source time that survive and map times through them.
// Times are seconds of source time unless called output time.
#include "Model/TimedRecords.h"

#include <optional>
#include <string>
#include <vector>

namespace vantrel::TimelineEdit {

// One clip of the timeline between two cut points.
struct Segment {
    double start{};
    double end{};
    bool removed{};

    // "<start>-<end>", each number in its shortest exact form with a fraction
    // or exponent ("0.0-2.5").
    std::string id() const;
    bool operator==(const Segment&) const = default;
};

// The spans of source time that are kept: sorted, disjoint and forward, never
// empty. `trimEnd` is an absolute source time; 0 (or anything not inside the
// recording) means no end trim.
std::vector<TimeRange> keepRanges(double duration, double trimStart, double trimEnd,
                                  const std::vector<TimeRange>& removed);

// True when the removed ranges leave nothing of the trimmed span (every clip
// cut), where `keepRanges` gives the whole span back. A span shorter than
// 0.05 s always keeps its one range.
bool keepsNothing(double duration, double trimStart, double trimEnd, const std::vector<TimeRange>& removed);

// The clips between the cut points inside the trimmed span, each marked removed
// when its middle lies in a removed range.
std::vector<Segment> segments(double duration, double trimStart, double trimEnd, const std::vector<double>& cutPoints,
                              const std::vector<TimeRange>& removed);

// Removes the range that matches `segment` (within 0.01 s at both ends) and,
// when `remove` is true, adds the segment's span, sorted by start.
std::vector<TimeRange> toggleRemove(const std::vector<TimeRange>& removed, const Segment& segment, bool remove);

// Summed length of the ranges; a reversed range counts as 0.
double duration(const std::vector<TimeRange>& ranges);

// Source time to output time through keep ranges alone (no speed); nothing for
// a time in a gap or past the last range. Ends match within 0.0005 s.
std::optional<double> sourceToOutput(double t, const std::vector<TimeRange>& keep);

// Output time to source time through keep ranges alone; 0 without ranges, the
// last range's end past the last one.
double outputToSource(double t, const std::vector<TimeRange>& keep);

// The first removed range, in list order and exactly as stored, that holds `t`.
std::optional<TimeRange> removedRange(double t, const std::vector<TimeRange>& removed);

}  // namespace vantrel::TimelineEdit
