#include "Timeline/FollowPath.h"
#include "Timeline/PathInternals.h"
#include "Timeline/SmoothedPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace vantrel;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A pointer sampled at 60 Hz from `from` to `to` seconds.
std::vector<CursorSample> sampled(double from, double to, double (*x)(double), double (*y)(double)) {
    std::vector<CursorSample> out;
    for (int i = 0; from + i / 60.0 <= to; ++i) {
        const double t = from + i / 60.0;
        out.push_back({t, x(t), y(t)});
    }
    return out;
}

double at(const SmoothedPath& p, double t) { return smoothedPosition(t, p)->x; }

}  // namespace

TEST(CursorAtTime, ReadsBetweenSamples) {
    const std::vector<CursorSample> two{{0, 0.2, 0.2}, {1, 0.6, 0.4}};
    struct {
        double t, x, y;
    } const cases[] = {{0.25, 0.3, 0.25}, {-1, 0.2, 0.2}, {0, 0.2, 0.2}, {5, 0.6, 0.4}, {1, 0.6, 0.4}};
    for (auto& c : cases) {
        auto p = cursorAtTime(c.t, two);
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->x, c.x, 1e-12) << c.t;
        EXPECT_NEAR(p->y, c.y, 1e-12) << c.t;
    }
    EXPECT_FALSE(cursorAtTime(1, {}));
    EXPECT_EQ(cursorAtTime(1, {{1, 0.1, 0.2}, {1, 0.9, 0.8}}), (CursorPosition{0.1, 0.2}));
    EXPECT_EQ(cursorAtTime(-3, {{1, 0.1, 0.2}}), (CursorPosition{0.1, 0.2}));

    const SmoothedPath path{{{0, 0.2, 0.2}, {1, 0.6, 0.4}}};
    EXPECT_NEAR(smoothedPosition(0.25, path)->x, 0.3, 1e-12);
    EXPECT_FALSE(smoothedPosition(0.25, SmoothedPath{}));
}

// The bracketing pair found by plain bisection over the whole list.
CursorPosition bisected(double t, const std::vector<PathSample>& s) {
    const size_t n = s.size();
    if (n == 1 || s[0].time >= t) return {s[0].x, s[0].y};
    if (t >= s[n - 1].time) return {s[n - 1].x, s[n - 1].y};
    size_t lo = 0, hi = n - 1;
    while (lo < hi - 1) {
        const size_t mid = (lo + hi) / 2;
        (t >= s[mid].time ? lo : hi) = mid;
    }
    if (s[hi].time - s[lo].time <= 0) return {s[lo].x, s[lo].y};
    const double f = (t - s[lo].time) / (s[hi].time - s[lo].time);
    return {s[lo].x + (s[hi].x - s[lo].x) * f, s[lo].y + (s[hi].y - s[lo].y) * f};
}

// Look-ups start from a proportional guess, and the paths walk forwards for
// growing times; on samples in time order both must agree bit for bit with
// plain bisection, whatever the spacing (bursts, long gaps, repeated times).
TEST(CursorAtTime, FastLookupsMatchBisection) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    for (int round = 0; round < 60; ++round) {
        std::vector<PathSample> s;
        const int n = 1 + static_cast<int>(u(rng) * 3000);
        double t = u(rng);
        for (int i = 0; i < n; ++i) {
            s.push_back({t, u(rng), u(rng)});
            const double kind = u(rng);
            if (kind < 0.15) continue;                       // repeated time
            t += kind < 0.97 ? u(rng) * 0.02 : u(rng) * 30;  // mostly even, some long gaps
        }
        pathdetail::PathWalker walker(s);
        std::vector<double> probes;
        for (double q = s.front().time - 0.1; q < s.back().time + 0.1; q += 0.003 + u(rng) * 0.05) probes.push_back(q);
        for (const PathSample& p : s) probes.push_back(p.time);
        for (double q : probes) ASSERT_EQ(*pathdetail::positionAt(q, s.data(), s.size()), bisected(q, s)) << q;
        std::sort(probes.begin(), probes.end());
        for (double q : probes) ASSERT_EQ(walker.at(q), bisected(q, s)) << q;

        // Out of order, the paths' walk is plain bisection.
        std::shuffle(s.begin(), s.end(), rng);
        pathdetail::PathWalker shuffled(s);
        for (double q : probes) ASSERT_EQ(shuffled.at(q), bisected(q, s)) << q;
    }
}

