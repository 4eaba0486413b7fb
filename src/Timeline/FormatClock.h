#pragma once
#include <string>

namespace vantrel {

// Seconds as "m:ss" (whole seconds, the fraction cut off; minutes keep counting
// past an hour). Negative values and values that are not a number give "0:00".
std::string formatClock(double seconds);

}  // namespace vantrel
