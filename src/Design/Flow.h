#pragma once
// Items laid out in reading order on lines that wrap: each item at its own
// ideal size, left to right, a new line when the next item would pass the
// right edge. A line never starts empty, so an item wider than the width
// keeps the first place of its line and overflows it. Lines are top aligned.
#include <QtCore/QPointF>
#include <QtCore/QSizeF>

#include <optional>
#include <vector>

namespace vantrel::Flow {

struct Rules {
    double spacing = 8;      // between neighbours on a line
    double lineSpacing = 8;  // between lines
    // What an open width proposal means: none wraps nothing and reports the
    // widest line; a value wraps at that width and reports it.
    std::optional<double> openWidth;
};

struct Placement {
    std::vector<QPointF> origins;  // each item's top-left corner, from (0, 0)
    QSizeF size;                   // the proposed width (or the open width's rule), the lines' height
};

// Lays out `sizes` for a proposed width (none: open).
Placement arrange(const std::vector<QSizeF>& sizes, std::optional<double> width, const Rules& rules);

}  // namespace vantrel::Flow
