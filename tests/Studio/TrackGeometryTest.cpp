// The rules of the Studio band, tabs and scroll zoom as plain values: where
// blocks lie and what they show, which press reaches which element, and
// the words made of numbers.
#include "Editor/Studio/LayerTexts.h"
#include "Editor/Views/ScrollZoom.h"
#include "Editor/Studio/StudioTab.h"
#include "Editor/Studio/TrackGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantrel {
namespace {

using Segment = TimelineEdit::Segment;
using Drag = EditorStore::MarkerDrag;
namespace TG = TrackGeometry;

// Checks with plain numbers how the timeline band turns seconds into points, what a press lands
// on, how scrolling changes the zoom, which tab holds a tool, and how numbers become text. Many
// geometry cases use 100 points per second, so 2.5 s lies at 250 and the expected rectangles can
// be worked out by hand. Single rectangles are checked first; then settings and clips go through
// layout, whose result hitTest searches, and the priority between overlapping elements is checked
// there. The cases share no state and can run in any order.
TEST(TrackGeometry, ScaleCoversTheWholeRecordingAndNeverDividesByLessThanATenth) {
    EXPECT_DOUBLE_EQ(TG::pps(1000, 10), 100);
    EXPECT_DOUBLE_EQ(TG::pps(1000, 0.05), 10000);  // under 0.1 s counts as 0.1 s
    EXPECT_DOUBLE_EQ(TG::pps(1000, 0), 10000);
    EXPECT_DOUBLE_EQ(TG::pps(1000, std::nan("")), 10000);
    EXPECT_DOUBLE_EQ(TG::effectiveTrimEnd(0, 10), 10);   // untrimmed
    EXPECT_DOUBLE_EQ(TG::effectiveTrimEnd(12, 10), 10);  // past the end
    EXPECT_DOUBLE_EQ(TG::effectiveTrimEnd(8, 10), 8);
}

TEST(TrackGeometry, ZoomBlocksKeepAMinimumWidthAndShowWhatFits) {
    // Width is duration times 10 but at least 12, so 0.5 s gives 12 and not 5. The label needs
    // more than 30 points and the amount more than 70; widths of exactly 30 and 70 still go
    // without.
    struct Row {
        double duration;  // at 10 points per second
        double width;
        bool label, amount;
    } rows[] = {{0.5, 12, false, false},
                {3.0, 30, false, false},
                {3.1, 31, true, false},
                {7.0, 70, true, false},
                {7.1, 71, true, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.duration);
        const auto b = TG::zoomBlock(ZoomMarker{"z", 2, r.duration, 1.5, 0.5, 0.5}, 10);
        EXPECT_NEAR(b.rect.width(), r.width, 1e-9);
        EXPECT_EQ(b.rect.topLeft(), QPointF(20, 6));
        EXPECT_EQ(b.rect.height(), 36);
        EXPECT_EQ(b.showsLabel, r.label);
        EXPECT_EQ(b.showsAmount, r.amount);
    }
}

TEST(TrackGeometry, EdgeZonesDecideWhatADragDoes) {
    EXPECT_EQ(TG::edgeZone(12), 6);
    EXPECT_EQ(TG::edgeZone(40), 6);
    EXPECT_EQ(TG::edgeZone(100), 15);
    // Below the edge zone a drag resizes the start, beyond width minus zone the end, and both
    // limits themselves still move. At 100 points the limits are 15 and 85; at 12 both are 6,
    // which leaves a single position for moving.
    struct Row {
        double x, w;
        Drag kind;
    } rows[] = {
        {5.9, 12, Drag::resizeStart},   {6, 12, Drag::move},   {6.1, 12, Drag::resizeEnd},  // only the middle moves
        {5.9, 40, Drag::resizeStart},   {6, 40, Drag::move},   {34, 40, Drag::move},       {34.1, 40, Drag::resizeEnd},
        {14.9, 100, Drag::resizeStart}, {15, 100, Drag::move}, {85, 100, Drag::move},      {85.1, 100, Drag::resizeEnd},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << " in " << r.w);
        EXPECT_EQ(TG::dragKindAt(r.x, r.w), r.kind);
    }
}

