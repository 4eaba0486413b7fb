#pragma once
// The clock of one playback run, in seconds since the run began. It runs
// from Play on the host's clock, so the picture moves at once whatever the
// sound server does: a server that wakes a suspended sink, or whose timing is
// not yet known, may take seconds to play the first frame. Once the sound's
// own clock runs, the picture follows it: a difference is taken up gradually,
// at most kSlew seconds per second, so the eye sees no jump; in step, the
// clock is the sound's (its drift as it comes). A sound that runs at a steady
// pace but far behind the picture (it began late) is better skipped ahead
// than followed: the clock then asks for that.
#include <optional>

namespace vantrel {

class PlaybackClock {
public:
    static constexpr double kSlew = 0.1;
    // How far behind the picture (seconds) a steady sound is skipped ahead,
    // and over how long its pace is judged.
    static constexpr double kSkipBehind = 0.2, kPaceWindow = 0.1;

    // The run begins at host time `now` (seconds).
    void start(double now);
    // The run's time at host time `now`. `heard` is the sound's clock (the
    // run's seconds heard so far), none while the sound has not begun. Never
    // runs backwards, and moves at most (1 + kSlew) times the host's pace.
    double read(double now, std::optional<double> heard);
    // Seconds the sound should skip to join the picture, once, when the last
    // reading found it steady and far behind; else 0.
    double takeSkip();

private:
    double last_ = 0;   // host time of the last reading
    double value_ = 0;  // the run's time then
    // A reading of the sound's clock against which its pace is judged.
    std::optional<double> paceFrom_, heardFrom_;
    double skip_ = 0;
};

}  // namespace vantrel
