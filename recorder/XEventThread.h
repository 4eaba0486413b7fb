#pragma once
// The thread that serves one X connection of the input side or the tray item:
// it handles the connection's events as they arrive and runs a periodic step,
// until it is stopped or the connection breaks.
#include <xcb/xcb.h>

#include <atomic>
#include <functional>
#include <thread>

namespace vantrel {

class XEventThread {
public:
    using Handler = std::function<void(xcb_generic_event_t*)>;
    // Runs the periodic step; returns the host-clock time the next one is due.
    using Step = std::function<double()>;

    XEventThread() = default;
    ~XEventThread() { stop(); }
    XEventThread(const XEventThread&) = delete;
    XEventThread& operator=(const XEventThread&) = delete;

    // Serves `c` on a new thread: every event goes to `handle`, and `step` runs
    // first at host-clock time `firstStep`. False when the thread's wake-up
    // pipe cannot be made.
    bool start(xcb_connection_t* c, double firstStep, Handler handle, Step step);
    // Wakes the thread and waits for it to end. The connection stays open.
    void stop();

private:
    void run(double nextStep);

    xcb_connection_t* c_ = nullptr;
    Handler handle_;
    Step step_;
    int wake_[2] = {-1, -1};
    std::atomic<bool> quit_{false};
    std::thread thread_;
};

}  // namespace vantrel
