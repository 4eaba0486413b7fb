/*
 * Builds the program's one-line JSON messages and writes them to standard output. The
 * ProtocolLines functions only compose text and touch no shared state; emitRaw adds the line break
 * and does the writing. Its mutex keeps lines from different threads whole.
 */
#include "recorder/ProtocolWriter.h"

#include "recorder/JsonText.h"

#include <cerrno>
#include <unistd.h>

namespace vantrel {

namespace ProtocolLines {

namespace {
// Take times are never negative: an event stamped a moment before the start of
// its part still belongs to the take's beginning.
double nonNegative(double t) { return t > 0 ? t : 0; }

// type goes in unescaped, so it has to be plain text such as "k". A time of -0.02 is written as
// zero.
std::string timed(std::string_view type, double time) {
    std::string s = "{\"t\":\"";
    s += type;
    s += "\",\"time\":";
    s += fixedNumber(nonNegative(time), 3);
    s += '}';
    return s;
}

// text is escaped because it may hold quotes or line breaks that would break the message; type is
// not.
std::string message(std::string_view type, std::string_view text) {
    std::string s = "{\"t\":\"";
    s += type;
    s += "\",\"msg\":\"";
    s += jsonEscaped(text);
    s += "\"}";
    return s;
}
}  // namespace

std::string ready() { return R"({"t":"ready"})"; }

// Unlike take times, t0 is not raised to zero when negative.
std::string started(double t0) { return "{\"t\":\"started\",\"t0\":" + fixedNumber(t0, 6) + "}"; }

std::string pointer(std::string_view type, double time, double x, double y, std::string_view cursor) {
    std::string s = "{\"t\":\"";
    s += jsonEscaped(type);
    s += "\",\"time\":" + fixedNumber(nonNegative(time), 3);
    s += ",\"x\":" + fixedNumber(x, 4);
    s += ",\"y\":" + fixedNumber(y, 4);
    s += ",\"cursor\":\"";
    s += jsonEscaped(cursor);
    s += "\"}";
    return s;
}

std::string key(double time) { return timed("k", time); }
std::string scroll(double time) { return timed("s", time); }
std::string zoom(double time) { return timed("z", time); }
std::string pause(double time) { return timed("p", time); }
std::string resume(double time) { return timed("r", time); }
std::string stopping() { return R"({"t":"stopping"})"; }

std::string stopped(double duration, uint64_t width, uint64_t height, int64_t moves, int64_t clicks, int64_t keys) {
    return "{\"t\":\"stopped\",\"duration\":" + fixedNumber(nonNegative(duration), 3) +
           ",\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
           ",\"moves\":" + std::to_string(moves) + ",\"clicks\":" + std::to_string(clicks) +
           ",\"keys\":" + std::to_string(keys) + "}";
}

std::string warn(std::string_view text) { return message("warn", text); }
std::string error(std::string_view text) { return message("error", text); }

}  // namespace ProtocolLines

ProtocolWriter& ProtocolWriter::shared() {
    static ProtocolWriter writer(STDOUT_FILENO);
    return writer;
}

void ProtocolWriter::emitRaw(std::string_view line) {
    // The line break joins the text before the lock is taken, so the lock covers nothing but the
    // writing.
    std::string whole;
    whole.reserve(line.size() + 1);
    whole.append(line);
    whole += '\n';
    std::lock_guard lock(mutex_);
    const char* p = whole.data();
    size_t left = whole.size();
    while (left > 0) {
        // write may take only part of the line; the loop sends the rest, and an interrupting
        // signal just means trying again. Another error ends the loop with the remainder unsent.
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // the reader went away (EPIPE with SIGPIPE ignored)
        }
        p += n;
        left -= size_t(n);
    }
}

}  // namespace vantrel
