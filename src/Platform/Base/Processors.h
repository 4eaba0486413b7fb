#pragma once
// Processors this process may run on (its affinity mask), at least 1: the
// number worker pools size themselves by, so that a process held to two cores
// does not start eight threads.
#include <sched.h>

namespace vantrel {

inline int usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    return 1;
}

}  // namespace vantrel
