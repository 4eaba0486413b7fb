/*
 * Renders a music track in fixed-size chunks on a worker thread while another thread copies
 * finished samples out. prepare() and read() put chunk indexes into a wanted set and wake the
 * worker; run() picks one, renders it through renderChunk() and moves it to the held map, dropping
 * distant chunks. The mutex covers both sets but is released during rendering, so readers are kept
 * out only for short bookkeeping.
 */
#include "Editor/Playback/MusicChunks.h"

#include "Audio/MusicSynth.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

MusicChunks::MusicChunks(MusicTrack track, double duration, int sampleRate)
    : track_(track), duration_(duration), sampleRate_(sampleRate), chunkFrames_(uint64_t(kChunkSeconds * sampleRate)) {
    // At least one frame is assumed, so a zero or negative duration still gives one chunk. 12 s at
    // 48000 Hz is 576000 frames, which rounds up to 3 chunks of 240000.
    const double frames = std::max(1.0, std::ceil(std::max(0.0, duration) * sampleRate));
    totalChunks_ = uint64_t((frames + double(chunkFrames_) - 1) / double(chunkFrames_));
    // Started last, because run() relies on totalChunks_ being set.
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

MusicChunks::~MusicChunks() {
    thread_.request_stop();
    wake_.notify_all();
}

// The caller holds mutex_ and wakes the worker itself. Asking again for a queued chunk makes it
// the newest.
void MusicChunks::request(uint64_t index) {
    if (index >= totalChunks_ || held_.count(index)) return;
    wanted_.insert(index);
    newestWanted_ = index;
}

void MusicChunks::prepare(uint64_t frame) {
    const uint64_t index = frame / chunkFrames_;
    {
        std::lock_guard lock(mutex_);
        request(index);
        request(index + 1);
    }
    wake_.notify_all();
}

// Leaves the buffers untouched wherever no chunk is held, so silence there depends on the caller
// having cleared them.
void MusicChunks::read(uint64_t frame, float* left, float* right, size_t n) {
    bool queued = false;
    {
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock()) return;  // the renderer is storing a chunk: one block of silence
        size_t done = 0;
        while (done < n) {
            const uint64_t f = frame + done;
            const uint64_t index = f / chunkFrames_;
            const uint64_t inChunk = f % chunkFrames_;
            // A block may cross a boundary: with 240000-frame chunks, 512 frames from 239900 take
            // 100 from chunk 0 and 412 from chunk 1.
            const size_t take = size_t(std::min<uint64_t>(n - done, chunkFrames_ - inChunk));
            auto it = held_.find(index);
            if (it != held_.end()) {
                const auto& c = *it->second;
                const size_t have = inChunk < c.left.size() ? std::min<size_t>(take, c.left.size() - inChunk) : 0;
                std::copy_n(c.left.begin() + long(inChunk), have, left + done);
                std::copy_n(c.right.begin() + long(inChunk), have, right + done);
                // Halfway through a chunk the next one is asked for.
                if (inChunk + take > chunkFrames_ / 2 && !held_.count(index + 1) && index + 1 < totalChunks_ &&
                    !wanted_.count(index + 1)) {
                    request(index + 1);
                    queued = true;
                }
            } else if (index < totalChunks_ && !wanted_.count(index)) {
                request(index);
                queued = true;
            }
            done += take;
        }
    }
    if (queued) wake_.notify_all();
}

void MusicChunks::waitFor(uint64_t frame) {
    prepare(frame);
    const uint64_t index = frame / chunkFrames_;
    std::unique_lock lock(mutex_);
    // Failure and indexes past the end count as done, since neither will ever put a chunk in
    // held_.
    done_.wait(lock, [&] { return failed_ || index >= totalChunks_ || held_.count(index); });
}

size_t MusicChunks::heldChunks() const {
    std::lock_guard lock(mutex_);
    return held_.size();
}

bool MusicChunks::playable() const {
    std::lock_guard lock(mutex_);
    return !failed_;
}

// Renders chunk `index` with the stream, which only goes forward: a chunk
// behind it starts the song again and skips ahead.
std::shared_ptr<const MusicChunks::Chunk> MusicChunks::renderChunk(uint64_t index) {
    const uint64_t first = index * chunkFrames_;
    if (!stream_ || streamFrame_ > first) {
        stream_ = MusicSynth::detail::stream(track_, duration_, sampleRate_);
        streamFrame_ = 0;
        if (!stream_) return nullptr;
    }
    const uint64_t total = stream_->frameCount();
    std::vector<float> skipL, skipR;
    while (streamFrame_ < first && streamFrame_ < total) {
        // Skipped samples are generated in small blocks and discarded, which bounds the scratch
        // buffers.
        const size_t n = size_t(std::min<uint64_t>({first - streamFrame_, total - streamFrame_, 8192}));
        skipL.resize(n);
        skipR.resize(n);
        stream_->generate(skipL.data(), skipR.data(), n);
        streamFrame_ += n;
    }
    auto chunk = std::make_shared<Chunk>();
    // A chunk starting at or past the stream's end is stored empty, so it isn't queued again.
    const size_t n = size_t(std::min<uint64_t>(chunkFrames_, total > first ? total - first : 0));
    chunk->left.resize(n);
    chunk->right.resize(n);
    if (n > 0) stream_->generate(chunk->left.data(), chunk->right.data(), n);
    streamFrame_ += n;
    return chunk;
}

void MusicChunks::run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, stop, [&] { return !wanted_.empty(); });
        if (stop.stop_requested()) return;
        // The chunk asked for last is the one the playhead needs; older asks
        // (behind a seek) wait their turn.
        uint64_t index = wanted_.count(newestWanted_) ? newestWanted_ : *wanted_.begin();
        // prepare() on chunk 4 queues 4 and 5, leaving 5 newest; stepping back renders 4 first.
        if (wanted_.count(newestWanted_) && newestWanted_ > 0 && wanted_.count(newestWanted_ - 1))
            index = newestWanted_ - 1;
        lock.unlock();
        // The index stays in wanted_ meanwhile, which keeps read() from queuing it twice. Only
        // this thread writes failed_, so reading it unlocked is fine.
        auto chunk = failed_ ? nullptr : renderChunk(index);
        lock.lock();
        wanted_.erase(index);
        if (!chunk) {
            failed_ = true;
            wanted_.clear();
        } else {
            held_[index] = std::move(chunk);
            // Only the chunks nearest the newest one stay.
            while (held_.size() > kChunksHeld) {
                // Distance is counted from the chunk just stored: adding 6 to 0 through 5 drops 0.
                auto far = std::max_element(held_.begin(), held_.end(), [&](const auto& a, const auto& b) {
                    auto dist = [&](uint64_t i) { return i > index ? i - index : index - i; };
                    return dist(a.first) < dist(b.first);
                });
                held_.erase(far);
            }
        }
        // Also signalled after a failure, so waitFor() doesn't hang.
        done_.notify_all();
    }
}

}  // namespace vantrel
