/*
 * Checks how trims and cuts are turned into the parts of a recording that remain. Trims and
 * removed ranges are the input for most of it: they become the ranges that play, decide which
 * clips count as removed, and the removed list is itself edited when a clip is toggled. The kept
 * ranges then serve as the map between source and output time. Small tables cover spans near the
 * minimum lengths, reversed or overlapping ranges and bounds that are not numbers.
 */
#include "Timeline/TimelineEdit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vantrel;
using TimelineEdit::Segment;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::string show(const std::vector<TimeRange>& rs) {
    std::string s;
    for (auto& r : rs) s += "[" + std::to_string(r.start) + "," + std::to_string(r.end) + "]";
    return s;
}

void expectRanges(const std::vector<TimeRange>& got, const std::vector<TimeRange>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what << ": got " << show(got);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].start, want[i].start, 1e-12) << what << " #" << i;
        EXPECT_NEAR(got[i].end, want[i].end, 1e-12) << what << " #" << i;
    }
}

}  // namespace

TEST(TimelineEdit, KeepRanges) {
    struct Case {
        const char* what;
        double duration, trimStart, trimEnd;
        std::vector<TimeRange> removed;
        std::vector<TimeRange> keep;
    };
    // In these rows the result is never empty: trims too close together are widened to 0.05 s
    // (4..4.03 becomes 4..4.05), and cuts that cover the whole span are passed over. Leftovers as
    // short as 0.01 s disappear: with the trim start at 1 and a cut of 1.01..3, the kept range
    // starts at 3.
    const Case cases[] = {
        {"no edit", 10, 0, 0, {}, {{0, 10}}},
        {"negative trim end is no trim", 10, 0, -1, {}, {{0, 10}}},
        {"trim end past the recording is no trim", 10, 0, 12, {}, {{0, 10}}},
        {"trim end equal to duration", 10, 0, 10, {}, {{0, 10}}},
        {"trim both ends", 10, 2, 8, {}, {{2, 8}}},
        {"trim start past trim end gives a 0.05 s span", 10, 9, 5, {}, {{5, 5.05}}},
        {"span under 0.05 s ignores cuts", 10, 4, 4.03, {{4, 4.03}}, {{4, 4.05}}},
        {"gap of 0.01 s between cuts is joined", 10, 0, 0, {{2, 3}, {3.01, 4}}, {{0, 2}, {4, 10}}},
        {"gap of 0.03 s between cuts is kept", 10, 0, 0, {{2, 3}, {3.03, 4}}, {{0, 2}, {3, 3.03}, {4, 10}}},
        {"reversed cut", 10, 0, 0, {{3, 2}}, {{0, 2}, {3, 10}}},
        {"cut of 0.015 s is ignored", 10, 0, 0, {{5, 5.015}}, {{0, 10}}},
        {"no sliver after the trim start", 10, 1, 0, {{1.01, 3}}, {{3, 10}}},
        {"no sliver before the trim end", 10, 0, 0, {{7, 9.99}}, {{0, 7}}},
        {"unsorted and overlapping cuts", 10, 0, 0, {{6, 8}, {1, 2}, {1.5, 3}}, {{0, 1}, {3, 6}, {8, 10}}},
        {"cut reaching outside the trim", 10, 2, 8, {{1, 3}, {7.5, 12}}, {{3, 7.5}}},
        {"cuts covering everything keep the span", 10, 2, 8, {{0, 10}}, {{2, 8}}},
        {"short recording", 0.03, 0, 0, {}, {{0, 0.05}}},
        {"duration not a number", kNaN, 0, 0, {}, {{0, 0.05}}},
        {"infinite duration", kInf, 0, 0, {}, {{0, 0.05}}},
        {"trim start not a number", 10, kNaN, 0, {}, {{0, 10}}},
        {"cuts with bounds that are not numbers", 10, 0, 0, {{kNaN, 3}, {2, kInf}, {-kInf, 1}}, {{0, 10}}},
    };
    for (const Case& c : cases)
        expectRanges(TimelineEdit::keepRanges(c.duration, c.trimStart, c.trimEnd, c.removed), c.keep, c.what);
}

