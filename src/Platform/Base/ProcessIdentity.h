#pragma once
// Names one run of one process so that a later look can tell whether that very
// run still goes on: a process id alone is reused, so the identity also holds
// the process's start time (in clock ticks since boot) and the boot it ran in.
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

namespace vantrel {

struct ProcessIdentity {
    int pid{};
    uint64_t started{};  // clock ticks after boot, as the kernel keeps them
    std::string boot;    // the kernel's id of this boot
    bool operator==(const ProcessIdentity&) const = default;

    // The calling process.
    static ProcessIdentity self();
    // The process `pid` as it is now; nothing when there is no such process.
    static std::optional<ProcessIdentity> of(pid_t pid);

    // True while this run of the process is alive: same boot, same id, same
    // start time, and not a zombie that only waits to be collected.
    bool isRunning() const;
};

}  // namespace vantrel
