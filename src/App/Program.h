#pragma once
// The windowed program from its application object to its last moment: the
// hand-over to a copy that already runs, the launch, the event loop, and the
// way out. Whatever still works when the event loop ends (speech
// recognition, AI plans, measuring, the web service, the recovery of takes)
// is told to stop; the process ends soon after its last window, whatever
// that work was doing.
#include <functional>

namespace vantrel {

class AppDelegate;

namespace Program {

// How long the work left at quit is given to stop before the process ends
// without it.
inline constexpr int workQuitWaitMs = 1500;

// Runs the windowed application and returns its exit status: 0, also when a
// copy that runs took the hand-over; 2 for an argument Vantrel does not take.
// `launched` runs on the main thread right after the launch (test programs
// drive the application from there).
int run(int& argc, char** argv, const std::function<void(AppDelegate&)>& launched = {});

}  // namespace Program
}  // namespace vantrel
