/*
 * Turns spring physics into easing curves with a matching duration. A curve maps progress 0…1 onto
 * the time from release to settling and returns the spring's position there, so curve and duration
 * must come from the same response and damping. Each motion is built on first use and then shared.
 */
#include "Design/Springs.h"

#include <atomic>
#include <cmath>
#include <numbers>

namespace vantrel::Springs {
namespace {

std::atomic<bool> gEnabled{true};

constexpr double kPopResponse = 0.3, kPopDamping = 0.75;
constexpr double kSettleResponse = 0.42, kSettleDamping = 0.88;

// QEasingCurve takes a plain function of progress 0…1, so each spring has its own.
qreal popCurve(qreal p) {
    // At the settling time the formula is only close to 1, so the end is pinned to land exactly on
    // the target.
    if (p >= 1) return 1;
    return springPosition(kPopResponse, kPopDamping, p * springSettlingTime(kPopResponse, kPopDamping));
}
qreal settleCurve(qreal p) {
    if (p >= 1) return 1;
    return springPosition(kSettleResponse, kSettleDamping, p * springSettlingTime(kSettleResponse, kSettleDamping));
}

// `fn` must use the same `response` and `damping` as passed here. For pop, ln(1000) / (0.75 × 2π /
// 0.3) is about 0.44 s, so 440 ms.
Motion springMotion(qreal (*fn)(qreal), double response, double damping) {
    QEasingCurve c;
    c.setCustomType(fn);
    return {c, int(std::lround(springSettlingTime(response, damping) * 1000))};
}

}  // namespace

double springPosition(double response, double zeta, double t) {
    const double w0 = 2 * std::numbers::pi / response;
    // Damping of 1 or more uses the critically damped form; below, `wd` would be 0 at exactly 1
    // and is divided by.
    if (zeta >= 1) return 1 - std::exp(-w0 * t) * (1 + w0 * t);
    const double wd = w0 * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * w0 * t) * (std::cos(wd * t) + zeta * w0 / wd * std::sin(wd * t));
}

double springSettlingTime(double response, double zeta) {
    const double w0 = 2 * std::numbers::pi / response;
    // Solves exp(-zeta × w0 × t) = 1/1000, the moment the decaying envelope has shrunk to a
    // thousandth.
    return std::log(1000.0) / (std::min(zeta, 1.0) * w0);
}

const Motion& lift() {
    static const Motion m = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.3, 0.7), QPointF(0.4, 1.4), QPointF(1, 1));
        return Motion{c, 140};
    }();
    return m;
}

const Motion& pop() {
    static const Motion m = springMotion(&popCurve, kPopResponse, kPopDamping);
    return m;
}

const Motion& settle() {
    static const Motion m = springMotion(&settleCurve, kSettleResponse, kSettleDamping);
    return m;
}

const Motion& easeOut012() {
    static const Motion m{QEasingCurve(QEasingCurve::OutQuad), 120};
    return m;
}

// The motions above do not consult this switch; code that starts an animation has to ask
// animationsEnabled().
void setAnimationsEnabled(bool enabled) { gEnabled = enabled; }
bool animationsEnabled() { return gEnabled; }

}  // namespace vantrel::Springs
