/*
 * Keeps a queue of samples for each source, placed by absolute sample index, and sums them into
 * one stream. push() appends captured chunks, readyEnd() tells how far the mix can go, and pull()
 * mixes a range and drops what lies before its end. One mutex guards the tracks, so pushing and
 * pulling may happen on different threads.
 */
#include "recorder/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

AudioMixer::AudioMixer(int sources, int rate, int channels)
    : rate_(rate), channels_(channels), tracks_(size_t(sources)) {}

// Needs the mutex held. With start 1000 and 480 frames, index 1200 drops 200 frames; index 2000
// drops all 480 and moves start on to 2000, so the emptied track still remembers what was given
// out.
void AudioMixer::trim(Track& t, int64_t index) {
    if (index <= t.start) return;
    const int64_t drop = std::min<int64_t>(index - t.start, int64_t(t.buffer.size()) / channels_);
    t.buffer.erase(t.buffer.begin(), t.buffer.begin() + drop * channels_);
    t.start += drop;
    if (t.buffer.empty()) t.start = std::max(t.start, index);
}

void AudioMixer::push(int source, double hostStart, const float* data, int frames) {
    if (source < 0 || size_t(source) >= tracks_.size() || frames <= 0) return;
    const auto index = int64_t(std::llround(hostStart * rate_));
    std::lock_guard lock(mutex_);
    Track& t = tracks_[size_t(source)];
    if (!t.seen) {
        t.seen = true;
        t.start = index;
    } else {
        // The stream is taken as continuous; only a real gap (the server
        // dropped or suspended audio) places it anew, with silence in between,
        // and audio that comes after its place was already given out (as
        // silence, for a stalled source) is dropped rather than shifted.
        const int64_t end = endOf(t);
        // At 48000 Hz this is 1920 samples. Smaller differences are jitter in the stamps, and the
        // chunk is simply appended.
        const auto limit = int64_t(kResyncLimit * rate_);
        if (index - end > limit) {
            t.buffer.insert(t.buffer.end(), size_t((index - end) * channels_), 0.0f);
        } else if (end - index > limit) {
            // With end 50000, index 47000 and 4800 frames, the first 3000 are skipped and 1800 are
            // appended at 50000.
            const int64_t skip = end - index;
            if (skip >= frames) return;
            if (data) data += skip * channels_;
            frames -= int(skip);
        }
    }
    if (data) t.buffer.insert(t.buffer.end(), data, data + size_t(frames) * size_t(channels_));
    else t.buffer.insert(t.buffer.end(), size_t(frames) * size_t(channels_), 0.0f);
    // Nobody pulls while the take is paused: keep at most ten seconds.
    const int64_t keep = int64_t(10) * rate_;
    if (endOf(t) - t.start > keep) trim(t, endOf(t) - keep);
}

int64_t AudioMixer::readyEnd() const {
    std::lock_guard lock(mutex_);
    int64_t newest = INT64_MIN;
    for (const Track& t : tracks_)
        if (t.seen) newest = std::max(newest, endOf(t));
    // No source has delivered yet; callers must expect this value.
    if (newest == INT64_MIN) return INT64_MIN;
    int64_t ready = newest;
    // 14400 samples at 48000 Hz. Ends of 100000 and 95000 give 95000; with 100000 and 80000 the
    // second counts as stalled and the result is 100000.
    const auto lagLimit = int64_t(kLagLimit * rate_);
    for (const Track& t : tracks_)
        if (t.seen && newest - endOf(t) <= lagLimit) ready = std::min(ready, endOf(t));
    return ready;
}

void AudioMixer::pull(int64_t from, int64_t to, std::vector<float>& out) {
    if (to <= from) return;
    // `out` may already hold samples; they are neither mixed into nor clamped.
    const size_t base = out.size();
    out.resize(base + size_t(to - from) * size_t(channels_), 0.0f);
    std::lock_guard lock(mutex_);
    for (Track& t : tracks_) {
        if (!t.seen) continue;
        const int64_t lo = std::max(from, t.start);
        const int64_t hi = std::min(to, endOf(t));
        for (int64_t i = lo; i < hi; ++i)
            for (int c = 0; c < channels_; ++c)
                out[base + size_t((i - from) * channels_ + c)] += t.buffer[size_t((i - t.start) * channels_ + c)];
        trim(t, to);
    }
    // Clamped only after all sources are summed: 0.8 and 0.7 make 1.5, which becomes 1.
    for (size_t i = base; i < out.size(); ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioMixer::discardBefore(int64_t index) {
    std::lock_guard lock(mutex_);
    for (Track& t : tracks_)
        if (t.seen) trim(t, index);
}

}  // namespace vantrel
