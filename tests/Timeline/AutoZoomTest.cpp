/*
 * Checks the zoom markers generated from clicks, key presses, scrolls and pointer samples. Table
 * rows fill a recording's inputs, run the generator and compare time, length and focus with
 * hand-worked values. The tests cover inputs that give no marker, how events group into bursts and
 * how long those last, where a focus comes from, and the markers' identifiers.
 */
#include "Timeline/AutoZoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

using namespace vantrel;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The tables fill this by position, so the field order matters: clicks, positions, keys, scrolls,
// pointer. Lists left out stay empty and the duration stays 60 s, which the cases near the end
// rely on.
struct Take {
    std::vector<double> clicks;
    std::vector<ClickPoint> positions;
    std::vector<double> keys;
    std::vector<double> scrolls;
    std::vector<CursorSample> cursor;
    double duration = 60;

    std::vector<ZoomMarker> markers() const {
        return generateAutoZoomMarkers(clicks, positions, keys, scrolls, cursor, duration, 1.5);
    }
};

struct Expected {
    double time, duration, x, y;
};

// A wrong count leaves this helper before anything is indexed, and the caller's loop still goes on
// to its next case.
void expectMarkers(const std::vector<ZoomMarker>& got, const std::vector<Expected>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].time, want[i].time, 1e-9) << what << " #" << i;
        EXPECT_NEAR(got[i].duration, want[i].duration, 1e-9) << what << " #" << i;
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << what << " #" << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << what << " #" << i;
        EXPECT_EQ(got[i].amount, 1.5) << what;
    }
}

// The small tolerance keeps the last value when repeated adding overshoots `to` by a rounding
// error.
std::vector<double> every(double from, double to, double step) {
    std::vector<double> out;
    for (double t = from; t <= to + 1e-9; t += step) out.push_back(t);
    return out;
}

}  // namespace

TEST(AutoZoom, NothingToZoomInto) {
    for (double duration : {0.0, -5.0, kNaN, kInf}) {
        // The click itself is usable, so only the duration can be what empties the result.
        Take take{{1}, {{0.5, 0.5}}};
        take.duration = duration;
        EXPECT_TRUE(take.markers().empty()) << duration;
    }
    EXPECT_TRUE((Take{{}, {}, {}, {1, 2, 3}}.markers().empty())) << "scrolls alone";
    // The scroll at 5 s lies inside the recording, yet it must not start a marker once both clicks
    // are discarded.
    EXPECT_TRUE((Take{{61, 70}, {}, {}, {5}}.markers().empty())) << "clicks all past the end";
    EXPECT_TRUE((Take{{-1, kNaN}}.markers().empty())) << "no usable click";
}

TEST(AutoZoom, MarkerPerBurst) {
    struct Case {
        const char* what;
        Take take;
        std::vector<Expected> want;
    };
    // A marker starts 0.4 s before its burst's first event and ends 2 s after the last, but lasts
    // at least 2.5 s. Clicks at 1, 3 and 5 give 0.6 to 7, so 6.4 s; a lone click at 5 would give
    // 2.4 and gets 2.5. At 59.5 only 0.9 s would remain, so nothing is expected.
    const Case cases[] = {
        {"one click", {{5}, {{0.3, 0.7}}}, {{4.6, 2.5, 0.3, 0.7}}},
        {"starts no earlier than 0", {{0.2}, {{0.3, 0.7}}}, {{0, 2.5, 0.3, 0.7}}},
        {"one burst, mean focus", {{1, 3, 5}, {{0.1, 0.2}, {0.3, 0.4}, {0.5, 0.9}}}, {{0.6, 6.4, 0.3, 0.5}}},
        {"clicks in any order", {{5, 1, 3}, {{0.5, 0.9}, {0.1, 0.2}, {0.3, 0.4}}}, {{0.6, 6.4, 0.3, 0.5}}},
        {"close bursts merge, first focus kept", {{1, 3.6}, {{0.1, 0.1}, {0.9, 0.9}}}, {{0.6, 5.1, 0.1, 0.1}}},
        {"separate bursts", {{1, 10}, {{0.1, 0.1}, {0.9, 0.9}}}, {{0.6, 2.5, 0.1, 0.1}, {9.6, 2.5, 0.9, 0.9}}},
        {"clicks alone last at most 8 s", {every(10, 30, 2), {}}, {{9.6, 8, 0.5, 0.5}}},
        {"typing lasts up to 30 s", {{10, 30}, {}, every(12, 28, 2)}, {{9.6, 22.4, 0.5, 0.5}}},
        {"typing at most 30 s", {{10}, {}, every(11, 50, 1)}, {{9.6, 30, 0.5, 0.5}}},
        {"a scroll 2 s later extends the burst", {{5}, {{0.3, 0.7}}, {}, {7}}, {{4.6, 4.4, 0.3, 0.7}}},
        {"a scroll 3 s later does not", {{5}, {{0.3, 0.7}}, {}, {8}}, {{4.6, 2.5, 0.3, 0.7}}},
        {"a scroll carries a burst on", {{5, 9.4}, {{0.2, 0.2}, {0.4, 0.4}}, {}, {7}}, {{4.6, 6.8, 0.3, 0.3}}},
        {"cut at the end", {{58.5}, {{0.3, 0.7}}}, {{58.1, 1.9, 0.3, 0.7}}},
        {"under 1 s before the end is dropped", {{59.5}, {{0.3, 0.7}}}, {}},
        // Merging into a marker that typing made longer than 8 s caps it at the
        // later burst's 8 s.
        {"merge cap is the later burst's", {{1, 17.6}, {}, every(2, 15, 1)}, {{0.6, 8, 0.5, 0.5}}},
    };
    for (const Case& c : cases) expectMarkers(c.take.markers(), c.want, c.what);
}

