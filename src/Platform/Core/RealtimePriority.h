#pragma once
// A modest realtime priority for the few threads whose lateness is seen and
// heard: the preview's display thread while it plays and its sound thread. A
// thread gets round-robin realtime scheduling at a low priority where the
// process may set that itself (a realtime limit or the privilege to raise
// priorities), else through the desktop's realtime service (RealtimeKit on
// the system bus) where it is offered; elsewhere it runs unchanged. Threads
// started by a raised thread never inherit the priority.
//
// Requests are carried out in order on a thread of their own, so asking never
// waits for the service. Where the service granted it, the kernel's limit on
// realtime time without a pause applies; a thread that runs that long is
// returned to normal scheduling, never ended.
#include <sys/types.h>

namespace vantrel::RealtimePriority {

// Below the sound server's own threads, so it is never kept waiting by ours.
constexpr int kPriority = 4;

enum class Granted { none, direct, service };

// The calling thread's id, as the scheduler knows it.
pid_t currentThread();

// Asks for the priority for thread `tid` of this process.
void raise(pid_t tid);
// Returns thread `tid` to normal scheduling (when it was raised).
void lower(pid_t tid);
// Waits until every request made so far was carried out (tests, benchmarks).
void settle();

// How the last request to raise `tid` ended.
Granted grantedTo(pid_t tid);
// The thread runs with a realtime policy now.
bool isRealtime(pid_t tid);

}  // namespace vantrel::RealtimePriority
