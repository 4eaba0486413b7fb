#pragma once
// Numbers in files, identifiers and user texts are always written and read in
// the C locale, whatever the user's locale says.
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// The shortest text that reads back as the same value, with at least one digit
// after the point ("3.0", "20.25", "0.0001") and exponent form when the value is
// very small or very large ("1e-06", "1e+16"); "nan", "inf", "-inf" otherwise.
std::string formatShortest(double value);
std::string formatShortest(float value);

// printf-style "%.Nf" in the C locale.
std::string formatFixed(double value, int decimals);

// A whole decimal number, or a decimal with an optional fraction and exponent;
// the whole text must be the number. Nothing for anything else.
std::optional<double> parseDouble(std::string_view text);
std::optional<long long> parseInteger(std::string_view text);

}  // namespace vantrel
