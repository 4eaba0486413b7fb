#pragma once
// A stream of sound to the speakers, 48 kHz stereo float, pulled block by
// block from a render function. Its count of frames played is the playback
// clock: the player shows the frame that belongs to the sound being heard.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace vantrel {

class Scheduler;

class AudioOutput {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    // Fills `frames` interleaved stereo frames; runs on the output's own thread
    // (the sound server's, or the scheduler's for the silent output).
    using Render = std::function<void(float* interleaved, size_t frames)>;

    virtual ~AudioOutput() = default;

    // Starts pulling from `render`; true when the stream runs.
    virtual bool start(Render render) = 0;
    // Stops pulling; the frame counts keep their values.
    virtual void stop() = 0;
    virtual bool running() const = 0;
    // Frames handed to the device so far, and of those, frames already heard.
    // Both only grow; any thread may read them.
    virtual uint64_t renderedFrames() const = 0;
    virtual uint64_t playedFrames() const = 0;
    // True for a stream that reaches a sound server (not the silent stand-in).
    virtual bool audible() const = 0;

    // The sound server's stream when a server answers, else a silent output
    // that runs on `scheduler`'s clock.
    static std::unique_ptr<AudioOutput> open(Scheduler& scheduler);
};

}  // namespace vantrel
