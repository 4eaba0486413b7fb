#pragma once

#include <string>
#include <string_view>

namespace vantrel {

/// `text` as the inside of a JSON string: quotation marks, backslashes and
/// control characters escaped, bytes that are no valid UTF-8 replaced by U+FFFD,
/// so that a protocol line stays one valid JSON object on one line.
std::string jsonEscaped(std::string_view text);

/// A number with exactly `decimals` decimals, a point as separator and no
/// exponent, whatever the locale; NaN and infinities are written as 0.
std::string fixedNumber(double value, int decimals);

}  // namespace vantrel
