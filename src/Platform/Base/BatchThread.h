#pragma once
// A thread that works for throughput (decoding ahead into a queue, composing
// frames for the interface to pick up) marks itself as batch work: when it
// wakes it does not take the processor from the thread that woke it, which is
// usually the interface thread handing out frames or jobs in the middle of an
// event. It runs on a free processor or from the next scheduler tick on, with
// the same share of the processors as before. Threads it starts afterwards
// inherit the mark.
#include <sched.h>

namespace vantrel {

inline void markBatchThread() {
    sched_param param{};
    param.sched_priority = 0;
    // The calling thread only; where the system refuses, nothing changes.
    sched_setscheduler(0, SCHED_BATCH, &param);
}

}  // namespace vantrel