TEST(SmoothedPath, SampleCountsAndTimes) {
    EXPECT_TRUE(computeSmoothedPath({}, CursorPresetName::smooth).samples.empty());
    const auto one = computeSmoothedPath({{1.5, 1.2, -0.1}}, CursorPresetName::smooth);
    EXPECT_EQ(one.samples, (std::vector<PathSample>{{1.5, 1.2, -0.1}}));

    const auto two = computeSmoothedPath({{2, 0.1, 0.9}, {2.1, 0.95, 0.05}}, CursorPresetName::snappy);
    ASSERT_EQ(two.samples.size(), 14u);
    double t = 2;
    for (const PathSample& s : two.samples) {
        EXPECT_EQ(s.time, t);
        EXPECT_TRUE(s.x >= 0 && s.x <= 1 && s.y >= 0 && s.y <= 1);
        t += 0.008;
    }
    EXPECT_NEAR(two.samples.back().time, 2.104, 1e-12);

    // Samples whose time or position is not a number are left out.
    const auto skipped = computeSmoothedPath({{kNaN, 0.3, 0.3}, {1, 0.4, 0.4}, {2, kNaN, 0.1}}, CursorPresetName::slow);
    EXPECT_EQ(skipped.samples, (std::vector<PathSample>{{1, 0.4, 0.4}}));
    // Times so large that an 8 ms step no longer changes them end the path
    // instead of stepping for ever.
    const auto huge = computeSmoothedPath({{1e17, 0.2, 0.2}, {1e17 + 1e5, 0.8, 0.8}}, CursorPresetName::snappy);
    EXPECT_EQ(huge.samples.size(), 1u);
    EXPECT_EQ(
        computeFollowPath({{1e17, 0.2, 0.2}, {1e17 + 1e5, 0.8, 0.8}}, 16.0 / 9, 9.0 / 16, 0.5, 0.5).samples.size(), 1u);
    // Samples out of time order leave nothing to resample.
    EXPECT_TRUE(computeSmoothedPath({{5, 0.1, 0.1}, {1, 0.2, 0.2}}, CursorPresetName::slow).samples.empty());
}

TEST(SmoothedPath, StillPointerAndTremorStayPut) {
    for (CursorPresetName preset : {CursorPresetName::smooth, CursorPresetName::snappy, CursorPresetName::slow}) {
        std::vector<CursorSample> still, jitter;
        for (int i = 0; i < 120; ++i) {
            still.push_back({i / 60.0, 0.4, 0.6});
            // Tremor within 0.003 of the first position.
            jitter.push_back({i / 60.0, 0.4 + (i % 2 ? 0.0015 : -0.0015), 0.6 + (i % 3 ? 0.001 : -0.001)});
        }
        jitter[0] = {0, 0.4, 0.6};
        for (const auto& samples : {still, jitter}) {
            const auto path = computeSmoothedPath(samples, preset);
            ASSERT_FALSE(path.samples.empty());
            for (const PathSample& s : path.samples) ASSERT_EQ((CursorPosition{s.x, s.y}), (CursorPosition{0.4, 0.6}));
        }
    }
}

TEST(SmoothedPath, ShakeFilterHoldsUntilTheDeadZoneIsLeft) {
    // Drifting by 0.001 per sample moves once the drift adds up to 0.003.
    std::vector<CursorSample> drift;
    for (int i = 0; i < 7; ++i) drift.push_back({i * 0.1, 0.5 + i * 0.001, 0.5, std::string(i % 2 ? "text" : "arrow")});
    const auto out = filterShake(drift);
    ASSERT_EQ(out.size(), drift.size());
    const double want[] = {0.5, 0.5, 0.5, 0.503, 0.503, 0.503, 0.506};
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_NEAR(out[i].x, want[i], 1e-12) << i;
        EXPECT_EQ(out[i].time, drift[i].time);
        EXPECT_EQ(out[i].cursorType, drift[i].cursorType);
    }
}

