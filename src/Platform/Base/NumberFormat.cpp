/*
 * Converts numbers to text and back with to_chars and from_chars, which ignore the user's locale.
 * The shortest form is built by taking scientific digits apart and placing the point anew, while
 * the parsers accept a text only if it is used up to its last character.
 */
#include "Platform/Base/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

namespace vantrel {

namespace {

// Lays out the shortest round-trip digits of `scientific` ("d.ddde±x") either
// as a plain decimal or in exponent form, the way the rest of the system
// expects to read them.
template <typename T>
std::string shortestText(T value) {
    // These values have no digits to lay out, and zero is answered here to keep its sign.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";

    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);

    bool negative = sci[0] == '-';
    std::string body = negative ? sci.substr(1) : sci;
    size_t e = body.find('e');
    std::string mantissa = body.substr(0, e);
    // For 20.25, to_chars gives "2.025e+01", which leaves the digits "2025" and the exponent 1.
    int exponent = std::stoi(body.substr(e + 1));
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;

    std::string out = negative ? "-" : "";
    if (exponent < -4 || exponent >= 16) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        char expBuf[16];
        std::snprintf(expBuf, sizeof expBuf, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + expBuf;
    }
    if (exponent < 0) {
        // 0.0001 has exponent -4, so three zeros go between the point and the digit 1.
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        return out;
    }
    // The exponent plus one is the number of digits before the point. 1200 has digits "12" and
    // exponent 3, so two zeros and ".0" are added; 20.25 is split after two digits.
    size_t intLen = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= intLen) {
        out += digits + std::string(intLen - digits.size(), '0') + ".0";
    } else {
        out += digits.substr(0, intLen) + "." + digits.substr(intLen);
    }
    return out;
}

}  // namespace

std::string formatShortest(double value) { return shortestText(value); }
std::string formatShortest(float value) { return shortestText(value); }

long long roundedWhole(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is the first double past the largest long long.
    constexpr double limit = 9223372036854775808.0;
    const double r = std::round(value);
    if (r >= limit) return std::numeric_limits<long long>::max();
    // -2^63 itself fits a long long, so the lower comparison is strict while the upper one is not.
    if (r < -limit) return std::numeric_limits<long long>::min();
    return static_cast<long long>(r);
}

std::string formatFixed(double value, int decimals) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // The largest double has 309 digits before the point; with sign and point, up to 201 decimals
    // fit for any value.
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (res.ec != std::errc()) return "nan";
    return std::string(buf, res.ptr);
}

std::optional<double> parseDouble(std::string_view text) {
    // from_chars takes no leading plus sign, so it is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12abc" stops at the "a" and is refused, as is "1e999", which is out of range.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<long long> parseInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    long long value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12.5" stops at the point, so a fraction is refused, not cut off.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace vantrel
