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

TEST(MarkedZoom, AutomaticMarkersMeetingAMarkedOneGiveWay) {
    const std::vector<ZoomMarker> markers = {
        {"mark-1", 10, 5, 1.3, 0.5, 0.5},
        {"hand", 30, 5, 1.3, 0.5, 0.5},  // placed by hand: automatic zoom may cover it as before
    };
    std::vector<ZoomMarker> automatic = {
        {"auto-a", 2, 3, 1.5, 0.5, 0.5},     // ends before the mark's marker
        {"auto-b", 6, 4, 1.5, 0.5, 0.5},     // ends where it starts
        {"auto-c", 8, 20, 1.5, 0.5, 0.5},    // covers it whole
        {"auto-d", 15, 2, 1.5, 0.5, 0.5},    // starts where it ends
        {"auto-e", 15.1, 2, 1.5, 0.5, 0.5},  // after it
        {"auto-f", 29, 3, 1.5, 0.5, 0.5},    // over the hand-placed one
    };
    giveWayToMarkedZooms(automatic, markers);
    std::vector<std::string> ids;
    for (const auto& m : automatic) ids.push_back(m.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"auto-a", "auto-e", "auto-f"}));
}
