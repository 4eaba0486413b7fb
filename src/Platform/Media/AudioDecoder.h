#pragma once
// Decodes the sound of a local media file to interleaved float samples at the
// rate and channel count the caller asks for, a chunk at a time, so memory
// does not grow with the file's length.
#include "Platform/Media/MediaError.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct AudioFormat {
    int sampleRate = 48000;
    int channels = 2;  // mono sources are copied to every channel at full level;
                       // a mono output is the average of the source channels
    bool operator==(const AudioFormat&) const = default;
};

struct AudioInfo {
    int sampleRate = 0;    // the stream's own
    int channels = 0;      // the stream's own
    double duration = 0;   // seconds; the stream's, else the container's
    double startTime = 0;  // time of the stream's first sample, seconds
    std::string codec;
};

class AudioDecoder {
public:
    // Opens the first audio stream of a local file (same rules as MovieReader).
    static MediaResult<std::unique_ptr<AudioDecoder>> open(const std::string& path, const AudioFormat& format = {});
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    const AudioInfo& info() const;
    const AudioFormat& format() const;

    // Up to `maxFrames` frames (a frame is one sample per channel) written to
    // `out`, interleaved; fewer only at the end of the stream. Returns the
    // number of frames written; 0 at the end or after an error (see error()).
    size_t read(float* out, size_t maxFrames);
    // The same, into a new buffer of frames × channels samples.
    std::vector<float> read(size_t maxFrames);

    // The next read starts with the sample at time t (seconds on the file's
    // timeline).
    bool seek(double t);
    // Time of the next sample that read() gives.
    double position() const;

    const std::optional<MediaError>& error() const;

    struct Impl;

private:
    explicit AudioDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d_;
};

}  // namespace vantrel
