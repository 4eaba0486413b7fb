#pragma once
// What the capture program tells the application about one take, as the
// client hands it on: the finished take's data and the events of a running take.
#include "Model/CursorSample.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vantrel {

// The finished take as the capture program and its client know it. Times are
// take times: seconds of recorded material with the pauses left out.
struct RecorderResult {
    double duration{};  // seconds of the finished screen movie
    int width{};        // pixel size of the captured display
    int height{};
    std::vector<CursorSample> cursorPositions;
    std::vector<double> clickTimestamps;
    std::vector<ClickPoint> clickPositions;  // element i belongs to clickTimestamps[i]
    std::vector<double> zoomTimestamps;
    std::vector<double> keyTimestamps;
    std::vector<double> scrollTimestamps;
    bool operator==(const RecorderResult&) const = default;
};

namespace RecorderEvents {
// The take's clock started; `hostT0` is take time 0 on the host's monotonic clock.
struct Started {
    std::optional<double> hostT0;
    bool operator==(const Started&) const = default;
};
// A problem the take survives.
struct Warn {
    std::string message;
    bool operator==(const Warn&) const = default;
};
// The movie is finished: the last event of a take that went well.
struct Stopped {
    RecorderResult result;
    bool operator==(const Stopped&) const = default;
};
// The capture program ended without finishing the take.
struct Failed {
    std::string message;
    bool operator==(const Failed&) const = default;
};
// A click was recorded; `clicks` counts them all so far.
struct Progress {
    int clicks{};
    bool operator==(const Progress&) const = default;
};
// The capture program confirmed a pause (true) or a resume (false).
struct PausedChanged {
    bool paused{};
    bool operator==(const PausedChanged&) const = default;
};
// A zoom mark was recorded; `count` counts them all so far.
struct ZoomMarked {
    int count{};
    bool operator==(const ZoomMarked&) const = default;
};
// The stop was accepted; the movie is being finished.
struct Stopping {
    bool operator==(const Stopping&) const = default;
};
}  // namespace RecorderEvents

using RecorderEvent = std::variant<RecorderEvents::Started, RecorderEvents::Warn, RecorderEvents::Stopped,
                                   RecorderEvents::Failed, RecorderEvents::Progress, RecorderEvents::PausedChanged,
                                   RecorderEvents::ZoomMarked, RecorderEvents::Stopping>;

}  // namespace vantrel
