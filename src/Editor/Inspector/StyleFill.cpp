#include "Editor/Inspector/StyleFill.h"

#include "Design/ColorText.h"
#include "Model/RGB.h"

#include <cmath>
#include <numbers>

namespace vantrel {

QColor storedColor(std::string_view text, unsigned fallback) {
    const auto rgb = RGB::fromHex(text);
    return rgbColor(rgb ? rgb->value : fallback);
}

QPointF gradientStart(double angle) {
    const double t = std::isfinite(angle) ? angle * std::numbers::pi / 180 : 0;
    return {0.5 - 0.5 * std::sin(t), 0.5 + 0.5 * std::cos(t)};
}

QPointF gradientEnd(double angle) {
    const double t = std::isfinite(angle) ? angle * std::numbers::pi / 180 : 0;
    return {0.5 + 0.5 * std::sin(t), 0.5 - 0.5 * std::cos(t)};
}

QLinearGradient angledGradient(const QColor& from, const QColor& to, double angle) {
    QLinearGradient g(gradientStart(angle), gradientEnd(angle));
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

}  // namespace vantrel
