#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace vantrel {

/// The capture program's main queue: commands, hot keys, timers, finishing the
/// movie and the exits run here, one after another, on the thread that calls
/// `run`. Any thread may post.
class MainQueue {
public:
    static MainQueue& shared();

    void post(std::function<void()> task);
    /// Runs `task` on the queue `seconds` from now.
    void postAfter(double seconds, std::function<void()> task);
    /// Makes `run` return `status` once the task that calls it has finished.
    void quit(int status);
    /// Runs tasks until `quit`; returns its status.
    int run();

private:
    using Clock = std::chrono::steady_clock;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    std::multimap<Clock::time_point, std::function<void()>> timers_;
    std::optional<int> exitStatus_;
};

}  // namespace vantrel
