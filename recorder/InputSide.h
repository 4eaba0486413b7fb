#pragma once

#include "recorder/CommandLine.h"

#include <memory>
#include <string>
#include <sys/types.h>

namespace vantrel {

class MainQueue;
class ProtocolWriter;
class RecorderControl;
class TakeClock;
struct TakeCounters;

/// Everything the input side of a take needs: the clock its event times are
/// measured on, the writer of its lines, its counters, the take's controls and
/// the recorded display.
struct TakeContext {
    ProtocolWriter& writer;
    TakeClock& clock;
    TakeCounters& counters;
    RecorderControl& control;
    MainQueue& mainQueue;
    /// The command-line options; dispX..dispH place pointer positions on the display.
    RecordOptions options;
    /// The X display name the capture uses (the DISPLAY variable).
    std::string xDisplay;
    /// The process whose windows are left out and whose presence enables the
    /// pause hot key (VANTREL_EXCLUDE_PID); 0 when unset.
    pid_t excludePid{};
    bool excludePidSet{};
};

/// The input monitors, hot keys and tray item of one take. Installed once, right
/// after "ready" and before the command reader; lives until the process ends.
class InputSide {
public:
    virtual ~InputSide() = default;
    /// Writes an "m" line with the pointer's place now at take time `takeTime`,
    /// whether or not events are taken (a pause and a resume mark it). Any thread.
    virtual void markPointer(double takeTime) = 0;
    /// The take has stopped or fails: the hot keys go back to the other
    /// programs (the X server would also free them when the process ends).
    /// On the main queue.
    virtual void releaseHotKeys() = 0;
};

/// Installs the input side for a take; may return nullptr when there is nothing to watch.
std::unique_ptr<InputSide> installInputSide(const TakeContext& context);

/// "--cursor-probe": prints the cursor line; returns the exit status.
int runCursorProbe();
/// "--cursor-self-test": checks the cursor classifier; returns the exit status.
int runCursorSelfTest();

}  // namespace vantrel