TEST(TrackGeometry, ClipBlocksStandApartAndNumberOnlyTheKeptClips) {
    // Kept clips count from 1 and removed ones are skipped, so the third segment is Clip 2. A
    // removed clip shows its length, 4.9 − 2.5 = 2.4 s, and not the number passed with it.
    const std::vector<Segment> clips{{0, 2.5, false}, {2.5, 4.9, true}, {4.9, 8, false}};
    EXPECT_EQ(TG::keptNumber(clips, clips[0]), 1);
    EXPECT_EQ(TG::keptNumber(clips, clips[2]), 2);
    EXPECT_EQ(TG::clipText(clips[0], TG::keptNumber(clips, clips[0])), QStringLiteral("Clip 1"));
    EXPECT_EQ(TG::clipText(clips[1], TG::keptNumber(clips, clips[1])), QStringLiteral("Removed · 2.4s"));
    EXPECT_EQ(TG::clipText(clips[2], TG::keptNumber(clips, clips[2])), QStringLiteral("Clip 2"));
    EXPECT_EQ(TG::clipTooltip(clips[2], 2), QStringLiteral("Clip 2 · click to select, Delete to remove"));
    EXPECT_EQ(TG::clipTooltip(clips[1], 1), QStringLiteral("Removed clip · select it to restore"));
    // A first clip removed: the next one is Clip 1.
    const std::vector<Segment> firstGone{{0, 1, true}, {1, 3, false}};
    EXPECT_EQ(TG::keptNumber(firstGone, firstGone[1]), 1);

    // The block gives up 1.5 points at each end, so 250 becomes 247 and starts at 1.5.
    const auto b = TG::clipBlock(clips[0], 100);  // 250 points of clip
    EXPECT_EQ(b.rect, QRectF(1.5, 60, 247, 36));
    EXPECT_TRUE(b.showsText);
    // The text needs 35 points after the gaps are taken off: 37 − 3 = 34 is too few, 38 − 3 = 35
    // just enough.
    EXPECT_FALSE(TG::clipBlock(Segment{0, 0.37, false}, 100).showsText);  // 34 points
    EXPECT_TRUE(TG::clipBlock(Segment{0, 0.38, false}, 100).showsText);   // 35
    // This clip is 1 point long, less than the 3 its gaps take; the minimum of 4 keeps the width
    // from going negative.
    EXPECT_EQ(TG::clipBlock(Segment{1, 1.01, false}, 100).rect.width(), 4);
}

TEST(TrackGeometry, ClipIdsAreTheShortestExactTexts) {
    // Whole seconds keep one decimal. The removed flag does not show in the id, so removing or
    // restoring a clip leaves its id as it was.
    EXPECT_EQ(Segment({0, 2.5, false}).id(), "0.0-2.5");
    EXPECT_EQ(Segment({12, 20.25, false}).id(), "12.0-20.25");
    EXPECT_EQ(Segment({1.5, 3, true}).id(), "1.5-3.0");
}

TEST(TrackGeometry, WaveformBars) {
    // 600 values over 3000 points give a step of 5, of which 0.6 stays empty. Over 300 points the
    // step would be 0.5; it is held at 1, and the bar at 0.6 rather than the 0.4 the same
    // subtraction gives.
    const auto wide = TG::waveformBars(600, 3000);
    EXPECT_EQ(wide.step, 5);
    EXPECT_NEAR(wide.barWidth, 4.4, 1e-12);
    // More values than points: one point apart, 0.6 wide.
    const auto dense = TG::waveformBars(600, 300);
    EXPECT_EQ(dense.step, 1);
    EXPECT_EQ(dense.barWidth, 0.6);
    // Silence still shows a line; the loudest bucket leaves 8 points above and below.
    EXPECT_EQ(TG::waveformBar(3, 0.f, wide), QRectF(15, 23.5, 4.4, 1));
    // Bars grow both ways from the middle of the 48-point lane, so full loudness spans 8 to 40.
    EXPECT_EQ(TG::waveformBar(0, 1.f, wide).height(), 32);
    EXPECT_EQ(TG::waveformBar(0, 1.f, wide).top(), 8);
    EXPECT_EQ(TG::waveformBar(0, std::nanf(""), wide).height(), 1);
}