// One step per sample towards a target that holds still is the exact solution
// of the spring, so a step from rest must follow the analytic step response.
TEST(SmoothedPath, SpringPassFollowsTheSpringsStepResponse) {
    std::vector<PathSample> step{{0, 0, 0}};
    for (int i = 1; i <= 100; ++i) step.push_back({i * 0.008, 1, 1});
    for (CursorPresetName preset : {CursorPresetName::smooth, CursorPresetName::snappy, CursorPresetName::slow}) {
        const CursorPhysics ph = CursorPhysics::forPreset(preset);
        const double w = std::sqrt(ph.stiffness / ph.mass), z = ph.damping / (2 * std::sqrt(ph.stiffness * ph.mass));
        const auto out = springPass(step, ph);
        ASSERT_EQ(out.size(), step.size());
        for (int i = 0; i <= 100; ++i) {
            const double t = i * 0.008;
            double want;
            if (z < 0.99) {
                const double wd = w * std::sqrt(1 - z * z);
                want = 1 - std::exp(-z * w * t) * (std::cos(wd * t) + z * w / wd * std::sin(wd * t));
            } else {
                want = 1 - std::exp(-w * t) * (1 + w * t);
            }
            ASSERT_NEAR(out[i].x, want, 1e-9) << rawValue(preset) << " step " << i;
            ASSERT_EQ(out[i].x, out[i].y);
            ASSERT_EQ(out[i].time, step[i].time);
        }
    }
}

TEST(SmoothedPath, JumpIsSmoothedWithoutLag) {
    const auto samples = sampled(
        0, 2, [](double t) { return t < 1 ? 0.2 : 0.8; }, [](double) { return 0.5; });
    double riseTime[3];
    int i = 0;
    for (CursorPresetName preset : {CursorPresetName::snappy, CursorPresetName::smooth, CursorPresetName::slow}) {
        const auto path = computeSmoothedPath(samples, preset);
        double lo = 1, hi = 0, from = -1, to = -1;
        for (const PathSample& s : path.samples) {
            ASSERT_EQ(s.y, 0.5);
            lo = std::min(lo, s.x);
            hi = std::max(hi, s.x);
            if (from < 0 && s.x > 0.3) from = s.time;
            if (to < 0 && s.x > 0.7) to = s.time;
        }
        // The backward pass starts the move before the jump and centres it on it.
        EXPECT_GT(at(path, 0.98), 0.3) << rawValue(preset);
        EXPECT_NEAR(at(path, 1.0), 0.5, 0.1) << rawValue(preset);
        EXPECT_NEAR(at(path, 1.6), 0.8, 0.005) << rawValue(preset);
        EXPECT_NEAR(path.samples.back().x, 0.8, 5e-4) << rawValue(preset);
        if (preset == CursorPresetName::slow) {
            // Critically damped: no overshoot on either side.
            EXPECT_GE(lo, 0.2 - 1e-9);
            EXPECT_LE(hi, 0.8 + 1e-9);
        } else {
            EXPECT_GT(hi, 0.83) << rawValue(preset);
            EXPECT_LT(lo, 0.17) << rawValue(preset);
        }
        riseTime[i++] = to - from;
    }
    EXPECT_LT(riseTime[0], riseTime[1]);  // snappy moves faster than smooth
    EXPECT_LT(riseTime[1], riseTime[2]);  // and smooth faster than slow
}

TEST(FollowPath, NoWindowWhenAspectsAreClose) {
    const std::vector<CursorSample> samples{{0, 0.5, 0.5}, {1, 0.9, 0.5}};
    EXPECT_TRUE(computeFollowPath(samples, 16.0 / 9, 16.0 / 9, 0.5, 0.5).samples.empty());
    EXPECT_TRUE(computeFollowPath(samples, 16.0 / 9, 1.8, 0.5, 0.5).samples.empty());
    EXPECT_TRUE(computeFollowPath({}, 16.0 / 9, 9.0 / 16, 0.5, 0.5).samples.empty());
    EXPECT_TRUE(computeFollowPath(samples, 16.0 / 9, kNaN, 0.5, 0.5).samples.empty());
    EXPECT_TRUE(computeFollowPath(samples, 0, 1, 0.5, 0.5).samples.empty());
    // Samples whose time or position is not a number are left out.
    const auto skipped = computeFollowPath({{kNaN, 0.9, 0.5}, {0, 0.5, kNaN}, {0, 0.5, 0.5}, {0.032, 0.5, 0.5}},
                                           16.0 / 9, 9.0 / 16, 0.5, 0.5);
    EXPECT_EQ(skipped.samples,
              (std::vector<PathSample>{{0, 0.5, 0.5}, {0.016, 0.5, 0.5}, {0.032, 0.5, 0.5}, {0.048, 0.5, 0.5}}));
}

