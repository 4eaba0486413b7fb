#include "Timeline/FormatClock.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace vantrel {

std::string formatClock(double seconds) {
    // 2^63: the first value a signed 64-bit count of seconds cannot hold. Such a
    // value is treated like one that is not a number rather than overflowing.
    constexpr double kTooLarge = 9223372036854775808.0;
    if (!std::isfinite(seconds) || seconds < 0 || seconds >= kTooLarge) return "0:00";
    const auto whole = static_cast<std::int64_t>(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64 ":%02" PRId64, whole / 60, whole % 60);
    return text;
}

}  // namespace vantrel
