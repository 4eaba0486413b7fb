#pragma once
// The output used when no sound server answers: it hears nothing but pulls
// the mix at the pace of its scheduler's clock (real time with the system
// scheduler, virtual time in tests), so playback keeps its clock. Like a
// device it renders one pull ahead of what is heard, and what is heard follows
// the scheduler's clock continuously between pulls: the clock neither steps
// with the pulls nor stands still while the thread that pulls is kept waiting.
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
    bool running() const override { return running_.load(); }
    uint64_t renderedFrames() const override { return rendered_.load(); }
    uint64_t playedFrames() const override;
    bool audible() const override { return false; }

private:
    void pull();
    // Frames heard by scheduler time `now` in the current run.
    uint64_t heardBy(double now) const;

    Scheduler& scheduler_;
    double interval_;
    Render render_;
    TaskHandle task_;
    std::atomic<bool> running_{false};
    std::atomic<double> startedAt_{0};  // scheduler time of the start
    std::atomic<uint64_t> framesAtStart_{0};
    std::atomic<uint64_t> rendered_{0};
    std::vector<float> scratch_;
};

}  // namespace vantrel
