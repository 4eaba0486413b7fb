/*
 * Passes each log line to the installed sink or, without one, to standard error if debugging is
 * on. One mutex guards both the sink and the call into it, so a sink must not call write() or
 * setSink() itself.
 */
#include "Platform/Base/DiagnosticLog.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <unistd.h>

namespace vantrel::DiagnosticLog {

namespace {

std::mutex& sinkLock() {
    static std::mutex m;
    return m;
}

Sink& currentSink() {
    static Sink sink;
    return sink;
}

void toStandardError(std::string_view line) {
    // Read once, at the first line that gets here; later changes to the variable have no effect.
    static const bool on = [] {
        const char* debug = std::getenv("VANTREL_DEBUG");
        return debug && *debug;
    }();
    if (!on) return;
    // One write, so that lines from several threads never interleave.
    std::string text = "vantrel: ";
    text.append(line).append("\n");
    std::string_view rest = text;
    // write() may take only part of the text, so the rest is offered again.
    while (!rest.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
        if (n <= 0) return;
        rest.remove_prefix(size_t(n));
    }
}

}  // namespace

void write(std::string_view line) {
    std::lock_guard lock(sinkLock());
    if (currentSink()) currentSink()(line);
    else toStandardError(line);
}

Sink setSink(Sink sink) {
    std::lock_guard lock(sinkLock());
    std::swap(currentSink(), sink);
    return sink;
}

}  // namespace vantrel::DiagnosticLog
