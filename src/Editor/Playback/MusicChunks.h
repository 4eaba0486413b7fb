#pragma once
// The preview's background music for one (track, output length), rendered in
// chunks of a few seconds on a thread of its own and held only near the
// playhead, so a long edit never needs its whole music in memory. The sound
// thread reads without waiting: a chunk that is not ready yet is silence, and
// asking for it queues its rendering (and the next one's, ahead of time).
#include "Model/EditorEnums.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace vantrel {

namespace detail {
class MusicStream;
}

class MusicChunks {
public:
    static constexpr double kChunkSeconds = 5;
    static constexpr size_t kChunksHeld = 6;

    MusicChunks(MusicTrack track, double duration, int sampleRate);
    ~MusicChunks();
    MusicChunks(const MusicChunks&) = delete;
    MusicChunks& operator=(const MusicChunks&) = delete;

    MusicTrack track() const { return track_; }
    double duration() const { return duration_; }
    uint64_t chunkFrames() const { return chunkFrames_; }

    // Adds nothing where the chunk is not rendered yet; never blocks on rendering.
    void read(uint64_t frame, float* left, float* right, size_t n);
    // Queues the chunk holding `frame` (and the one after it).
    void prepare(uint64_t frame);
    // Waits until the chunk holding `frame` is rendered or known to be empty
    // (tests and benchmarks).
    void waitFor(uint64_t frame);
    // Chunks held in memory now.
    size_t heldChunks() const;
    // False once the track turned out to render nothing.
    bool playable() const;

private:
    struct Chunk {
        std::vector<float> left, right;
    };
    void run(std::stop_token stop);
    std::shared_ptr<const Chunk> renderChunk(uint64_t index);
    void request(uint64_t index);

    const MusicTrack track_;
    const double duration_;
    const int sampleRate_;
    const uint64_t chunkFrames_;
    uint64_t totalChunks_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable done_;
    std::map<uint64_t, std::shared_ptr<const Chunk>> held_;
    std::set<uint64_t> wanted_;
    uint64_t newestWanted_ = 0;
    bool failed_ = false;
    // Owned by the render thread.
    std::unique_ptr<detail::MusicStream> stream_;
    uint64_t streamFrame_ = 0;
    std::jthread thread_;
};

}  // namespace vantrel
