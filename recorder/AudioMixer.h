#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace vantrel {

/// Lines up the captured audio of several sources (system audio, microphone) on
/// the host clock and mixes them. Positions are absolute sample indices of the
/// host clock: index = host seconds × rate.
class AudioMixer {
public:
    AudioMixer(int sources, int rate, int channels);

    /// From the audio thread: `frames` interleaved samples of `source` whose first
    /// sample was captured at `hostStart`; `data` may be null for a hole (silence).
    void push(int source, double hostStart, const float* data, int frames);

    /// End of the audio that every live source has delivered (a source that lags
    /// more than `kLagLimit` behind the others is not waited for).
    int64_t readyEnd() const;

    /// Mixed samples for [from, to), appended to `out`; a source without audio
    /// there is silent. Everything before `to` is dropped afterwards.
    void pull(int64_t from, int64_t to, std::vector<float>& out);

    /// Drops everything before `index` (nothing is recorded there).
    void discardBefore(int64_t index);

    int rate() const { return rate_; }
    static constexpr double kLagLimit = 0.3;      // seconds
    static constexpr double kResyncLimit = 0.04;  // seconds of drift before a stream is re-placed

private:
    struct Track {
        bool seen{};
        int64_t start{};  // index of buffer.front()
        std::deque<float> buffer;
    };
    int64_t endOf(const Track& t) const { return t.start + int64_t(t.buffer.size()) / channels_; }
    void trim(Track& t, int64_t index);

    const int rate_;
    const int channels_;
    mutable std::mutex mutex_;
    std::vector<Track> tracks_;
};

}  // namespace vantrel
