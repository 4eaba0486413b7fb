#pragma once
// Checks on the lines of a whole take, shared by the end-to-end suites.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vantrel::test {

/// Checks the order in which a take's lines may come and that the take times
/// of pauses and resumes never go back; returns the failure, or "".
std::string orderProblem(const std::vector<nlohmann::json>& lines);

/// The latest take time of a pointer, key, scroll, pause or resume line. (Zoom
/// marks by hot key still count after the stop.)
double lastEventTime(const std::vector<nlohmann::json>& lines);

/// The "time" fields of the lines of type `type`, in order.
std::vector<double> timesOf(const std::vector<nlohmann::json>& lines, const std::string& type);

}  // namespace vantrel::test
