/*
 * Places the items greedily in a single pass, tracking the next free position, the current line's
 * height and the furthest right edge.
 */
#include "Design/Flow.h"

#include <algorithm>
#include <limits>

namespace vantrel::Flow {

Placement arrange(const std::vector<QSizeF>& sizes, std::optional<double> width, const Rules& rules) {
    if (!width) width = rules.openWidth;
    const double maxWidth = width.value_or(std::numeric_limits<double>::infinity());
    Placement out;
    out.origins.reserve(sizes.size());
    double x = 0, y = 0, lineHeight = 0, widest = 0;
    for (const QSizeF& s : sizes) {
        // At width 100 and spacing 8, items of 50 and 42 share a line (58 + 42 = 100), while 50
        // and 43 wrap.
        if (x > 0 && x + s.width() > maxWidth) {
            y += lineHeight + rules.lineSpacing;
            x = 0;
            lineHeight = 0;
        }
        out.origins.emplace_back(x, y);
        widest = std::max(widest, x + s.width());
        x += s.width() + rules.spacing;
        lineHeight = std::max(lineHeight, s.height());
    }
    out.size = QSizeF(width.value_or(widest), y + lineHeight);
    return out;
}

}  // namespace vantrel::Flow