TEST(AutoZoom, WherePositionsComeFrom) {
    // The pointer moves from (0.1, 0.1) at 0 s to (0.5, 0.9) at 4 s.
    const std::vector<CursorSample> pointer{{0, 0.1, 0.1}, {4, 0.5, 0.9}};
    struct Case {
        const char* what;
        Take take;
        std::vector<Expected> want;
    };
    // At 2 s the pointer is halfway, at (0.3, 0.5). The key press at 2.5 s counts as a third point
    // at the second click's place, hence the division by three.
    const Case cases[] = {
        {"key presses alone use the pointer", {{}, {}, {2}, {}, pointer}, {{1.6, 2.5, 0.3, 0.5}}},
        {"key presses alone without a pointer use the centre", {{}, {}, {2}}, {{1.6, 2.5, 0.5, 0.5}}},
        {"a key press takes the latest click's place",
         {{1, 2}, {{0.1, 0.9}, {0.9, 0.1}}, {2.5}, {}, pointer},
         {{0.6, 3.9, (0.1 + 0.9 + 0.9) / 3, (0.9 + 0.1 + 0.1) / 3}}},
        {"a key press before the first click uses the pointer",
         {{3}, {{0.9, 0.9}}, {2}, {}, pointer},
         {{1.6, 3.4, (0.3 + 0.9) / 2, (0.5 + 0.9) / 2}}},
        {"clicks without a position use the pointer",
         {{1, 10}, {{0.2, 0.2}}, {}, {}, {{0, 0.7, 0.7}}},
         {{0.6, 2.5, 0.2, 0.2}, {9.6, 2.5, 0.7, 0.7}}},
        {"a position that is not a number uses the pointer",
         {{2}, {{kNaN, 0.2}}, {}, {}, pointer},
         {{1.6, 2.5, 0.3, 0.5}}},
        {"focus is clamped", {{2}, {{1.4, -0.2}}}, {{1.6, 2.5, 1, 0}}},
    };
    for (const Case& c : cases) expectMarkers(c.take.markers(), c.want, c.what);
}

TEST(AutoZoom, IdentifiersAreFreshUuids) {
    const Take take{{1, 10}, {{0.1, 0.1}, {0.9, 0.9}}};
    // Upper-case, like every identifier in stored files.
    const std::regex form("auto-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    // The same input is run twice, so identifiers derived from the input alone would show up as
    // equal.
    auto a = take.markers(), b = take.markers();
    ASSERT_EQ(a.size(), 2u);
    for (auto& m : a) EXPECT_TRUE(std::regex_match(m.id, form)) << m.id;
    EXPECT_NE(a[0].id, a[1].id);
    EXPECT_NE(a[0].id, b[0].id);
}
