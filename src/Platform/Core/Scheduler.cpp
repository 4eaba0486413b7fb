/*
 * Runs actions after a delay or at intervals, against one of two clocks. The system scheduler
 * wraps Qt timers, so its actions run from the event loop of the thread that made the task. The
 * virtual one keeps a list of entries and runs them inside advanceTo(), on the caller's thread,
 * moving its own time from one due moment to the next. In both, the returned handle owns the task:
 * dropping it cancels what has not run yet.
 */
#include "Platform/Core/Scheduler.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantrel {

namespace {

// Delays that are not numbers run at once; huge ones never come.
double cleanDelay(double seconds) {
    // NaN needs its own test, since it compares false with 0; infinity passes through.
    if (std::isnan(seconds) || seconds < 0) return 0;
    return seconds;
}

class TimerTask : public ScheduledTask {
public:
    TimerTask(double seconds, bool repeat, Scheduler::Action action) : timer_(new QTimer) {
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setSingleShot(!repeat);
        // Rounded up so that a task never gets a shorter interval than asked for: 0.0004 s becomes
        // 1 ms, not 0.
        const double ms = std::ceil(cleanDelay(seconds) * 1000);
        // QTimer takes an int of milliseconds; beyond ~24 days the timer never fires.
        if (ms > double(std::numeric_limits<int>::max())) {
            never_ = true;
        } else {
            timer_->setInterval(int(ms));
        }
        QObject::connect(timer_, &QTimer::timeout, [action = std::move(action)] { action(); });
        if (!never_) timer_->start();
    }
    ~TimerTask() override {
        // The action may be the one destroying this handle: delete the timer
        // once control is back in the event loop.
        timer_->stop();
        timer_->deleteLater();
    }
    void cancel() override {
        never_ = true;
        timer_->stop();
    }
    bool isActive() const override { return timer_->isActive(); }

private:
    QTimer* timer_;
    bool never_ = false;
};

class SystemScheduler : public Scheduler {
public:
    SystemScheduler() { clock_.start(); }
    double now() const override { return double(clock_.nsecsElapsed()) / 1e9; }
    TaskHandle after(double delay, Action action) override {
        return std::make_unique<TimerTask>(delay, false, std::move(action));
    }
    TaskHandle every(double interval, Action action) override {
        return std::make_unique<TimerTask>(interval, true, std::move(action));
    }

private:
    QElapsedTimer clock_;
};

}  // namespace

Scheduler& Scheduler::system() {
    static SystemScheduler scheduler;
    return scheduler;
}

struct VirtualScheduler::Entry {
    double due = 0;
    double interval = 0;  // zero: runs once
    uint64_t sequence = 0;
    Action action;
    bool cancelled = false;
};

namespace {

class VirtualTask : public ScheduledTask {
public:
    explicit VirtualTask(std::shared_ptr<VirtualScheduler::Entry> entry) : entry_(std::move(entry)) {}
    ~VirtualTask() override { cancel(); }
    void cancel() override { entry_->cancelled = true; }
    bool isActive() const override { return !entry_->cancelled; }

private:
    // Shared with the scheduler's list, so the handle stays usable after the list has dropped the
    // entry.
    std::shared_ptr<VirtualScheduler::Entry> entry_;
};

}  // namespace

TaskHandle VirtualScheduler::add(double delay, double interval, Action action) {
    auto entry = std::make_shared<Entry>();
    entry->due = now_ + cleanDelay(delay);
    entry->interval = interval;
    // Breaks ties: of two entries due at the same time, the one added first runs first.
    entry->sequence = nextSequence_++;
    entry->action = std::move(action);
    entries_.push_back(entry);
    return std::make_unique<VirtualTask>(std::move(entry));
}

TaskHandle VirtualScheduler::after(double delay, Action action) { return add(delay, 0, std::move(action)); }

TaskHandle VirtualScheduler::every(double interval, Action action) {
    // A repeating task needs a positive period, or advancing would never end.
    const double period = std::isfinite(interval) && interval > 0 ? interval : 1e-3;
    return add(period, period, std::move(action));
}

void VirtualScheduler::advance(double seconds) { advanceTo(now_ + cleanDelay(seconds)); }

void VirtualScheduler::advanceTo(double time) {
    // Written as a negation so that NaN returns here too, along with times already past.
    if (!(time >= now_)) return;
    for (;;) {
        // Repeated each round, because the action just run may have cancelled other entries.
        std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return e->cancelled; });
        auto next = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
        });
        if (next == entries_.end() || (*next)->due > time) break;
        // Holds its own reference: the action may add tasks, which can move the list's elements
        // and invalidate the iterator.
        std::shared_ptr<Entry> entry = *next;
        now_ = std::max(now_, entry->due);
        if (entry->interval > 0) {
            // Moved on before the action runs. With a period of 0.5 from time 0, advanceTo(1.2)
            // runs it at 0.5 and 1.0, and leaves it due at 1.5.
            entry->due += entry->interval;
            entry->sequence = nextSequence_++;
        } else {
            entry->cancelled = true;  // a one-shot task is done once it has run
        }
        // Copy: the action may cancel or replace its own handle.
        Action action = entry->action;
        action();
    }
    now_ = time;
}

int VirtualScheduler::pendingCount() const {
    // Cancelled entries stay in the list until the next advance, so its size alone would count too
    // many.
    return int(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->cancelled; }));
}

}  // namespace vantrel
