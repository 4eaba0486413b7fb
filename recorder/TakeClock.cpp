#include "recorder/TakeClock.h"

#include <ctime>

namespace vantrel {

double hostClockNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double hostTimeOfServerTime(uint32_t serverMillis, double hostNow) {
    // The server keeps the low 32 bits of the monotonic clock in milliseconds.
    const auto nowMillis = uint64_t(hostNow * 1000.0);
    // The difference modulo 2^32, read as signed: a timestamp a little ahead of
    // the moment it is looked at also maps right.
    const auto diff = int32_t(serverMillis - uint32_t(nowMillis));
    return (double(nowMillis) + double(diff)) / 1000.0;
}

double TakeClock::takeTime(double hostTime) const {
    const double origin = t0();
    if (origin == 0) return 0;
    const double t = hostTime - origin;
    return t > 0 ? t : 0;
}

}  // namespace vantrel
