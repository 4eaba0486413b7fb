#pragma once
// One worker thread that runs tasks in the order they were handed in. A device
// recorder keeps all of its capture and file state on one of these, so no
// lock guards that state and a start, pause or stop always lands between two
// frames. Dropping the queue runs what is already queued, then joins.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace vantrel {

class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }
    void async(std::function<void()> task);
    // Tasks handed in and not yet finished.
    size_t pending() const;
    // Blocks until every task handed in before this call has run.
    void drain();
    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void run();

    std::string label_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> tasks_;
    size_t running_ = 0;
    bool closing_ = false;
    std::thread thread_;
};

}  // namespace vantrel
