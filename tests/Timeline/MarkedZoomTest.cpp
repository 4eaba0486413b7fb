#include "Timeline/MarkedZoom.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vantrel;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(MarkedZoom, APlacedMarkerZoomsThirtyPercentForFiveSecondsInsideTheRecording) {
    struct Case {
        double time, duration, wantTime, wantLength;
    } cases[] = {
        {2, 10, 2, 5},        // room for the whole five seconds
        {8, 10, 8, 2},        // cut at the end
        {9.9, 10, 9.7, 0.3},  // starts no later than 0.3 s before the end
        {-1, 10, 0, 5},       // never before the start
        {0, 0.2, 0, 0.3},     // a recording shorter than the shortest marker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " of " << c.duration);
        const ZoomMarker m = placedZoomMarker("id", c.time, 0.2, 0.7, c.duration);
        EXPECT_NEAR(m.time, c.wantTime, 1e-9);
        EXPECT_NEAR(m.duration, c.wantLength, 1e-9);
        EXPECT_EQ(m, (ZoomMarker{"id", m.time, m.duration, 1.3, 0.2, 0.7}));
    }
}

TEST(MarkedZoom, EachMarkOfTheTakeIsAMarkerAimedWhereThePointerWas) {
    const std::vector<CursorSample> cursor = {
        {1, 0.2, 0.4, std::nullopt}, {3, 0.6, 0.8, std::nullopt}, {5, 1.3, -0.2, std::nullopt}};
    // Between two samples the pointer is interpolated; before the first and
    // after the last it is the nearest sample, kept within the frame. Marks
    // without a time inside the video are skipped, yet the others keep the
    // number of their mark.
    const auto markers = markedZoomMarkers({2.5, 0.5, kNaN, 12, -0.1, 6, 9.8}, cursor, 10);
    const std::vector<ZoomMarker> want = {
        {"mark-1", 2.5, 5, 1.3, 0.5, 0.7},
        {"mark-2", 0.5, 5, 1.3, 0.2, 0.4},
        {"mark-6", 6, 4, 1.3, 1, 0},
        {"mark-7", 9.7, 0.3, 1.3, 1, 0},
    };
    ASSERT_EQ(markers.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(markers[i].id, want[i].id);
        EXPECT_NEAR(markers[i].time, want[i].time, 1e-9) << want[i].id;
        EXPECT_NEAR(markers[i].duration, want[i].duration, 1e-9) << want[i].id;
        EXPECT_EQ(markers[i].amount, want[i].amount) << want[i].id;
        EXPECT_NEAR(markers[i].x, want[i].x, 1e-9) << want[i].id;
        EXPECT_NEAR(markers[i].y, want[i].y, 1e-9) << want[i].id;
        EXPECT_TRUE(isMarkedZoom(markers[i]));
    }
    EXPECT_EQ(markedZoomMarkers({2.5, 6}, cursor, 10), markedZoomMarkers({2.5, 6}, cursor, 10))
        << "the same every time";

    const auto blind = markedZoomMarkers({1}, {}, 10);
    ASSERT_EQ(blind.size(), 1u);
    EXPECT_EQ(blind[0].x, 0.5) << "no pointer samples: the centre";
    EXPECT_EQ(blind[0].y, 0.5);
    for (double duration : {0.0, kNaN}) EXPECT_TRUE(markedZoomMarkers({0}, cursor, duration).empty()) << duration;
}

