/*
 * Polls a child with non-blocking waits against a steady-clock deadline, so wall-clock changes
 * cannot stretch or cut the time limit. Both entry points share one reaping helper; the forceful
 * one adds repeated signals and, after the deadline, a kill followed by a blocking wait.
 */
#include "EndProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrel::test {

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration toDuration(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The wait status once reaped, -1 while it runs, -2 when it is no child (any more).
int reap(pid_t pid) {
    int status = 0;
    pid_t r;
    while ((r = waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {}
    if (r == pid) return status;
    return r == 0 ? -1 : -2;
}

}  // namespace

int waitForExit(pid_t pid, double seconds) {
    if (pid <= 0) return -1;
    const auto deadline = Clock::now() + toDuration(seconds);
    for (;;) {
        const int status = reap(pid);
        // Also leaves on -2, so a pid that is no child does not use up the whole time limit.
        if (status != -1) return status;
        if (Clock::now() >= deadline) return -1;
        usleep(5'000);
    }
}

int endProcess(pid_t pid, double seconds, bool group) {
    if (pid <= 0) return -1;
    // A negative pid makes kill() address the whole process group.
    const pid_t target = group ? -pid : pid;
    const auto start = Clock::now();
    const auto deadline = start + toDuration(seconds);
    // Due at once: the first pass signals, unless reap() already collected the child.
    auto nextSignal = start;
    for (;;) {
        const int status = reap(pid);
        if (status != -1) return status;
        const auto now = Clock::now();
        if (now >= deadline) break;
        if (now >= nextSignal) {
            kill(target, SIGTERM);
            nextSignal = now + std::chrono::milliseconds(250);
        }
        usleep(5'000);
    }
    kill(target, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

}  // namespace vantrel::test