// Nothing is kept exactly where keepRanges falls back to the whole span.
TEST(TimelineEdit, KeepsNothingWhereTheCutsCoverTheTrimmedSpan) {
    // keepRanges returns the same single span for no cuts and for cuts that take everything, so
    // its result alone cannot tell the two apart.
    struct Case {
        const char* what;
        double trimStart, trimEnd;
        std::vector<TimeRange> removed;
        bool nothing;
    };
    // Slivers count as nothing: cuts of 0.01..4 and 4.015..9.99 leave 0.01, 0.015 and 0.01 s. The
    // last row is false although its cut covers 4..4.03, because keepRanges ignores cuts on a span
    // that short and so has no need to fall back.
    const Case cases[] = {
        {"no cuts", 0, 0, {}, false},
        {"every clip cut, clip by clip", 0, 0, {{0, 4}, {4, 8}, {8, 10}}, true},
        {"cuts reaching past the trims", 2, 8, {{1, 5}, {5, 9}}, true},
        {"cuts that leave only slivers", 0, 0, {{0.01, 4}, {4.015, 9.99}}, true},
        {"one clip left", 0, 0, {{0, 4}, {8, 10}}, false},
        {"a gap of 0.03 s between cuts", 0, 0, {{0, 3}, {3.03, 10}}, false},
        {"cuts of the untrimmed part only", 2, 8, {{0, 2}, {8, 10}}, false},
        {"a span under 0.05 s keeps its range", 4, 4.03, {{0, 10}}, false},
    };
    const double duration = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TimelineEdit::keepsNothing(duration, c.trimStart, c.trimEnd, c.removed), c.nothing);
        if (!c.nothing) continue;
        // A trim end of 0 stands for the end of the recording.
        const double end = c.trimEnd > 0 ? c.trimEnd : duration;
        expectRanges(TimelineEdit::keepRanges(duration, c.trimStart, c.trimEnd, c.removed), {{c.trimStart, end}},
                     c.what);
    }
}

TEST(TimelineEdit, Segments) {
    struct Case {
        const char* what;
        double trimStart, trimEnd;
        std::vector<double> cuts;
        std::vector<TimeRange> removed;
        std::vector<Segment> want;
    };
    // A cut within 0.05 s of either end of the span makes no clip, so 0.05 and 9.95 vanish while
    // 0.06 stays. The clips need not cover the span: with cuts at 3 and 3.01 the 0.01 s between
    // them is in neither neighbour. A clip is removed or kept as a whole by its midpoint: 0..4 has
    // its middle at 2, inside 0..2.1.
    const Case cases[] = {
        {"one cut", 0, 0, {5}, {}, {{0, 5, false}, {5, 10, false}}},
        {"cuts at the 0.05 s margins and a duplicate", 0, 0, {0.05, 9.95, 5, 5}, {}, {{0, 5, false}, {5, 10, false}}},
        {"cut just inside the margin", 0, 0, {0.06}, {}, {{0, 0.06, false}, {0.06, 10, false}}},
        {"unsorted cuts and a clip under 0.02 s", 0, 0, {3.01, 3}, {}, {{0, 3, false}, {3.01, 10, false}}},
        {"removed clip", 0, 0, {6, 2}, {{2, 6}}, {{0, 2, false}, {2, 6, true}, {6, 10, false}}},
        {"removed range written backwards", 0, 0, {6, 2}, {{6, 2}}, {{0, 2, false}, {2, 6, true}, {6, 10, false}}},
        {"middle decides", 0, 0, {4}, {{0, 2.1}}, {{0, 4, true}, {4, 10, false}}},
        {"cuts outside the trim", 2, 8, {1, 9, 5}, {}, {{2, 5, false}, {5, 8, false}}},
        {"trimmed span under 0.02 s has no clips", 5, 5.01, {}, {}, {}},
    };
    for (const Case& c : cases) {
        auto got = TimelineEdit::segments(10, c.trimStart, c.trimEnd, c.cuts, c.removed);
        EXPECT_EQ(got, c.want) << c.what;
    }
}

TEST(TimelineEdit, SegmentIdUsesShortestExactNumbers) {
    // Each number is written with the fewest digits that read back as the same double, and whole
    // numbers keep their .0. The removed flag leaves no trace in the id.
    EXPECT_EQ((Segment{0, 2.5, false}.id()), "0.0-2.5");
    EXPECT_EQ((Segment{1.0 / 3, 10, true}.id()), "0.3333333333333333-10.0");
    EXPECT_EQ((Segment{1e-6, 3, false}.id()), "1e-06-3.0");
}

