#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace vantrel {

/// The exact text of every protocol line (without its line feed). Times are
/// take times in seconds; texts are escaped here.
namespace ProtocolLines {
std::string ready();
std::string started(double t0);
/// "c" (a press) or "m" (a move); x and y are 0..1 from the display's top left.
std::string pointer(std::string_view type, double time, double x, double y, std::string_view cursor);
std::string key(double time);
std::string scroll(double time);
std::string zoom(double time);
std::string pause(double time);
std::string resume(double time);
std::string stopping();
std::string stopped(double duration, uint64_t width, uint64_t height, int64_t moves, int64_t clicks, int64_t keys);
std::string warn(std::string_view message);
std::string error(std::string_view message);
}  // namespace ProtocolLines

/// Writes protocol lines: one JSON object per line, each written whole with one
/// write and flushed at once, so that lines from different threads never
/// interleave and the reader sees each line without delay.
class ProtocolWriter {
public:
    /// The writer of standard output.
    static ProtocolWriter& shared();

    explicit ProtocolWriter(int fd) : fd_(fd) {}

    /// Writes `line` (one complete JSON object, no line feed) and a line feed.
    /// A reader that went away is not an error: the line is dropped.
    void emitRaw(std::string_view line);

    // Shorthands for the lines of ProtocolLines.
    void ready() { emitRaw(ProtocolLines::ready()); }
    void started(double t0) { emitRaw(ProtocolLines::started(t0)); }
    void pointer(std::string_view type, double time, double x, double y, std::string_view cursor) {
        emitRaw(ProtocolLines::pointer(type, time, x, y, cursor));
    }
    void key(double time) { emitRaw(ProtocolLines::key(time)); }
    void scroll(double time) { emitRaw(ProtocolLines::scroll(time)); }
    void zoom(double time) { emitRaw(ProtocolLines::zoom(time)); }
    void pause(double time) { emitRaw(ProtocolLines::pause(time)); }
    void resume(double time) { emitRaw(ProtocolLines::resume(time)); }
    void stopping() { emitRaw(ProtocolLines::stopping()); }
    void stopped(double duration, uint64_t width, uint64_t height, int64_t moves, int64_t clicks, int64_t keys) {
        emitRaw(ProtocolLines::stopped(duration, width, height, moves, clicks, keys));
    }
    void warn(std::string_view message) { emitRaw(ProtocolLines::warn(message)); }
    void error(std::string_view message) { emitRaw(ProtocolLines::error(message)); }

private:
    int fd_;
    std::mutex mutex_;
};

}  // namespace vantrel
