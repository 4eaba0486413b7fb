#pragma once
// The stop protocol the camera and microphone recorders share, on the main
// thread: the first stop starts finishing, stops that come while it runs
// wait for the same end, and stops after it get the same file at once.
#include "Recording/CaptureDevices.h"

#include <vector>

namespace vantrel {

class StopLatch {
public:
    // True when the caller must start finishing now (the first stop).
    bool add(StopCompletion completion);
    // Finishing ended: every waiter gets `file`, in the order they came.
    void finish(const std::optional<std::filesystem::path>& file);

private:
    enum class State { running, stopping, done };
    State state_ = State::running;
    std::optional<std::filesystem::path> result_;
    std::vector<StopCompletion> waiters_;
};

}  // namespace vantrel
