#pragma once
// The output used when no sound server answers: it hears nothing but pulls
// the mix at the pace of its scheduler's clock (real time with the system
// scheduler, virtual time in tests), so playback keeps its clock.
#include "Platform/Audio/AudioOutput.h"
#include "Platform/Core/Scheduler.h"

#include <atomic>
#include <vector>

namespace vantrel {

class NullAudioOutput final : public AudioOutput {
public:
    // Pulls every `interval` seconds of the scheduler's clock.
    explicit NullAudioOutput(Scheduler& scheduler, double interval = 0.01);

    bool start(Render render) override;
    void stop() override;
    bool running() const override { return bool(task_); }
    uint64_t renderedFrames() const override { return frames_.load(); }
    uint64_t playedFrames() const override { return frames_.load(); }
    bool audible() const override { return false; }

private:
    void pull();

    Scheduler& scheduler_;
    double interval_;
    Render render_;
    TaskHandle task_;
    double startedAt_ = 0;  // scheduler time of the start
    uint64_t framesAtStart_ = 0;
    std::atomic<uint64_t> frames_{0};
    std::vector<float> scratch_;
};

}  // namespace vantrel
