#pragma once
// Seconds of the host clock (CLOCK_MONOTONIC): the clock the capture program
// reports its take's start on and on which every camera frame and microphone
// sample of a take is stamped.
#include <ctime>

namespace vantrel {

inline double hostClockNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

}  // namespace vantrel
