#pragma once
// A look-ahead peak limiter for stereo float sound. Levelling raises quiet
// speech by up to +14 dB, and a single plosive or click would then clip; the
// limiter lowers the gain just before such a peak and lets it recover slowly,
// so the peak stays under the ceiling and the speech around it is not
// distorted. A steady loud tone gets a steady gain, not a clipped wave.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace vantrel {

class PeakLimiter {
public:
    struct Options {
        float ceilingDb = -1.0f;   // no output sample is louder than this
        double lookAhead = 0.005;  // seconds the gain starts falling before a peak
        double hold = 0.02;        // seconds the gain stays down after a peak
        double release = 0.15;     // time constant, in seconds, of the gain's return
    };

    explicit PeakLimiter(double sampleRate) : PeakLimiter(sampleRate, Options{}) {}
    PeakLimiter(double sampleRate, Options options);

    // Frames by which the output lags the input.
    size_t latency() const { return delay_.size() / 2; }
    float ceiling() const { return ceiling_; }

    // Limits `n` frames in place: frame i becomes input frame i - latency()
    // times the gain (the first latency() frames come from silence). Both
    // sides get the same gain, so the stereo picture stays where it was.
    void process(float* left, float* right, size_t n);

private:
    float ceiling_;
    size_t window_;     // frames over which the lowest needed gain is taken
    size_t smoothing_;  // frames over which the gain's fall is spread
    double releaseCoef_;

    uint64_t frame_ = 0;
    std::deque<std::pair<uint64_t, float>> minimum_;  // (frame, needed gain), needed gains rising
    double released_ = 1.0;
    std::vector<double> recent_;  // the last `smoothing_` released gains
    size_t recentAt_ = 0;
    double recentSum_;
    std::vector<float> delay_;  // interleaved frames waiting for their gain
    size_t delayAt_ = 0;
};

}  // namespace vantrel
