// Where the timeline puts things: the ruler's ticks, the elements' rectangles
// and floors, the zoom pills' zones, the speed badge's text, the span index
// and the hit test's stacking order.
#include "Editor/Views/LaneLayout.h"
#include "Editor/Views/Presets.h"
#include "Editor/Views/SpanIndex.h"
#include "Editor/Views/SpeedBadge.h"
#include "Editor/Views/TimelineGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace vantrel {
namespace {

namespace G = TimelineGeometry;
using Drag = EditorStore::MarkerDrag;

TEST(TimelineGeometry, RulerInterval) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        double duration, zoom, step;
    } rows[] = {
        {60, 1, 5},   {60, 4, 2}, {600, 1, 60},   {3 * 3600, 1, 600}, {0.4, 1, 1},  {10, 1, 1},
        {60, 0.5, 5},  // a zoom below 1 counts as 1
        {12, 1, 1},   {13, 1, 2}, {1e12, 1, 600}, {nan, 1, 1},        {60, nan, 5}, {-5, 1, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.duration << " s at zoom " << r.zoom);
        EXPECT_EQ(G::rulerStep(r.duration, r.zoom), r.step);
    }
}

// The ticks of a whole lane: its width is the visible width times the zoom.
std::vector<G::RulerTick> wholeRuler(double duration, double zoom, double visible, double labelWidth = 26) {
    const double width = visible * std::max(zoom, 1.0);
    return G::rulerTicks(duration, zoom, G::scale(width, duration), 0, width, labelWidth);
}

TEST(TimelineGeometry, RulerTicks) {
    struct Row {
        double duration, zoom;
        size_t count;
        double last;
    } rows[] = {
        {60, 1, 13, 60},                                              // 0:00 to 1:00 every 5 s
        {60, 4, 31, 60},                                              // every 2 s over four visible widths
        {600, 1, 11, 600}, {3 * 3600, 1, 19, 10800}, {0.4, 1, 1, 0},  // one tick, at 0:00
        {10, 1, 11, 10},                                              // the last at the right edge
        {0, 1, 1, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.duration << " s at zoom " << r.zoom);
        const auto ticks = wholeRuler(r.duration, r.zoom, 900);
        ASSERT_EQ(ticks.size(), r.count);
        EXPECT_EQ(ticks.front().time, 0);
        EXPECT_DOUBLE_EQ(ticks.back().time, r.last);
        for (const auto& t : ticks) EXPECT_TRUE(t.labelled) << t.time;
    }
    // The last tick of a 10-s lane stands on its right edge.
    EXPECT_DOUBLE_EQ(wholeRuler(10, 1, 900).back().x, 900);
}

TEST(TimelineGeometry, RulerNeverCrowds) {
    // Three hours in a narrow lane: 18 intervals of 600 s in 200 points leave
    // 11 points per tick, too little for a label each.
    const auto narrow = wholeRuler(3 * 3600, 1, 200, 36);
    ASSERT_FALSE(narrow.empty());
    double lastLabel = -1e9;
    for (const auto& t : narrow) {
        if (!t.labelled) continue;
        EXPECT_GE(t.x - lastLabel, 36 + G::labelOffset + G::labelGap) << t.time;
        lastLabel = t.x;
    }
    EXPECT_TRUE(narrow.front().labelled);
    EXPECT_FALSE(narrow[1].labelled);

    // A damaged metadata file: a trillion seconds. Only the ticks of the
    // stretch asked for are made, at most one per 4 points, from the first
    // index computed, not searched.
    const double width = 1100, d = 1e12, k = G::scale(width, d);
    for (double x0 : {0.0, 377.0, 1000.0}) {
        const auto ticks = G::rulerTicks(d, 1, k, x0, x0 + 100, 80);
        SCOPED_TRACE(x0);
        EXPECT_LE(ticks.size(), 100 / G::minTickSpacing + 1);
        EXPECT_FALSE(ticks.empty());
        for (size_t i = 1; i < ticks.size(); ++i) EXPECT_GE(ticks[i].x - ticks[i - 1].x, G::minTickSpacing - 1e-9);
        for (const auto& t : ticks) {
            EXPECT_GE(t.x, x0 - 1e-6);
            EXPECT_LE(t.x, x0 + 100 + 1e-6);
        }
    }
    // Not a number, or infinite: a recording of no length, one tick at 0.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        const auto ticks = G::rulerTicks(bad, 1, G::scale(width, bad), 0, width, 26);
        ASSERT_EQ(ticks.size(), 1u);
        EXPECT_EQ(ticks[0].x, 0);
    }
}

