/*
 * Checks how the cursor's shape changes over time and how its motion deforms it. Timed samples go
 * into a CursorShapePlan, which reduces them to a first shape and a list of transitions; the tests
 * read those, then ask for the weighted layers at chosen times, so both the stored plan and what
 * is drawn from it are covered. The blending rule and the tilt, stretch and squash are tested
 * directly with plain numbers.
 */
#include "Timeline/CursorDynamics.h"
#include "Timeline/CursorShapePlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace vantrel;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

CursorSample typed(double t, std::optional<std::string> type) { return {t, 0.5, 0.5, std::move(type)}; }

std::map<std::string, double> asMap(const std::vector<CursorShapeLayer>& layers) {
    std::map<std::string, double> m;
    for (auto& l : layers) m[l.type] = l.opacity;
    return m;
}

void expectWeights(const std::map<std::string, double>& got, const std::map<std::string, double>& want,
                   const std::string& what) {
    // Equal sizes make the loop below sufficient: once each wanted name is found, an extra shape,
    // even one at weight 0, cannot slip through.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (auto& [name, weight] : want) {
        ASSERT_TRUE(got.count(name)) << what << ": " << name;
        EXPECT_NEAR(got.at(name), weight, 1e-4) << what << ": " << name;
    }
}

}  // namespace

TEST(CursorShapePlan, NoSamplesDrawTheArrow) {
    const CursorShapePlan plan({});
    EXPECT_EQ(plan.first(), "arrow");
    EXPECT_TRUE(plan.transitions().empty());
    EXPECT_EQ(plan.layers(3, true), (std::vector<CursorShapeLayer>{{"arrow", 1}}));
}

TEST(CursorShapePlan, CrossFadesBetweenShapes) {
    // A sample without a shape name is the arrow.
    const CursorShapePlan plan({typed(0, std::nullopt), typed(0.5, "arrow"), typed(1.0, "text"), typed(1.02, "text")});
    EXPECT_EQ(plan.first(), "arrow");
    ASSERT_EQ(plan.transitions().size(), 1u);
    EXPECT_EQ(plan.transitions()[0], (CursorShapePlan::Transition{1.0, {{"arrow", 1}}, "text"}));

    expectWeights(asMap(plan.layers(0.99, true)), {{"arrow", 1}}, "before");
    expectWeights(asMap(plan.layers(1.0, true)), {{"arrow", 1}}, "at the change");
    // The fade takes 0.085 s, so 0.0425 s after the change each shape has half the weight.
    expectWeights(asMap(plan.layers(1.0425, true)), {{"arrow", 0.5}, {"text", 0.5}}, "halfway");
    expectWeights(asMap(plan.layers(1.1, true)), {{"text", 1}}, "after");
    EXPECT_EQ(plan.layers(1.0425, false), (std::vector<CursorShapeLayer>{{"text", 1}}));
    EXPECT_EQ(plan.layers(0.5, false), (std::vector<CursorShapeLayer>{{"arrow", 1}}));
}

TEST(CursorShapePlan, ChangeDuringACrossFadeStartsFromTheMixOnScreen) {
    const CursorShapePlan plan({typed(0, "arrow"), typed(1.0, "text"), typed(1.05, "arrow"), typed(3, "pointer")});
    ASSERT_EQ(plan.transitions().size(), 3u);
    const auto& back = plan.transitions()[1];
    EXPECT_EQ(back.to, "arrow");
    // 0.05 s of the 0.085 s fade had passed: 0.05 / 0.085 = 0.58824 text, and the rest is arrow.
    // Starting from pure text instead would make the cursor jump at 1.05.
    expectWeights(back.from, {{"arrow", 0.41176}, {"text", 0.58824}}, "from");
    expectWeights(asMap(plan.layers(1.05 + 0.0425, true)), {{"arrow", 0.70588}, {"text", 0.29412}}, "continued");
    // Long after, shapes faded to nothing are not drawn.
    expectWeights(asMap(plan.layers(2, true)), {{"arrow", 1}}, "settled");
    expectWeights(asMap(plan.layers(3.5, true)), {{"pointer", 1}}, "third");

    // The sample without a valid time is dropped, so it neither becomes the first shape nor starts
    // a transition.
    const CursorShapePlan textFirst({typed(kNaN, "grab"), typed(0, "text"), typed(1, "text")});
    EXPECT_EQ(textFirst.first(), "text");
    EXPECT_TRUE(textFirst.transitions().empty());
}

