#pragma once
// Vantrel's diagnostic log: lines about what went wrong out of the user's
// sight (a lock a file system refused, say), for whoever looks into a
// problem. Nothing is written in normal use: the lines go to standard error
// when VANTREL_DEBUG is set to anything but empty.
#include <functional>
#include <string_view>

namespace vantrel::DiagnosticLog {

using Sink = std::function<void(std::string_view line)>;

// Writes one line (given without its line feed).
void write(std::string_view line);

// Sends every later line to `sink` instead (an empty sink: back to standard
// error); returns the sink that was in place. For tests.
Sink setSink(Sink sink);

}  // namespace vantrel::DiagnosticLog
