/*
 * Parses a process id strictly, yielding a set pid, a warning, or neither for null.
 */
#include "recorder/ExcludeProcess.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace vantrel {

ExcludeProcess readExcludeProcess(const char* value) {
    ExcludeProcess out;
    if (!value) return out;
    const char* end = value + std::strlen(value);
    long long v = 0;
    const auto r = std::from_chars(value, end, v);
    // For "12ab" from_chars succeeds but stops at 'a', so r.ptr must also reach end; an empty
    // value already fails through r.ec.
    const bool digitsOnly = r.ec == std::errc() && r.ptr == end && value[0] != '-' && value[0] != '+';
    if (digitsOnly && v > 0 && v <= std::numeric_limits<pid_t>::max()) {
        out.pid = pid_t(v);
        out.set = true;
        return out;
    }
    std::string shown(value, std::min<size_t>(std::strlen(value), 40));
    out.warning = "VANTREL_EXCLUDE_PID is not a process id (\"" + shown + "\"); no window is left out";
    return out;
}

}  // namespace vantrel