TEST(CursorShapePlan, Blend) {
    const CursorShapePlan::Weights from{{"arrow", 0.6}, {"text", 0.4}};
    // Old weights shrink by 1 - p and the target gains p: arrow 0.6 * 0.5 = 0.3, text 0.4 * 0.5 +
    // 0.5 = 0.7.
    expectWeights(CursorShapePlan::blend(from, "text", 0.5), {{"arrow", 0.3}, {"text", 0.7}}, "half");
    // Progress is held to 0..1, and NaN counts as finished. Shapes at weight 0 stay in this
    // result; layers() is what leaves them out.
    expectWeights(CursorShapePlan::blend(from, "grab", 2), {{"arrow", 0}, {"text", 0}, {"grab", 1}}, "past the end");
    expectWeights(CursorShapePlan::blend(from, "grab", -1), {{"arrow", 0.6}, {"text", 0.4}, {"grab", 0}}, "before");
    expectWeights(CursorShapePlan::blend(from, "grab", kNaN), {{"arrow", 0}, {"text", 0}, {"grab", 1}}, "not a number");
}

TEST(CursorDynamics, TiltStretchAndSquash) {
    const double deg = std::numbers::pi / 180;
    const double dip = 1 - 0.23;  // the size at the click at full playfulness
    // The stretch is speed / 16000, up to 0.12: 1000 gives 0.0625, 1600 gives 0.1, and 2000 would
    // give 0.125 but is capped. Tilt takes its sign from vx and reaches 18 degrees here. The
    // amount scales both as a percentage clamped to 0..100.
    struct Case {
        const char* what;
        double vx, vy, clickAge, amount;
        bool text;
        CursorDynamics want;
    } const cases[] = {
        {"fast to the right", 2000, 0, kInf, 100, false, {18 * deg, 1.12, 0.88}},
        {"fast to the left", -2000, 0, kInf, 100, false, {-18 * deg, 1.12, 0.88}},
        {"moderate", 1000, 0, kInf, 100, false, {15 * deg, 1.0625, 0.9375}},
        {"vertical motion stretches without tilting", 0, 1600, kInf, 100, false, {0, 1.1, 0.9}},
        {"half playfulness", 2000, 0, kInf, 50, false, {9 * deg, 1.06, 0.94}},
        {"playfulness clamped", 2000, 0, kInf, 250, false, {18 * deg, 1.12, 0.88}},
        {"no playfulness", 2000, 0, 0, -10, false, {0, 1, 1}},
        {"playfulness not a number is 65", 2000, 0, kInf, kNaN, false, {18 * 0.65 * deg, 1.078, 0.922}},
        {"text cursor squashes only", 2000, 0, 0, 100, true, {0, dip, dip}},
        {"click age 1 s", 0, 0, 1, 100, false, {0, 1, 1}},
        {"negative click age", 0, 0, -0.5, 100, false, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        const CursorDynamics d = cursorDynamics(c.vx, c.vy, c.clickAge, c.amount, c.text);
        EXPECT_NEAR(d.rotation, c.want.rotation, 1e-12) << c.what;
        EXPECT_NEAR(d.scaleX, c.want.scaleX, 1e-12) << c.what;
        EXPECT_NEAR(d.scaleY, c.want.scaleY, 1e-12) << c.what;
    }
    // The squash rings out within a fraction of a second.
    const double later = cursorDynamics(0, 0, 0.3, 100, false).scaleX;
    EXPECT_NEAR(later, 1, 0.003);
    // Guards against a squash that ends at once: 0.02 s after the click more than 0.14 of the 0.23
    // dip must remain.
    EXPECT_LT(cursorDynamics(0, 0, 0.02, 100, false).scaleX, 0.86);
}
