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

// `value` rounded to the nearest whole number, halves away from zero, for
// counts and percentages shown to the user: not-a-number gives 0, and a value
// beyond what a long long holds (the infinities too) gives the nearer end.
long long roundedWhole(double value);

// A whole decimal number, or a decimal with an optional fraction and exponent;
// the whole text must be the number. Nothing for anything else.
std::optional<double> parseDouble(std::string_view text);
std::optional<long long> parseInteger(std::string_view text);

}  // namespace vantrel
