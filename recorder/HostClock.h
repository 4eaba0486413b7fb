#pragma once
// The host clock of the capture program: CLOCK_MONOTONIC in seconds. X input
// events carry the same clock in milliseconds, cut to 32 bits by the server.
#include <cstdint>
#include <ctime>

namespace vantrel {

inline double hostNow()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// The host-clock time of an X event stamped `serverMs` (milliseconds, wrapped
// at 2^32), read at host time `now`. The difference is taken in 32 bits so an
// event stamped just before the wrap still lands just before `now`; an event
// from up to 24 days ago (or a few milliseconds "ahead") keeps its true offset.
inline double hostTimeOfServerMs(uint32_t serverMs, double now)
{
    const uint64_t nowMs = uint64_t(now * 1000.0);
    const int32_t age = int32_t(uint32_t(nowMs) - serverMs);
    return (double(int64_t(nowMs) - age)) / 1000.0;
}

}  // namespace vantrel
