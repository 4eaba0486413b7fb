#pragma once
// The flat, outlined, printed look: a hard shadow (an offset copy of the shape,
// no blur), a rounded ink outline drawn inside the shape, and the card surface
// (a rounded fill with a 1-point outline). Each draws with the widget's tokens;
// the hard shadow disappears under the Studio look (its space stays reserved).
#include "Design/Tokens.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>

#include <optional>

class QPainter;

namespace vantrel {

// The shadow behind `rect`: the rounded shape filled with `shadow`, moved right
// and down by `offset`, drawn only when `visible` and not under the Studio look.
// `opacity` lets an animation fade it.
void paintPopShadow(QPainter& p, const Tokens& t, const QRectF& rect, double offset, double radius, bool visible,
                    double opacity = 1.0);

// The outline of `rect`, stroked along its inside edge with `width`, in `color`
// or the `line` token.
void paintInkBorder(QPainter& p, const Tokens& t, const QRectF& rect, double radius,
                    std::optional<QColor> color = std::nullopt, double width = 1);

// The card surface: `fill` (or `card`) in the rounded shape, outlined 1 point in `line`.
void paintCardSurface(QPainter& p, const Tokens& t, const QRectF& rect, double radius,
                      std::optional<QColor> fill = std::nullopt);

}  // namespace vantrel