TEST(TimelineGeometry, ElementRectangles) {
    // A 30-s recording across 300 points: k = 10.
    const double k = G::scale(300, 30);
    EXPECT_EQ(k, 10);
    EXPECT_EQ(G::scale(300, 0), 3000);  // the 0.1-s floor keeps the scale finite
    EXPECT_EQ(G::clipRect(0, 30, k), QRectF(1, 30, 298, 32));
    EXPECT_EQ(G::clipRect(5, 5.1, k).width(), 4);  // never narrower than 4
    EXPECT_EQ(G::trimShadeRect(0, 0, k).width(), 0);
    EXPECT_EQ(G::trimShadeRect(5, 3, k).width(), 0);  // never negative
    EXPECT_EQ(G::trimHandleRect(3, k), QRectF(24, 24, 12, 44));
    EXPECT_EQ(G::playheadColumn(3, k), QRectF(24, 0, 12, 168));

    struct Row {
        const char* what;
        QRectF rect, expected;
    } rows[] = {
        {"zoom pill", G::zoomPillRect(2, 5, 10), {20, 74.5, 50, 23}},
        {"short zoom pill", G::zoomPillRect(2, 0.5, 10), {20, 74.5, 10, 23}},
        {"caption", G::captionPillRect(4, 6, 10), {40, 108, 20, 24}},
        {"short caption", G::captionPillRect(4, 4.02, 20), {80, 108, 14, 24}},  // drawn 0.1 s long, at least 14
        {"long short caption", G::captionPillRect(4, 4.02, 200), {800, 108, 20, 24}},
        {"reversed caption", G::captionPillRect(4, 3, 10), {40, 108, 14, 24}},
        {"music", G::musicBlockRect(3, 30, 10), {30, 140, 270, 24}},
        {"short music", G::musicBlockRect(3, 4, 10), {30, 140, 20, 24}},
        {"speed badge", G::speedBadgeRect(10, 20, 10), {103, 46, 94, 15}},
        {"short speed badge", G::speedBadgeRect(10, 11, 10), {103, 46, 34, 15}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.rect, r.expected);
    }
    EXPECT_EQ(G::effectiveTrimEnd(0, 30), 30);
    EXPECT_EQ(G::effectiveTrimEnd(20, 30), 20);
    EXPECT_EQ(G::effectiveTrimEnd(40, 30), 30);
}

TEST(TimelineGeometry, ZoomPillZones) {
    struct Row {
        double k, duration, width, zone;
        bool amount;
        double press;
        Drag kind;
    } rows[] = {
        {10, 5, 50, 7.5, true, 5, Drag::resizeStart},
        {10, 5, 50, 7.5, true, 7.4, Drag::resizeStart},
        {10, 5, 50, 7.5, true, 7.6, Drag::move},
        {10, 5, 50, 7.5, true, 42.6, Drag::resizeEnd},
        {20, 1, 20, 6, false, 6, Drag::move},  // its middle 8 points move it
        {20, 1, 20, 6, false, 14, Drag::move},
        {20, 1, 20, 6, false, 14.1, Drag::resizeEnd},
        {10, 0.5, 10, 6, false, 5.9, Drag::resizeStart},  // under 12 points every press resizes
        {10, 0.5, 10, 6, false, 6, Drag::resizeEnd},
        {10, 3.4, 34, 6, false, 17, Drag::move},  // 34 points shows no amount yet
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.width << " pt, press at " << r.press);
        const QRectF pill = G::zoomPillRect(0, r.duration, r.k);
        EXPECT_DOUBLE_EQ(pill.width(), r.width);
        EXPECT_DOUBLE_EQ(G::markerEdgeZone(pill.width()), r.zone);
        EXPECT_EQ(G::markerShowsAmount(pill.width()), r.amount);
        EXPECT_EQ(G::markerDragKind(r.press, pill.width()), r.kind);
    }
}

