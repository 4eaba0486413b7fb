#pragma once
// How the style panels paint a stored colour text or a two-colour gradient:
// the same reading of the text as the compositor's (a text it rejects gets the
// caller's stand-in colour), and a gradient running across a unit box at the
// stored angle (0° bottom to top, 90° left to right, 135° from the top-left
// corner to the bottom-right one).
#include <QtGui/QColor>
#include <QtGui/QLinearGradient>

#include <string_view>

namespace vantrel {

inline constexpr unsigned unreadableColor = 0xF1F5F9;

// The colour of a stored text, opaque sRGB; `fallback` (0xRRGGBB) when the
// text is no colour.
QColor storedColor(std::string_view text, unsigned fallback = unreadableColor);

// Start and end points of a gradient at `angle` degrees in the unit box
// (x to the right, y downwards).
QPointF gradientStart(double angle);
QPointF gradientEnd(double angle);

// From `from` to `to` at `angle`, spanning whatever it fills.
QLinearGradient angledGradient(const QColor& from, const QColor& to, double angle);

}  // namespace vantrel
