#pragma once
// A thin scroll bar in the design's look: a rounded handle on a clear track,
// no arrow buttons, the way the scroll indicators of a list read elsewhere.
// The bar keeps `thickness` points across; the handle takes all but 2 of
// them, on the side away from the content's edge (the bottom of a
// horizontal bar, the right of a vertical one).
#include <QtGui/QColor>

class QScrollBar;
class QWidget;

namespace vantrel::SlimScrollBar {

// Styles `bar` (either orientation) with a handle of `handle`.
void apply(QScrollBar* bar, const QColor& handle, int thickness = 8);

// Styles `bar` with a handle in the ink of `lookOf`'s look (a widget that
// holds the bar), faint, and again whenever the theme changes.
void followInk(QScrollBar* bar, const QWidget* lookOf);

}  // namespace vantrel::SlimScrollBar
