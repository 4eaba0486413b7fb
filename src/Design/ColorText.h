#pragma once
// Colour texts and mixing, used by the theme and by every view that stores a
// colour as text. Colours are sRGB with opacity 1; texts are #RRGGBB.
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

namespace vantrel {

// "#RRGGBB" or "RRGGBB" (white space around it ignored, digits in either case);
// nothing for any other text.
std::optional<QColor> colorFromHexString(const QString& text);

// The colour as "#RRGGBB" with upper-case digits. Each channel is rounded half
// away from zero and clamped to 0…255, so a colour outside the sRGB gamut still
// gives a text that reads back. Nothing for an invalid colour.
std::optional<QString> hexString(const QColor& color);

// Linear blend of the sRGB channels from `a` towards `b` by `amount` (clamped to
// 0…1); the result is opaque. An invalid colour on either side gives `a`.
QColor mixed(const QColor& a, const QColor& b, double amount);

// An opaque sRGB colour from 0xRRGGBB.
inline QColor rgbColor(unsigned rgb) { return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace vantrel