TEST(TrackGeometry, HandlesShadesBadgesAndMarks) {
    // Untrimmed: the start handle's centre at 0 (half outside), the end's at the right edge.
    EXPECT_EQ(TG::trimHandleArea(0, 100), QRectF(-6, 0, 12, 48));
    EXPECT_EQ(TG::trimHandleArea(10, 100).center().x(), 1000);
    EXPECT_EQ(TG::trimHandleBar(2, 100), QRectF(197, 4, 6, 40));
    EXPECT_EQ(TG::trimShade(0, 0, 100).width(), 0);
    EXPECT_EQ(TG::trimShade(3, 2, 100).width(), 0);
    // The badge stays 3 points inside its range: 100 to 500 becomes 103 to 497. The 10-point range
    // below falls back on the minimum width of 34.
    EXPECT_EQ(TG::speedBadgeRect(SpeedRange{"s", 1, 5, 2}, 100), QRectF(103, 80, 394, 15));
    EXPECT_EQ(TG::speedBadgeRect(SpeedRange{"s", 1, 1.1, 2}, 100).size(), QSizeF(34, 15));
    EXPECT_EQ(TG::splitMarkRect(2, 100), QRectF(193, 56, 14, 44));
    EXPECT_EQ(TG::playedTint(-1, 100).width(), 0);
}

TEST(TrackGeometry, APressReachesTheTopmostElementThatTakesIt) {
    EditorSettings s;
    s.trimStart = 1;
    s.trimEnd = 9;
    // At 100 points per second the markers cover 300 to 500 and 400 to 600, so both lie under x =
    // 450.
    s.zoomMarkers = {ZoomMarker{"a", 3, 2, 1.5, 0.5, 0.5}, ZoomMarker{"b", 4, 2, 1.5, 0.5, 0.5}};
    s.speedRanges = {SpeedRange{"r", 6, 8, 2}};
    const std::vector<Segment> clips{{0, 5, false}, {5, 10, false}};
    // The clips meet at 500, but their blocks stop 1.5 points short of it on either side, so a
    // press there falls through to the lane.
    const auto l = TG::layout(1000, 10, s, clips);
    using K = TG::Hit::Kind;
    // The index tells which marker, clip or speed range was hit and is −1 for parts without a
    // list. An empty hit means the press reached nothing.
    struct Row {
        QPointF p;
        TG::Hit hit;
    } rows[] = {
        {{50, 20}, {K::shade, -1}},   // trimmed start: no scrubbing
        {{950, 20}, {K::shade, -1}},  // trimmed end
        {{200, 20}, {K::scrub, -1}},  // the strip
        {{200, 3}, {K::scrub, -1}},   // above the zoom blocks
        {{350, 20}, {K::zoom, 0}},    //
        {{450, 20}, {K::zoom, 1}},    // the later marker lies on top where they overlap
        {{104, 20}, {K::startTrim, -1}},
        {{896, 20}, {K::endTrim, -1}},
        {{200, 52}, {}},  // the gap between the lanes
        {{200, 70}, {K::clip, 0}},
        {{500, 70}, {K::clipLane, -1}},  // between two blocks
        {{700, 85}, {K::speedBadge, 0}},
        {{700, 65}, {K::clip, 1}},  // above the badge
        {{1200, 20}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.p.x() << "," << r.p.y());
        EXPECT_EQ(TG::hitTest(l, r.p), r.hit);
    }
}

