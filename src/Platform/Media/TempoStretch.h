#pragma once
// Plays stereo sound faster or slower without changing its pitch, through
// FFmpeg's atempo filter. One filter covers 0.5x to 100x; other rates chain
// several, each within that range.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vantrel {

class TempoStretch {
public:
    // Nothing when the filter graph cannot be made (`error` says why).
    static std::unique_ptr<TempoStretch> make(double rate, int sampleRate, std::string* error = nullptr);
    ~TempoStretch();
    TempoStretch(const TempoStretch&) = delete;
    TempoStretch& operator=(const TempoStretch&) = delete;

    // The factors of the chain for `rate` (source seconds per output second).
    static std::vector<double> chain(double rate);

    // Feeds `n` frames; the stretched sound so far is appended to `outL`, `outR`.
    bool push(const float* left, const float* right, size_t n, std::vector<float>& outL, std::vector<float>& outR);
    // Ends the input and appends the rest.
    bool finish(std::vector<float>& outL, std::vector<float>& outR);

private:
    TempoStretch() = default;
    struct Impl;
    std::unique_ptr<Impl> d_;
    bool drain(std::vector<float>& outL, std::vector<float>& outR);
};

}  // namespace vantrel
