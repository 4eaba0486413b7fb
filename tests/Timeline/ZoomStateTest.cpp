#include "Timeline/ZoomState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vantrel;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const ZoomState kNoZoom{1, 0.5, 0.5, 0};

ZoomMarker marker(double time, double duration, double amount, double x = 0.3, double y = 0.6) {
    return {"m", time, duration, amount, x, y};
}

void expectState(const ZoomState& got, const ZoomState& want, double tol, const std::string& what) {
    EXPECT_NEAR(got.scale, want.scale, tol) << what;
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.weight, want.weight, tol) << what;
}

}  // namespace

TEST(ZoomState, NoMarkerActiveGivesNoZoom) {
    const std::vector<CursorSample> pointer{{0, 0.8, 0.2}};
    EXPECT_EQ(calculateZoomState(3, {}, nullptr, pointer), kNoZoom);
    EXPECT_EQ(calculateZoomState(1.9, {marker(2, 3, 2)}, nullptr, pointer), kNoZoom);
    // Exactly one second after the end the zoom-out snaps to the unzoomed view.
    EXPECT_EQ(calculateZoomState(6, {marker(2, 3, 2)}, nullptr, pointer), kNoZoom);
}

// A marker of amount 2 from 2 s to 5 s with the pointer resting at (0.8, 0.2).
TEST(ZoomState, ZoomsInHoldsAndZoomsOut) {
    const std::vector<ZoomMarker> markers{marker(2, 3, 2)};
    const std::vector<CursorSample> pointer{{0, 0.8, 0.2}};
    struct Case {
        double t;
        ZoomState want;
        double tol;
    } const cases[] = {
        {2, {1, 0.5, 0.5, 0}, 0},  // exactly at the start: nothing yet
        {2.1, {1.25, 0.575, 0.425, 0.25}, 0.002},
        {2.2, {1.58, 0.674, 0.326, 0.58}, 0.003},
        {2.5, {1.9668, 0.7900, 0.2100, 0.9668}, 0.0001},
        {3, {2.00014, 0.80004, 0.19996, 1.00014}, 0.00001},  // overshoot of the spring
        {5, {2.00014, 0.80004, 0.19996, 1.00014}, 0.00001},  // the end is still active
        {5.1, {1.79125, 0.73737, 0.26263, 0.79125}, 0.00001},
        {5.5, {1.07533, 0.52260, 0.47740, 0.07533}, 0.00001},
    };
    for (const Case& c : cases)
        expectState(calculateZoomState(c.t, markers, nullptr, pointer), c.want, c.tol, "t=" + std::to_string(c.t));
}

TEST(ZoomState, FocusSourcesInOrder) {
    const std::vector<ZoomMarker> markers{marker(0, 5, 3, 0.3, 0.6)};
    // The pointer moves from (0, 0) at 0 s to (1, 1) at 10 s.
    const std::vector<CursorSample> raw{{0, 0, 0}, {10, 1, 1}};
    const SmoothedPath path{{{0, 0.9, 0.1}, {10, 0.9, 0.1}}};
    const SmoothedPath emptyPath;
    const double w = calculateZoomState(4, markers, nullptr, raw).weight;

    auto focus = [&](double t, const SmoothedPath* p, const std::vector<CursorSample>& r) {
        auto s = calculateZoomState(t, markers, p, r);
        return std::pair{(s.x - 0.5) / w + 0.5, (s.y - 0.5) / w + 0.5};
    };
    // While the marker holds, the focus follows the raw pointer...
    EXPECT_NEAR(focus(2, nullptr, raw).first, 0.2, 1e-9);
    EXPECT_NEAR(focus(4, nullptr, raw).first, 0.4, 1e-9);
    // ...the smoothed path when there is one, the raw samples when it is empty,
    // and the marker's own point without any samples.
    EXPECT_NEAR(focus(4, &path, raw).first, 0.9, 1e-9);
    EXPECT_NEAR(focus(4, &emptyPath, raw).first, 0.4, 1e-9);
    auto own = focus(4, &emptyPath, {});
    EXPECT_NEAR(own.first, 0.3, 1e-9);
    EXPECT_NEAR(own.second, 0.6, 1e-9);

    // The zoom-out leaves from the pointer at the end (0.5), not where it is now.
    auto out = calculateZoomState(5.5, markers, nullptr, raw);
    const double c = 1 - out.weight;
    EXPECT_NEAR(out.x, 0.5 + (0.5 - 0.5) * c, 1e-9);
    auto outFromOwn = calculateZoomState(5.5, markers, nullptr, {});
    EXPECT_NEAR(outFromOwn.x, 0.3 + (0.5 - 0.3) * c, 1e-9);
}

TEST(ZoomState, WhichMarkerDecides) {
    const std::vector<CursorSample> none;
    // Back to back: the earlier marker at the shared instant, then the second
    // zooms in again from scale 1.
    const std::vector<ZoomMarker> chain{marker(0, 2, 2), marker(2, 2, 3)};
    EXPECT_NEAR(calculateZoomState(2, chain, nullptr, none).scale, 2.00014, 1e-5);
    EXPECT_NEAR(calculateZoomState(2.0001, chain, nullptr, none).scale, 1, 1e-4);

    // Overlapping: the first in list order that covers t.
    const std::vector<ZoomMarker> overlap{marker(1, 4, 2), marker(2, 1, 3)};
    EXPECT_NEAR(calculateZoomState(2.5, overlap, nullptr, none).scale, 2.00014, 1e-5);
    const std::vector<ZoomMarker> overlapSwapped{marker(2, 1, 3), marker(1, 4, 2)};
    EXPECT_NEAR(calculateZoomState(2.5, overlapSwapped, nullptr, none).scale, 1 + 2 * 0.96679, 1e-4);

    // Zoom-out follows the marker that ended last, whatever the list order.
    const std::vector<ZoomMarker> ended{marker(0, 3, 3), marker(0, 1, 2)};
    EXPECT_NEAR(calculateZoomState(3.5, ended, nullptr, none).scale, 3 - 2 * 0.9246654, 1e-6);
    // On equal ends the first in list order.
    const std::vector<ZoomMarker> sameEnd{marker(1, 2, 4), marker(0, 3, 2)};
    EXPECT_NEAR(calculateZoomState(3.5, sameEnd, nullptr, none).scale, 4 - 3 * 0.9246654, 1e-6);

    // Markers whose numbers are not numbers are ignored rather than covering
    // everything or making the scale undefined.
    const std::vector<ZoomMarker> broken{marker(kNaN, 1, 5), marker(0, kInf, 5), marker(0, 9, kNaN), marker(1, 1, 2)};
    EXPECT_NEAR(calculateZoomState(1.5, broken, nullptr, none).scale, 1 + 0.9667905, 1e-6);
    EXPECT_EQ(calculateZoomState(5, broken, nullptr, none), kNoZoom);
}

TEST(ZoomState, ClickRipple) {
    const std::vector<double> clicks{2.0, 1.0};
    auto r = clickRipple(2.3, clicks);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->progress, 0.5, 1e-9);
    EXPECT_NEAR(r->opacity, 0.5, 1e-9);
    EXPECT_FALSE(clickRipple(2.61, clicks));
    EXPECT_FALSE(clickRipple(0.5, clicks));
    EXPECT_EQ(clickRipple(1.0, clicks), (ClickRipple{0, 1}));
    EXPECT_EQ(clickRipple(0.85, {0.25}), (ClickRipple{1, 0}));  // exactly 0.6 s ago
    EXPECT_FALSE(clickRipple(1, {}));
    EXPECT_FALSE(clickRipple(1, {kNaN}));
}