TEST(TrackGeometry, ZoomBlocksLieAboveTheHandlesAndSpeedBadgesStopAtTheTrimEnd) {
    EditorSettings s;
    s.trimStart = 1;
    s.trimEnd = 8;
    // A zoom across the trim end; speed ranges past it, across it and wholly trimmed away.
    s.zoomMarkers = {ZoomMarker{"a", 7.8, 0.4, 1.5, 0.5, 0.5}};
    s.speedRanges = {SpeedRange{"across", 6, 9.5, 2}, SpeedRange{"gone", 8.5, 9.5, 2}, SpeedRange{"sliver", 7.9, 9, 2},
                     SpeedRange{"before", 0, 3, 2}};
    const std::vector<Segment> clips{{0, 10, false}};
    const auto l = TG::layout(1000, 10, s, clips);
    using K = TG::Hit::Kind;
    // The block covers x 780 to 820 and y 6 to 42, the end handle x 794 to 806 over the full lane
    // height. The block wins where they overlap, which leaves the handle the strips above and
    // below it.
    EXPECT_EQ(TG::hitTest(l, {797, 20}).kind, K::zoom) << "within the handle's reach, on the block";
    EXPECT_EQ(TG::hitTest(l, {803, 40}).kind, K::zoom);
    EXPECT_EQ(TG::hitTest(l, {797, 3}).kind, K::endTrim) << "above the block";
    EXPECT_EQ(TG::hitTest(l, {803, 45}).kind, K::endTrim) << "below it";
    EXPECT_EQ(TG::hitTest(l, {104, 20}).kind, K::startTrim);

    // A range with no visible part still keeps its entry, so a badge's index is also the index of
    // its speed range.
    ASSERT_EQ(l.badges.size(), 4u);
    EXPECT_EQ(l.badges[0], QRectF(603, 80, 194, 15)) << "stops 3 points before the trim end";
    EXPECT_TRUE(l.badges[1].isEmpty()) << "a range trimmed away whole shows none";
    // Cut to 7.9 to 8 s, this range has 10 points. The minimum of 34 is reached by moving the left
    // edge back to 763, not by passing the trim end.
    EXPECT_EQ(l.badges[2].right(), 797) << "a sliver's badge keeps its size and ends at the trim end";
    EXPECT_EQ(l.badges[2].width(), 34);
    EXPECT_EQ(l.badges[3].left(), 103) << "and starts at the trim start";
    EXPECT_EQ(TG::hitTest(l, {900, 85}).kind, K::clip) << "no badge past the trim end";
}

TEST(TrackGeometry, VisibleRangeFindsWhatMeetsTheExposedSpan) {
    const std::vector<double> lefts{0, 100, 200, 300, 400};
    EXPECT_EQ(TG::visibleRange(lefts, 50, 210, 320), (std::pair<size_t, size_t>{2, 4}));
    // The result is half open. Blocks 150 wide let the one at 100 reach 250 and so meet the span
    // from 210, which it missed at a width of 50; comparing left edges alone would lose it.
    EXPECT_EQ(TG::visibleRange(lefts, 150, 210, 320), (std::pair<size_t, size_t>{1, 4}));
    EXPECT_EQ(TG::visibleRange(lefts, 50, 500, 600), (std::pair<size_t, size_t>{5, 5}));
}

