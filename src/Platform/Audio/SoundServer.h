#pragma once
// Whether a sound server answers: one short connection, given up after a time
// limit. Blocking: call it off the UI thread.
#include <functional>
#include <string>

namespace vantrel {

struct SoundServer {
    struct Answer {
        bool reached = false;
        std::string error;  // why not, in the server library's words
        bool operator==(const Answer&) const = default;
    };
    // Connects as PULSE_SERVER and the user's configuration say, without
    // starting a server, and disconnects at once. `stopped` gives the wait
    // up early (the answer is then "not reached").
    static Answer reach(double timeLimitSeconds = 2, const std::function<bool()>& stopped = {});
};

}  // namespace vantrel
