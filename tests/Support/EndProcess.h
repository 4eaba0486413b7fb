#pragma once
// Bounded ends of the processes a test starts: a teardown that waits on a child
// never waits forever, so a test process whose tests passed always exits.
#include <sys/types.h>

namespace vantrel::test {

/// Waits up to `seconds` for `pid` (a child of this process) to exit by itself
/// and reaps it. Its wait status, or -1 while it still runs.
int waitForExit(pid_t pid, double seconds);

/// Ends `pid` (a child of this process) and reaps it: SIGTERM, sent again every
/// quarter second while it lives, SIGKILL once `seconds` passed. A server that
/// takes the signal just before it goes to sleep (after it looked for a pending
/// end; Xvfb does) sleeps on until its next timer, minutes away: only a second
/// signal wakes it. With `group` the signals go to the process group `pid`
/// leads, so what it started ends with it. Its wait status.
int endProcess(pid_t pid, double seconds = 10, bool group = false);

}  // namespace vantrel::test
