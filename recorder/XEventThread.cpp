/*
 * Runs one loop that sleeps in poll until X data, a wake-up byte or the next step is due, then
 * drains the events and steps. Handler and step both run on this thread, so they never overlap;
 * stop() joins it and must be called from another thread.
 */
#include "recorder/XEventThread.h"

#include "recorder/TakeClock.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace vantrel {

bool XEventThread::start(xcb_connection_t* c, double firstStep, Handler handle, Step step) {
    c_ = c;
    handle_ = std::move(handle);
    step_ = std::move(step);
    if (::pipe(wake_) != 0) return false;
    thread_ = std::thread([this, firstStep] { run(firstStep); });
    return true;
}

void XEventThread::stop() {
    if (thread_.joinable()) {
        // Set before the byte is written, so the woken loop sees it.
        quit_ = true;
        [[maybe_unused]] auto n = ::write(wake_[1], "x", 1);
        thread_.join();
    }
    for (int& fd : wake_)
        if (fd >= 0) ::close(fd), fd = -1;
}

void XEventThread::run(double nextStep) {
    const int fd = xcb_get_file_descriptor(c_);
    while (!quit_.load()) {
        xcb_flush(c_);
        // Rounds up, so poll does not wake just before the step and spin: 0.2 ms left gives a wait
        // of 1 ms.
        const int waitMs = std::max(0, int((nextStep - hostClockNow()) * 1000.0 + 0.999));
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        ::poll(fds, 2, waitMs);
        if (quit_.load() || xcb_connection_has_error(c_)) break;
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
            handle_(ev);
            std::free(ev);
        }
        if (hostClockNow() >= nextStep) nextStep = step_();
    }
}

}  // namespace vantrel