// An automatic zoom and the marks' markers share the timeline: the zoom is
// cut back around each mark's span and keeps only pieces of a second or more.
TEST(MarkedZoom, AutomaticZoomsAreCutBackAroundTheMarks) {
    const ZoomMarker mark{"mark-1", 10, 5, 1.3, 0.2, 0.8};
    struct Piece {
        std::string id;
        double time, duration;
    };
    struct Case {
        const char* name;
        double time, duration;  // the automatic zoom "auto-a"
        std::vector<ZoomMarker> marks;
        std::vector<Piece> want;
    } cases[] = {
        {"before the mark", 2, 3, {mark}, {{"auto-a", 2, 3}}},
        {"ending where the mark begins", 6, 4, {mark}, {{"auto-a", 6, 4}}},
        {"beginning where the mark ends", 15, 2, {mark}, {{"auto-a", 15, 2}}},
        {"a mark at its start", 10, 8, {mark}, {{"auto-a", 15, 3}}},
        // A click at 6 s zooms 5.6–8.1 s; a mark at 8 s takes the last tenth.
        {"a mark before its end", 5.6, 2.5, {{"mark-1", 8, 5, 1.3, 0.5, 0.5}}, {{"auto-a", 5.6, 2.4}}},
        {"a mark at its end", 7, 3.5, {{"mark-1", 10.5, 5, 1.3, 0.5, 0.5}}, {{"auto-a", 7, 3.5}}},
        {"a mark inside a long one", 2, 28, {mark}, {{"auto-a", 2, 8}, {"auto-a-2", 15, 15}}},
        {"a mark covering a short one", 11, 3, {mark}, {}},
        {"a piece under a second goes", 9.5, 7.5, {mark}, {{"auto-a", 15, 2}}},
        {"pieces of exactly a second stay", 9, 7, {mark}, {{"auto-a", 9, 1}, {"auto-a-2", 15, 1}}},
        {"two marks inside one zoom",
         2,
         38,
         {mark, {"mark-2", 20, 5, 1.3, 0.5, 0.5}},
         {{"auto-a", 2, 8}, {"auto-a-2", 15, 5}, {"auto-a-3", 25, 15}}},
        {"two overlapping marks",
         8,
         12,
         {mark, {"mark-2", 12, 5, 1.3, 0.5, 0.5}},
         {{"auto-a", 8, 2}, {"auto-a-2", 17, 3}}},
        {"markers placed by hand or by the planner",
         2,
         28,
         {{"a1b2", 10, 5, 1.3, 0.5, 0.5}, {"ai-zoom-1", 20, 5, 1.3, 0.5, 0.5}},
         {{"auto-a", 2, 28}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ZoomMarker> automatic = {{"auto-a", c.time, c.duration, 1.5, 0.6, 0.4}};
        giveWayToMarkedZooms(automatic, c.marks);
        ASSERT_EQ(automatic.size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(automatic[i].id, c.want[i].id);
            EXPECT_NEAR(automatic[i].time, c.want[i].time, 1e-9) << c.want[i].id;
            EXPECT_NEAR(automatic[i].duration, c.want[i].duration, 1e-9) << c.want[i].id;
            // A piece zooms as the whole did.
            EXPECT_EQ(automatic[i].amount, 1.5);
            EXPECT_EQ(automatic[i].x, 0.6);
            EXPECT_EQ(automatic[i].y, 0.4);
        }
    }
}

TEST(MarkedZoom, OnlyTheZoomsAMarkMeetsChangeAndTheirPiecesAreNamedTheSameEveryTime) {
    const std::vector<ZoomMarker> marks = {{"mark-1", 10, 5, 1.3, 0.5, 0.5}, {"mark-2", 40, 5, 1.3, 0.5, 0.5}};
    const std::vector<ZoomMarker> automatic = {
        {"auto-x", 0, 3, 1.5, 0.5, 0.5},
        {"auto-y", 8, 10, 1.5, 0.5, 0.5},
        {"auto-z", 38, 10, 1.5, 0.5, 0.5},
    };
    auto cut = [&] {
        auto a = automatic;
        giveWayToMarkedZooms(a, marks);
        return a;
    };
    const auto once = cut();
    std::vector<std::string> ids;
    for (const auto& m : once) ids.push_back(m.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"auto-x", "auto-y", "auto-y-2", "auto-z", "auto-z-2"}));
    EXPECT_EQ(once.front(), automatic.front());
    EXPECT_EQ(cut(), once);
}
