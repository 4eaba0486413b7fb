/*
 * Splits the text into tokens at spaces, then walks them with one shared index: a command token
 * picks the QPainterPath call, and the numbers after it are its arguments. Any failure drops the
 * whole path.
 */
#include "EditorEngine/SVGPath.h"

#include "Platform/Base/NumberFormat.h"

#include <cmath>
#include <vector>

namespace vantrel::SVGPath {

std::optional<QPainterPath> parse(std::string_view text) {
    std::vector<std::string_view> tokens;
    size_t start = 0;
    // Empty tokens are skipped, so repeated spaces do no harm. The last token sets start past the
    // size, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) tokens.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    QPainterPath path;
    size_t i = 0;
    // Moves the index on only when all n numbers read. Commands never repeat implicitly: in "L 1 2
    // 3 4" the 3 is taken as a command and fails.
    auto numbers = [&](int n, double* out) {
        if (i + n > tokens.size()) return false;
        for (int k = 0; k < n; ++k) {
            auto v = parseDouble(tokens[i + k]);
            if (!v || !std::isfinite(*v)) return false;
            out[k] = *v;
        }
        i += n;
        return true;
    };
    while (i < tokens.size()) {
        const std::string_view cmd = tokens[i++];
        double v[6];
        if (cmd == "M") {
            if (!numbers(2, v)) return std::nullopt;
            path.moveTo(v[0], v[1]);
        } else if (cmd == "L") {
            if (!numbers(2, v)) return std::nullopt;
            path.lineTo(v[0], v[1]);
        } else if (cmd == "Q") {
            if (!numbers(4, v)) return std::nullopt;
            path.quadTo(v[0], v[1], v[2], v[3]);
        } else if (cmd == "C") {
            if (!numbers(6, v)) return std::nullopt;
            path.cubicTo(v[0], v[1], v[2], v[3], v[4], v[5]);
        } else if (cmd == "Z") {
            path.closeSubpath();
        } else {
            return std::nullopt;
        }
    }
    return path;
}

}  // namespace vantrel::SVGPath
