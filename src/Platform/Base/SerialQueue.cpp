/*
 * Passes tasks through a deque to a single thread that takes them from the front, one at a time.
 * One mutex guards the deque, the closing flag and the running count, and a condition variable
 * wakes the thread when either of the first two changes.
 */
#include "Platform/Base/SerialQueue.h"

#include <pthread.h>

namespace vantrel {

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
    thread_ = std::thread([this] { run(); });
    // Thread names are at most 15 characters; the label shows in debuggers.
    pthread_setname_np(thread_.native_handle(), label_.substr(0, 15).c_str());
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SerialQueue::async(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    changed_.notify_all();
}

size_t SerialQueue::pending() const {
    std::lock_guard lock(mutex_);
    // Two tasks waiting and one under way give 3, since the running one has already left the
    // deque.
    return tasks_.size() + running_;
}

void SerialQueue::drain() {
    // On the worker itself the wait would never end: the marker task can't run before the current
    // task returns.
    if (isCurrent()) return;
    std::mutex doneMutex;
    std::condition_variable done;
    bool ran = false;
    async([&] {
        std::lock_guard lock(doneMutex);
        ran = true;
        done.notify_all();
    });
    std::unique_lock lock(doneMutex);
    done.wait(lock, [&] { return ran; });
}

void SerialQueue::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return closing_ || !tasks_.empty(); });
            if (tasks_.empty()) return;  // closing, nothing left
            task = std::move(tasks_.front());
            tasks_.pop_front();
            running_ = 1;
        }
        // Called without the lock, so a task may itself call async() or pending().
        task();
        std::lock_guard lock(mutex_);
        running_ = 0;
    }
}

}  // namespace vantrel
