#pragma once
// Sound to the sound server's default sink through libpulse. The stream asks
// for about 40 ms of buffering, so what the player shows stays close to what
// is heard and a jump is heard within a few blocks. The thread that renders
// the blocks asks for a modest realtime priority (RealtimePriority).
#include "Platform/Audio/AudioOutput.h"

#include <atomic>
#include <memory>
#include <vector>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace vantrel {

class PulseAudioOutput final : public AudioOutput {
public:
    // Nothing when no sound server answers within `seconds`.
    static std::unique_ptr<PulseAudioOutput> connect(double seconds = 2);
    ~PulseAudioOutput() override;
    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    bool start(Render render) override;
    void stop() override;
    bool running() const override { return running_.load(); }
    uint64_t renderedFrames() const override { return rendered_.load(); }
    uint64_t playedFrames() const override;
    bool audible() const override { return true; }

private:
    PulseAudioOutput() = default;
    static void onWrite(pa_stream* s, size_t bytes, void* user);
    static void onState(void* user);
    void write(size_t bytes);
    void disconnectStream();

    pa_threaded_mainloop* loop_{};
    pa_context* context_{};
    pa_stream* stream_{};
    Render render_;
    std::atomic<bool> running_{false};
    std::atomic<uint64_t> rendered_{0};
    // Frames heard at the host time of the last write; read between writes by
    // adding the time passed since, never beyond what was rendered.
    std::atomic<uint64_t> playedAtStamp_{0};
    std::atomic<double> stamp_{0};
    std::vector<float> scratch_;
    bool threadRaised_ = false;  // the mainloop thread asked for its priority
};

}  // namespace vantrel
