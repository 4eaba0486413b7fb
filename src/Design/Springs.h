#pragma once
// The three standard animations: `lift` for hover and press feedback and
// state-driven lifts, `pop` for hover growth and entrances, `settle` for calm
// moves; plus the Studio look's plain ease-out. One switch turns every
// animation off (snapshot renders then show end states at once).
#include <QtCore/QEasingCurve>

namespace vantrel {

struct Motion {
    QEasingCurve curve;
    int durationMs = 0;
};

namespace Springs {

// Cubic Bézier (0.3, 0.7) (0.4, 1.4) over 0.14 s: quick, overshoots slightly.
const Motion& lift();
// Damped spring, response 0.3 s, damping fraction 0.75.
const Motion& pop();
// Damped spring, response 0.42 s, damping fraction 0.88.
const Motion& settle();
// Ease-out over 0.12 s.
const Motion& easeOut012();

// The closed-form position (0 at rest start, 1 at target) of a damped spring
// `seconds` after release; response is the undamped period.
double springPosition(double response, double dampingFraction, double seconds);
// The time after which a spring stays within 0.1 % of its target.
double springSettlingTime(double response, double dampingFraction);

void setAnimationsEnabled(bool enabled);
bool animationsEnabled();

}  // namespace Springs
}  // namespace vantrel
