#pragma once
// VANTREL_EXCLUDE_PID: the application's process id, whose windows are left out
// of the recording and whose presence turns on the pause hot key.
#include <string>
#include <sys/types.h>

namespace vantrel {

struct ExcludeProcess {
    pid_t pid{};
    bool set{};           // a usable process id was given
    std::string warning;  // for a "warn" line when the value was no process id
};

// Reads the variable's value (nullptr when unset). Only a plain positive decimal
// number that fits a process id counts; anything else is ignored as if unset,
// with a warning, so a stray value can neither hide windows nor arm the hot key.
ExcludeProcess readExcludeProcess(const char* value);

}  // namespace vantrel
