/*
 * Checks the recorder's output lines, already parsed as JSON, and takes times out of them for the
 * tests. One function walks the lines once as a small state machine and returns the first broken
 * rule as text, or an empty string when the order holds. The other two scan the lines without
 * relying on their order.
 */
#include "TakeLines.h"

#include <algorithm>
#include <set>

namespace vantrel::test {

std::string orderProblem(const std::vector<nlohmann::json>& lines) {
    std::vector<std::string> types;
    for (const auto& l : lines) {
        if (!l.is_object() || !l.contains("t")) return "a line that is no JSON object with \"t\"";
        types.push_back(l["t"]);
    }
    size_t i = 0;
    while (i < types.size() && types[i] == "warn") ++i;
    // Keeps both reads below in range: two warnings and a lone "ready" give 4 > 3 and end here.
    if (i + 2 > types.size()) return "no ready and started";
    // As a set, the two may come in either order, while "ready" twice shrinks to one element and
    // fails.
    const std::set<std::string> firstTwo{types[i], types[i + 1]};
    if (firstTwo != std::set<std::string>{"ready", "started"}) return "ready and started are not first";
    i += 2;
    bool paused = false;
    bool stopping = false;
    double lastTime = 0;
    for (; i < types.size(); ++i) {
        const std::string& t = types[i];
        if (lines[i].contains("time")) {
            const double time = lines[i]["time"];
            if (time < 0) return "a negative time";
            // Equal times pass, and other events' times are not compared.
            if ((t == "p" || t == "r") && time < lastTime) return "pause and resume times go back";
            if (t == "p" || t == "r") lastTime = time;
        }
        if (t == "p") {
            if (paused || stopping) return "p while paused or stopping";
            paused = true;
        } else if (t == "r") {
            if (!paused || stopping) return "r without p";
            paused = false;
        } else if (t == "stopping") {
            // A take may stop while paused, so `paused` is not looked at here.
            if (stopping) return "a second stopping";
            stopping = true;
        } else if (t == "stopped") {
            if (!stopping) return "stopped before stopping";
            if (i + 1 != types.size()) return "stopped is not last";
        } else if (t == "ready" || t == "started" || t == "error") {
            return t + " in the middle of a take";
        } else if (stopping && t != "warn" && t != "z") {
            return t + " after stopping";
        }
    }
    if (types.empty() || types.back() != "stopped") return "no final stopped line";
    return "";
}

double lastEventTime(const std::vector<nlohmann::json>& lines) {
    double last = 0;
    // "z" lines don't count; without any timed line the result is 0.
    for (const auto& l : lines)
        if (l.is_object() && l.contains("time") && l.value("t", "") != "z") last = std::max(last, double(l["time"]));
    return last;
}

std::vector<double> timesOf(const std::vector<nlohmann::json>& lines, const std::string& type) {
    std::vector<double> times;
    for (const auto& l : lines)
        if (l.is_object() && l.value("t", "") == type) times.push_back(l["time"]);
    return times;
}

}  // namespace vantrel::test
