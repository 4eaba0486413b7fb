#pragma once
// Streams the first audio track of a local media file as 32-bit float samples
// at a chosen rate, mono or stereo, one decoded chunk at a time, so that even an
// hour of sound never sits in memory at once.
//
// Channels are mixed here at unity gain (mono from stereo is the mean of the
// two sides, stereo from mono repeats the one side), never through the
// resampler's default matrix, so a level measured or a gain applied later keeps
// its meaning in dB.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vantrel::detail {

class AudioStreamReader {
public:
    // Opens `path` (local files only) and prepares to deliver `channels` (1 or 2)
    // at `sampleRate`. Nothing when the file cannot be opened or holds no audio
    // track; `error` then says why.
    static std::unique_ptr<AudioStreamReader> open(const std::filesystem::path& path, int channels, int sampleRate,
                                                   std::string* error = nullptr);
    ~AudioStreamReader();
    AudioStreamReader(const AudioStreamReader&) = delete;
    AudioStreamReader& operator=(const AudioStreamReader&) = delete;

    // The next converted chunk, one vector per output channel (replaced, not
    // appended). False once the track is exhausted or reading failed; `failed()`
    // tells the two apart.
    bool next(std::vector<std::vector<float>>& channels);
    bool failed() const { return failed_; }
    const std::string& errorText() const { return error_; }

    // Source time of the first delivered sample, known after the first chunk.
    double firstSampleTime() const { return firstTime_; }
    // End of the audio track in seconds as the container states it (0 when the
    // container does not say).
    double trackEnd() const { return trackEnd_; }
    int sourceSampleRate() const { return sourceRate_; }

private:
    AudioStreamReader() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool failed_ = false;
    bool finished_ = false;
    std::string error_;
    double firstTime_ = 0;
    bool haveFirstTime_ = false;
    double trackEnd_ = 0;
    int sourceRate_ = 0;

    bool decodeOne(std::vector<std::vector<float>>& out);
    void convert(const void* frame, std::vector<std::vector<float>>& out);
    void flushResampler(std::vector<std::vector<float>>& out);
};

}  // namespace vantrel::detail
