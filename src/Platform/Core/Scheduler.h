#pragma once
// Every timer of the stores (start time-outs, countdowns, tickers, debounced
// saves, playback ticks) goes through a Scheduler. The application uses the
// system one, driven by Qt's event loop; tests use a VirtualScheduler and move
// its clock by hand, so timing rules are checked without sleeping.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vantrel {

// A timer that was handed out. Destroying it cancels it.
class ScheduledTask {
public:
    virtual ~ScheduledTask() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};
using TaskHandle = std::unique_ptr<ScheduledTask>;

class Scheduler {
public:
    using Action = std::function<void()>;

    virtual ~Scheduler() = default;

    // Seconds on this scheduler's monotonic clock.
    virtual double now() const = 0;
    // Runs `action` once, `delay` seconds from now (a delay below zero counts as zero).
    virtual TaskHandle after(double delay, Action action) = 0;
    // Runs `action` every `interval` seconds until the handle is cancelled.
    virtual TaskHandle every(double interval, Action action) = 0;

    // The scheduler of the application's main thread (QTimer and the host's
    // monotonic clock). Its timers run on the thread that owns them, so
    // create them on the main thread.
    static Scheduler& system();
};

// Virtual time for tests: nothing runs until `advance` moves the clock. Tasks
// that fall due run in time order (ties in the order they were scheduled),
// each seeing `now()` at its own due time.
class VirtualScheduler : public Scheduler {
public:
    explicit VirtualScheduler(double start = 0) : now_(start) {}

    double now() const override { return now_; }
    TaskHandle after(double delay, Action action) override;
    TaskHandle every(double interval, Action action) override;

    // Moves the clock forward by `seconds`, running every task that falls due.
    void advance(double seconds);
    // Moves the clock to `time` (never backwards).
    void advanceTo(double time);
    // Tasks waiting to run.
    int pendingCount() const;

    struct Entry;

private:
    TaskHandle add(double delay, double interval, Action action);

    double now_;
    uint64_t nextSequence_ = 0;
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace vantrel