TEST(ScrollZoom, UpZoomsInANotchIsOnePressAndPreciseDeltasScaleWithinOneToTwenty) {
    const double press = 1.5;  // what + and − multiply and divide by
    // The result is the old zoom times 1.5 to the power of the notches, held between 1 and 20. So
    // 4.5 with −120 pixels goes out two notches, 4.5 / 2.25 = 2, while 15 with two notches in
    // would be 33.75 and stops at 20.
    struct Row {
        double from;
        QPoint pixel, angle;
        double to;
    } rows[] = {
        {2, {}, {0, 120}, 2 * press},                  // one notch up (away from the user): in
        {3, {}, {0, -120}, 3 / press},                 // one down: out
        {2, {}, {0, 240}, 2 * press * press},          // two notches at once
        {4.5, {}, {0, -240}, 4.5 / press / press},     //
        {2, {0, 30}, {0, 120}, 2 * std::sqrt(press)},  // a precise delta wins: half a notch
        {4.5, {0, -120}, {}, 2},         // 60 points to the notch
        {2, {0, 3}, {}, 2 * std::pow(press, 0.05)},
        {20, {}, {0, 120}, 20},
        {15, {}, {0, 240}, 20},
        {1, {}, {0, -120}, 1},
        {1.2, {}, {0, -120}, 1},
        {2, {}, {120, 0}, 2},  // sideways: no zoom
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.from << " " << r.angle.y() << " " << r.pixel.y());
        EXPECT_NEAR(ScrollZoom::next(r.from, ScrollZoom::notches(r.pixel, r.angle)), r.to, 1e-12);
    }
}

TEST(StudioTabs, EveryToolHasOnePanelInItsTab) {
    const std::pair<EditorTool, StudioTab> table[] = {
        {EditorTool::ai, StudioTab::ai},
        {EditorTool::transcript, StudioTab::ai},
        {EditorTool::zoom, StudioTab::motion},
        {EditorTool::cursor, StudioTab::motion},
        {EditorTool::background, StudioTab::style},
        {EditorTool::frame, StudioTab::style},
        {EditorTool::webcam, StudioTab::style},
        {EditorTool::captions, StudioTab::finish},
        {EditorTool::overlays, StudioTab::ai},
        {EditorTool::music, StudioTab::finish},
        {EditorTool::export_, StudioTab::finish},
    };
    int panels = 0;
    for (auto [tool, tab] : table) {
        SCOPED_TRACE(std::string(rawValue(tool)));
        EXPECT_EQ(StudioTabs::tabOf(tool), tab);
        const auto tools = StudioTabs::tools(tab);
        EXPECT_EQ(std::count(tools.begin(), tools.end(), tool), 1);
    }
    // The 11 tools were each found once in their own tab, so a total of 11 leaves no room for one
    // listed again under another tab.
    for (StudioTab tab : allCases<StudioTab>()) panels += int(StudioTabs::tools(tab).size());
    EXPECT_EQ(panels, 11);
    EXPECT_EQ(StudioTabs::firstTool(StudioTab::ai), EditorTool::ai);
    EXPECT_EQ(StudioTabs::firstTool(StudioTab::style), EditorTool::background);
    EXPECT_EQ(StudioTabs::firstTool(StudioTab::motion), EditorTool::zoom);
    EXPECT_EQ(StudioTabs::firstTool(StudioTab::finish), EditorTool::captions);
    EXPECT_EQ(parse<StudioTab>("motion"), StudioTab::motion);
    EXPECT_EQ(parse<StudioTab>("Motion"), std::nullopt);
}

TEST(LayerTexts, VolumeLengthAndSummary) {
    EXPECT_EQ(LayerTexts::volumeText(0.125), QStringLiteral("13%"));
    EXPECT_EQ(LayerTexts::volumeText(0.5), QStringLiteral("50%"));
    EXPECT_EQ(LayerTexts::volumeText(0.8), QStringLiteral("80%"));
    EXPECT_EQ(LayerTexts::outputLength(OutputClock{}), 0);
    // The kept pieces add up to 8 s, which play in 4 at double speed.
    const auto clock = OutputClock::make({{0, 4}, {6, 10}}, 2, {});
    EXPECT_DOUBLE_EQ(LayerTexts::outputLength(clock), 4);
    VantrelMeta meta;
    meta.width = 1920;
    meta.height = 1080;
    meta.duration = 125;
    // Clicks are counted by entries, so 14 equal times still read as 14 clicks.
    meta.clickTimestamps.assign(14, 1.0);
    EXPECT_EQ(LayerTexts::recordingInfo(meta), QStringLiteral("1920×1080 · 2:05 · 14 clicks"));
}

}  // namespace
}  // namespace vantrel
