#pragma once
// Work that runs on a thread of its own beside the application (asking the
// sound server, joining a take's parts) and that the application never
// outlives: when the application object is torn down, every job still running
// is asked to stop and waited for, before the application goes. So no job
// posts to, or runs past, an application that is gone; a job that has been
// asked to stop leaves its work for another time. Once the process quits
// (Quitting), every job is asked to stop and no new one starts.
#include <chrono>
#include <functional>

namespace vantrel {

class BackgroundJobs {
public:
    // True once the application is being torn down or the process quits:
    // the job should end within a tenth of a second.
    using Stopped = std::function<bool()>;
    using Job = std::function<void(const Stopped& stopped)>;

    // Runs `job` on a new thread. False, and the job never runs, without an
    // application to hand its answers to or once the process quits.
    static bool start(Job job);
    // Jobs started and not yet ended.
    static int running();
    // Asks every job to stop and waits until each has ended. The
    // application's teardown calls it; later jobs run again.
    static void stopAll();
    // Asks every job to stop and waits for them up to `limit`: false when one
    // still runs then (its thread is left to the end of the process, which
    // must then end without tearing the application down).
    static bool stopAll(std::chrono::milliseconds limit);
};

}  // namespace vantrel