TEST(SpeedBadge, TextSizeAndHelp) {
    struct Row {
        double speed;
        const char* text;
    } rows[] = {{2, "2×"},     {1.5, "1.5×"},  {3, "3×"},
                {2.5, "2.5×"}, {1.25, "1.2×"}, {std::numeric_limits<double>::quiet_NaN(), "nan×"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(SpeedBadge::text(r.speed), QString::fromUtf8(r.text));
    }
    EXPECT_EQ(SpeedBadge::helpText(2), QString::fromUtf8("Sped up 2× · click to select the clip"));
    EXPECT_EQ(SpeedBadge::frameSize(10), QSizeF(34, 15));
    EXPECT_EQ(SpeedBadge::frameSize(std::numeric_limits<double>::quiet_NaN()), QSizeF(34, 15));
    EXPECT_EQ(SpeedBadge::frameSize(80), QSizeF(80, 15));
}

TEST(Presets, PlaybackSpeeds) {
    ASSERT_EQ(Presets::playbackSpeeds.size(), 3u);
    const std::pair<double, const char*> expected[] = {{1, "1×"}, {1.5, "1.5×"}, {2, "2×"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Presets::playbackSpeeds[i].value, expected[i].first);
        EXPECT_EQ(Presets::playbackSpeeds[i].label, expected[i].second);
    }
}

// The index against a plain scan of every span, over spans in no order with
// overlaps, long ones and floors.
TEST(SpanIndex, FindsExactlyWhatAScanFinds) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(0, 1000), length(0, 30);
    std::vector<double> starts, ends;
    for (int i = 0; i < 400; ++i) {
        const double s = at(rng);
        starts.push_back(s);
        ends.push_back(i % 50 == 0 ? s + 400 : s + length(rng) - (i % 7 == 0 ? 40 : 0));
    }
    starts.push_back(std::numeric_limits<double>::quiet_NaN());
    ends.push_back(5);
    const double minWidth = 14;
    const SpanIndex index(starts, ends, minWidth);
    for (double k : {0.05, 1.0, 7.0}) {
        for (double x0 : {-20.0, 0.0, 130.0, 2999.0, 6000.0}) {
            const double x1 = x0 + 12;
            std::vector<int> scan;
            for (int i = 0; i < int(starts.size()); ++i) {
                const double left = k * starts[size_t(i)];
                const double right = std::max(k * ends[size_t(i)], left + minWidth);
                if (right >= x0 && left <= x1) scan.push_back(i);
            }
            SCOPED_TRACE(testing::Message() << "k " << k << " x " << x0);
            EXPECT_EQ(index.meeting(x0, x1, k), scan);
        }
    }
    EXPECT_TRUE(SpanIndex().meeting(0, 100, 1).empty());
}

// A 30-s recording, 300 points wide (k = 10), with one of everything stacked
// where the layers overlap.
struct HitScene {
    EditorSettings s;
    LaneLayout layout;
    HitScene() {
        s.trimStart = 2;
        s.trimEnd = 28;
        s.cutPoints = {12};
        s.speedRanges = {{"r", 4, 6, 2}};
        s.zoomMarkers = {{"a", 10, 5, 1.5, 0.5, 0.5}, {"b", 12, 5, 1.5, 0.5, 0.5}};   // overlapping
        s.captions = {{"late", 20, 22, "Late", {}}, {"early", 19, 21, "Early", {}}};  // unsorted, overlapping
        layout.setContent(30, s, TimelineEdit::segments(30, s.trimStart, s.trimEnd, s.cutPoints, s.removedRanges));
        layout.setAddMusicLabelWidth(60);
        layout.setWidth(300);
    }
};

TEST(LaneLayout, HitTestFollowsTheStackingOrder) {
    HitScene scene;
    using K = LaneHit::Kind;
    struct Row {
        QPointF at;
        LaneHit hit;
    } rows[] = {
        {{100, 10}, {K::ruler, -1}},
        {{100, 66}, {K::background, -1}},  // under the clip pills, above the Zoom lane
        {{100, 40}, {K::clip, 0}},
        {{150, 40}, {K::clip, 1}},
        {{10, 40}, {K::trimShade, -1}},  // a trimmed-away part selects nothing
        {{295, 40}, {K::trimShade, -1}},
        {{50, 52}, {K::speedBadge, 0}},  // the badge lies over its clip
        {{20, 40}, {K::trimStart, -1}},  // the handle lies over the shade
        {{285, 40}, {K::trimEnd, -1}},
        {{115, 86}, {K::zoomPill, 0}},
        {{135, 86}, {K::zoomPill, 1}},  // the later marker lies over the earlier
        {{195, 120}, {K::caption, 1}},
        {{205, 120}, {K::caption, 1}},  // listed later, drawn over the earlier one
        {{215, 120}, {K::caption, 0}},
        {{30, 150}, {K::addMusic, -1}},
        {{200, 150}, {K::background, -1}},
        {{120, 40}, {K::background, -1}},  // the cut mark at 12 s takes no pointer
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.at.x() << "," << r.at.y());
        EXPECT_EQ(scene.layout.hitTest(r.at), r.hit);
    }
    scene.s.musicTrack = MusicTrack::lofiTap;
    scene.layout.setContent(30, scene.s, scene.layout.segments());
    EXPECT_EQ(scene.layout.hitTest({200, 150}), (LaneHit{K::music, -1}));
    EXPECT_EQ(scene.layout.hitTest({10, 150}), (LaneHit{K::background, -1}));  // the block starts at the trim
}

}  // namespace
}  // namespace vantrel
