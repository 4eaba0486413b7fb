#pragma once
// Writes sound alone as AAC in an MPEG-4 audio (M4A) file, at the rate,
// channel count and bit rate the caller chooses: small voice files for
// uploads. Samples come in as interleaved floats and are encoded as they
// arrive, so memory does not grow with the length.
//
// The file is written beside the destination and takes its name only in
// finish(); a writer that fails or is dropped unfinished leaves nothing.
#include "Platform/Media/MediaError.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace vantrel {

struct M4aOptions {
    int sampleRate = 16000;
    int channels = 1;
    int64_t bitRate = 32000;  // bit/s
};

class M4aWriter {
public:
    static MediaResult<std::unique_ptr<M4aWriter>> create(const std::filesystem::path& destination,
                                                          const M4aOptions& options = {});
    ~M4aWriter();
    M4aWriter(const M4aWriter&) = delete;
    M4aWriter& operator=(const M4aWriter&) = delete;

    // `frames` frames of interleaved samples in [-1, 1], `options.channels`
    // samples each. False after any failure (error() says which).
    bool write(const float* interleaved, size_t frames);

    // Flushes the encoder, closes the file and gives it the destination's name.
    std::optional<MediaError> finish();
    const std::optional<MediaError>& error() const;

    struct Impl;

private:
    explicit M4aWriter(std::unique_ptr<Impl> d);
    std::unique_ptr<Impl> d_;
};

}  // namespace vantrel