TEST(TimelineEdit, ToggleRemove) {
    const std::vector<TimeRange> removed{{5, 6}, {1, 2}};
    // Removing a clip adds its span and sorts.
    EXPECT_EQ(TimelineEdit::toggleRemove(removed, {3, 4, false}, true),
              (std::vector<TimeRange>{{1, 2}, {3, 4}, {5, 6}}));
    // Restoring drops only the range that matches within 0.01 s at both ends.
    EXPECT_EQ(TimelineEdit::toggleRemove(removed, {1.005, 2.01, true}, false), (std::vector<TimeRange>{{5, 6}}));
    // 1.02 is 0.02 s off, so nothing matches and the list comes back as it was, still unsorted.
    EXPECT_EQ(TimelineEdit::toggleRemove(removed, {1.02, 2, true}, false), removed);
    // A range that merely overlaps the clip stays.
    EXPECT_EQ(TimelineEdit::toggleRemove({{1, 3}}, {1, 2, true}, false), (std::vector<TimeRange>{{1, 3}}));
    // Removing an already removed clip does not duplicate it.
    EXPECT_EQ(TimelineEdit::toggleRemove({{1, 2}}, {1, 2, true}, true), (std::vector<TimeRange>{{1, 2}}));
    // A stored range that is not a number is kept, last, and the rest still sorts.
    auto withNaN = TimelineEdit::toggleRemove({{kNaN, 1}, {5, 6}}, {2, 3, false}, true);
    // NaN compares false with everything, which breaks the ordering a sort relies on, so such a
    // range must be kept out of the comparisons. It is unequal even to itself, hence isnan below.
    ASSERT_EQ(withNaN.size(), 3u);
    EXPECT_EQ(withNaN[0], (TimeRange{2, 3}));
    EXPECT_EQ(withNaN[1], (TimeRange{5, 6}));
    EXPECT_TRUE(std::isnan(withNaN[2].start));
}

TEST(TimelineEdit, MappingThroughKeepRanges) {
    const std::vector<TimeRange> keep{{1, 3}, {5, 9}};
    // Source 5.5 is 0.5 s into the second range, after the 2 s of the first: 2.5. Just outside a
    // range the line is continued, so 0.9996 gives -0.0004 instead of 0.
    struct {
        double source;
        std::optional<double> output;
    } const forward[] = {
        {2, 1},           {5.5, 2.5},          {4, std::nullopt},
        {3.0004, 2.0004}, {0.9996, -0.0004},   {0.999, std::nullopt},
        {4.9996, 1.9996}, {9.5, std::nullopt}, {kNaN, std::nullopt},
    };
    for (auto& c : forward) {
        auto got = TimelineEdit::sourceToOutput(c.source, keep);
        ASSERT_EQ(got.has_value(), c.output.has_value()) << c.source;
        if (got) {
            EXPECT_NEAR(*got, *c.output, 1e-12) << c.source;
        }
    }
    EXPECT_FALSE(TimelineEdit::sourceToOutput(1, {}));

    // Output 2 is the joint of both ranges and gives 3, the end of the first, not 5.
    const std::pair<double, double> back[] = {{-1, 1}, {0, 1}, {1, 2}, {2, 3}, {2.5, 5.5}, {6, 9}, {100, 9}};
    for (auto [output, source] : back) EXPECT_NEAR(TimelineEdit::outputToSource(output, keep), source, 1e-12) << output;
    EXPECT_EQ(TimelineEdit::outputToSource(3, {}), 0);

    EXPECT_EQ(TimelineEdit::duration(keep), 6);
    // A range whose end precedes its start counts as 0; adding its -1 would give 1.
    EXPECT_EQ(TimelineEdit::duration({{1, 3}, {5, 4}}), 2);
}

TEST(TimelineEdit, RemovedRangeContaining) {
    // The search reads 3..2 as 2..3: both 2.7 and 2 fall in it, while 3.5 is only in the second
    // range.
    const std::vector<TimeRange> removed{{3, 2}, {2.5, 4}};
    EXPECT_EQ(TimelineEdit::removedRange(2.7, removed), (TimeRange{3, 2}));  // as stored, first in list order
    EXPECT_EQ(TimelineEdit::removedRange(3.5, removed), (TimeRange{2.5, 4}));
    EXPECT_EQ(TimelineEdit::removedRange(2, removed), (TimeRange{3, 2}));
    EXPECT_FALSE(TimelineEdit::removedRange(4, removed));  // end excluded
    EXPECT_FALSE(TimelineEdit::removedRange(1, removed));
    // Each range has one bound that would admit 2.7, yet a NaN at the other end rules it out.
    EXPECT_FALSE(TimelineEdit::removedRange(2.7, {{kNaN, 3}, {2, kNaN}}));
}
