#pragma once
// A small reader of path texts: absolute M, L, Q, C and Z commands separated by
// single spaces, as the built-in cursor icons are written.
#include <QPainterPath>

#include <optional>
#include <string_view>

namespace vantrel::SVGPath {

// The path, or nothing when the text is malformed (an unknown or lower-case
// command, too few numbers, a number that does not read). Empty text gives an
// empty path.
std::optional<QPainterPath> parse(std::string_view text);

}  // namespace vantrel::SVGPath
