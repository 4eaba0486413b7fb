/*
 * Runs work from any thread on the single thread that calls run. The posting calls change the
 * shared state under the mutex and then wake the loop. Each pass checks for an exit status, moves
 * due timers behind the waiting tasks, then runs one task or sleeps until the next deadline.
 */
#include "recorder/MainQueue.h"

namespace vantrel {

MainQueue& MainQueue::shared() {
    static MainQueue queue;
    return queue;
}

void MainQueue::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void MainQueue::postAfter(double seconds, std::function<void()> task) {
    const auto when =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    {
        std::lock_guard lock(mutex_);
        timers_.emplace(when, std::move(task));
    }
    wake_.notify_one();
}

void MainQueue::quit(int status) {
    {
        std::lock_guard lock(mutex_);
        if (!exitStatus_) exitStatus_ = status;
    }
    wake_.notify_one();
}

int MainQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (exitStatus_) return *exitStatus_;
        const auto now = Clock::now();
        while (!timers_.empty() && timers_.begin()->first <= now) {
            tasks_.push_back(std::move(timers_.begin()->second));
            timers_.erase(timers_.begin());
        }
        if (!tasks_.empty()) {
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            // The lock is released while the task runs, so the task can call post, postAfter or
            // quit itself; holding it would deadlock.
            lock.unlock();
            task();
            lock.lock();
            continue;
        }
        if (timers_.empty()) wake_.wait(lock);
        else wake_.wait_until(lock, timers_.begin()->first);
    }
}

}  // namespace vantrel
