#pragma once

#include <atomic>
#include <cstdint>

namespace vantrel {

/// Seconds of the host clock (CLOCK_MONOTONIC). "t0", every take time and the
/// audio alignment are measured on it.
double hostClockNow();

/// Host-clock seconds of an X server timestamp (milliseconds, wrapping every
/// 49.7 days) that was taken at most a few seconds before `hostNow`. The X
/// server's clock is the same monotonic clock, so only the wrap is undone.
double hostTimeOfServerTime(uint32_t serverMillis, double hostNow);

/// The clock of one take, shared by the capture, audio, input and main threads.
///
/// Take time counts recorded material only: `t0` is chosen at the start of every
/// part so that take time goes on across a pause from where the closed parts end,
/// and matches positions in the finished movie. Events are dropped while `t0` is 0
/// (the take has not started), while paused and once a stop was accepted.
class TakeClock {
public:
    /// Host time of take time 0; 0 until the first part has started.
    double t0() const { return t0_.load(std::memory_order_acquire); }
    bool started() const { return t0() != 0; }
    bool paused() const { return paused_.load(std::memory_order_acquire); }
    bool stopping() const { return stopping_.load(std::memory_order_acquire); }
    /// Seconds of take time in parts already closed.
    double closedSeconds() const { return closedSeconds_.load(std::memory_order_acquire); }

    /// Started, not paused and no stop accepted: events are reported.
    bool accepting() const { return started() && !paused() && !stopping(); }

    /// Take time of a host time, never negative (0 before the take started).
    double takeTime(double hostTime) const;
    /// Take time now.
    double now() const { return takeTime(hostClockNow()); }

    // Written by the recorder core only.
    void setT0(double hostTime) { t0_.store(hostTime, std::memory_order_release); }
    void setPaused(bool on) { paused_.store(on, std::memory_order_release); }
    void setStopping() { stopping_.store(true, std::memory_order_release); }
    void setClosedSeconds(double s) { closedSeconds_.store(s, std::memory_order_release); }

private:
    std::atomic<double> t0_{0};
    std::atomic<bool> paused_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<double> closedSeconds_{0};
};

/// Input counters reported in the final "stopped" line. "moves" and "clicks"
/// count every event seen (also dropped ones); "keys" counts written "k" lines.
struct TakeCounters {
    std::atomic<int64_t> moves{0};
    std::atomic<int64_t> clicks{0};
    std::atomic<int64_t> keys{0};
};

}  // namespace vantrel