TEST(FollowPath, PortraitWindowFollowsOnlyOutsideTheBand) {
    const double ww = 0.31640625, hw = ww / 2;
    // Ten samples wandering within ±0.03 of the anchor: the window stays still.
    std::vector<CursorSample> calm;
    for (int i = 0; i < 10; ++i) calm.push_back({i * 0.1, 0.5 + (i % 2 ? 0.03 : -0.03), 0.2 + i * 0.05});
    calm[0].x = 0.5;
    const auto still = computeFollowPath(calm, 16.0 / 9, 9.0 / 16, 0.5, 0.5);
    ASSERT_EQ(still.samples.size(), 58u);  // 0 .. 0.9 + 0.016 every 16 ms
    for (const PathSample& s : still.samples) ASSERT_EQ((CursorPosition{s.x, s.y}), (CursorPosition{0.5, 0.5}));

    // A pointer that moves to 0.7 and stays is brought back to the band's edge.
    const auto moved = computeFollowPath({{0, 0.5, 0.5}, {0.5, 0.7, 0.5}, {3, 0.7, 0.5}}, 16.0 / 9, 9.0 / 16, 0.5, 0.5);
    EXPECT_NEAR(moved.samples.back().x, 0.7 - 0.1 * ww, 1e-9);

    // Pushed to the sides, the window never leaves the source.
    const auto sides = computeFollowPath({{0, 0.5, 0.5}, {1, 1, 0.5}, {2, 1, 0.5}, {3, 0, 0.5}, {4, 0, 0.5}}, 16.0 / 9,
                                         9.0 / 16, 0.5, 0.5);
    double lo = 1, hi = 0;
    for (const PathSample& s : sides.samples) {
        lo = std::min(lo, s.x);
        hi = std::max(hi, s.x);
    }
    EXPECT_DOUBLE_EQ(hi, 1 - hw);
    EXPECT_DOUBLE_EQ(lo, hw);
}

TEST(FollowPath, AnchorAndLandscapeWindow) {
    const double ww = 0.31640625;
    // The pointer is held at a quarter of the window: the first centre sits a
    // quarter window to its right.
    const auto anchored = computeFollowPath({{0, 0.5, 0.5}, {1, 0.5, 0.5}}, 16.0 / 9, 9.0 / 16, 0.25, 0.5);
    for (const PathSample& s : anchored.samples) EXPECT_NEAR(s.x, 0.5 + 0.25 * ww, 1e-12);

    // A 4:3 recording in a 16:9 output: full width, the window moves up and down.
    const auto wide = computeFollowPath({{0, 0.5, 0.5}, {0.5, 0.3, 0.95}, {3, 0.3, 0.95}}, 4.0 / 3, 16.0 / 9, 0.5, 0.5);
    const double wh = 0.75;
    EXPECT_EQ(wide.samples.back().x, 0.5);
    EXPECT_NEAR(wide.samples.back().y, 1 - wh / 2, 1e-9);
}

TEST(FollowPath, NarrowPointerRangeIsSpreadWithMoreThanTenSamples) {
    // The pointer swings between 0.4 and 0.6. With eleven samples that band is
    // spread over the whole width; with ten it is not.
    std::vector<CursorSample> swing;
    for (int i = 0; i < 11; ++i) swing.push_back({i * 0.5, i % 2 ? 0.6 : 0.4, 0.5});
    auto span = [](const SmoothedPath& p) {
        double lo = 1, hi = 0;
        for (const PathSample& s : p.samples) lo = std::min(lo, s.x), hi = std::max(hi, s.x);
        return hi - lo;
    };
    const auto spread = computeFollowPath(swing, 16.0 / 9, 9.0 / 16, 0.5, 0.5);
    swing.pop_back();
    const auto plain = computeFollowPath(swing, 16.0 / 9, 9.0 / 16, 0.5, 0.5);
    EXPECT_GT(span(spread), 0.6);
    EXPECT_LT(span(plain), 0.2);
}
