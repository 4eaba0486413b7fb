#pragma once
// Watches the user's input across the whole X session while a take runs:
// XInput2 raw events on the root window for presses, keys and scrolls, a
// pointer poll at the line rate (pointer warps and some injected moves make no
// raw motion), and XFixes cursor-change notifications for the cursor's shape.
// Of all that input it takes only the hot keys from the other programs.
// Everything it sees goes to an
// `InputEvents`, on the monitor's own thread, so pointer lines leave within a
// few milliseconds of the event even while the encoder keeps the cores busy.
#include "recorder/InputEvents.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace vantrel {

class InputMonitor {
public:
    struct Options {
        DisplayRect display;
        bool pauseHotKey = false;  // Ctrl+Alt+P pauses and resumes
        std::string xDisplay;      // empty: $DISPLAY
        // Act as if the server lacked these extensions (Xvfb cannot run
        // without XInput2, and without XFixes it fails on the first client
        // that disconnects, so the degraded paths are tested this way).
        bool ignoreXInput = false, ignoreXFixes = false;
    };

    // Lines are written and the take's controls called on the monitor's thread.
    InputMonitor(InputEvents::Take take, Options options);
    ~InputMonitor();
    InputMonitor(const InputMonitor&) = delete;
    InputMonitor& operator=(const InputMonitor&) = delete;

    // Connects and starts watching. A server without XInput2 or XFixes gets a
    // "warn" line and the take goes on with what is there; false only when the
    // X server cannot be reached at all (also with a "warn" line).
    // Where XInput2 lets the hot keys be watched, they are also grabbed from
    // the X server (see HotKeyGrab); a hot key another program holds gets a
    // "warn" line naming it and still acts.
    bool start();
    // Gives the hot keys back to the other programs: the take has stopped.
    // The monitor goes on watching. Any thread.
    void releaseHotKeys();
    void stop();

    // An "m" line with the pointer's place now at take time `takeTime`, also
    // while paused (see InputEvents::pointerAt). Any thread, after start().
    void markPointer(double takeTime);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace vantrel
