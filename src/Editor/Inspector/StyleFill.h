#pragma once
// How the style panels paint a stored colour text or a two-colour gradient:
// the same reading of the text as the compositor's (a text it rejects gets the
// caller's stand-in colour), and the compositor's own gradient geometry, so a
// tile shows the background the video will have.
#include <QtCore/QRectF>
#include <QtGui/QColor>

#include <string_view>

class QPainter;

namespace vantrel {

inline constexpr unsigned unreadableColor = 0xF1F5F9;

// The colour of a stored text, opaque sRGB; `fallback` (0xRRGGBB) when the
// text is no colour.
QColor storedColor(std::string_view text, unsigned fallback = unreadableColor);

// Fills `box` with the gradient from `from` to `to` at `angle` degrees, laid
// out across the box as the compositor lays it across the canvas.
void fillGradient(QPainter& p, const QRectF& box, const QColor& from, const QColor& to, double angle);

}  // namespace vantrel
