#pragma once
// Reads the capture program's standard output: bytes in, whole lines out, each
// line turned into collected take data and events. Knows nothing of processes,
// so it can be fed any bytes at all.
#include "Recorder/RecorderEvent.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vantrel {

class CaptureOutputReader {
public:
    // Protocol lines are a few hundred bytes; a longer run without a line feed
    // is not a protocol line and is skipped up to the next line feed, so a
    // broken program cannot make the buffer grow without end.
    static constexpr size_t maxLineLength = 64 * 1024;

    // Receives the events, in the order of the lines.
    std::function<void(const RecorderEvent&)> onEvent;
    // Sees every whole line that `consume` hands on (without its line feed),
    // just before it is handled: the raw record of the take.
    std::function<void(std::string_view)> onLine;

    // Appends a chunk and handles every line it completes. Stops handling
    // (and drops the rest) once the "stopped" line was handled.
    void consume(std::string_view chunk);
    // Handles one line (without its line feed).
    void handleLine(std::string_view line);

    // The take data collected so far.
    const RecorderResult& collected() const { return collected_; }
    // The message of the last "error" line; empty when there was none.
    const std::string& errorMessage() const { return errorMessage_; }
    // The "stopped" line arrived.
    bool sawStopped() const { return sawStopped_; }
    // Bytes waiting for their line feed.
    size_t pendingBytes() const { return buffer_.size(); }

private:
    void take(std::string_view line) {
        if (onLine) onLine(line);
        handleLine(line);
    }
    void deliver(const RecorderEvent& event) {
        if (onEvent) onEvent(event);
    }

    std::string buffer_;
    bool skippingLongLine_ = false;
    RecorderResult collected_;
    std::string errorMessage_;
    bool sawStopped_ = false;
};

}  // namespace vantrel
