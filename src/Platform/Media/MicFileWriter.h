#pragma once
// Writes the microphone of a take: AAC at 48 kHz, one channel, 128 kbit/s in
// an MPEG-4 audio file (".m4a"). Samples follow each other without gaps; the
// caller pads silence or skips samples to keep them at their times. While it
// records the file is a fragmented one that a crash leaves readable (see
// CaptureFile.h); it takes its name only in finish(); dropped unfinished,
// nothing is left.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace vantrel {

class MicFileWriter {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int64_t kBitRate = 128'000;

    static std::unique_ptr<MicFileWriter> create(const std::filesystem::path& destination,
                                                 std::string* error = nullptr);
    ~MicFileWriter();

    // Mono float samples in [-1, 1].
    bool write(const float* samples, size_t count);
    bool writeSilence(size_t count);
    // Samples handed in so far.
    int64_t position() const { return position_; }
    // Ends the file: true once it is in place under its destination. Else,
    // once anything was recorded, the recorded file stays at
    // CaptureFile::partialOf(destination), readable up to its last whole
    // fragment, and finishProblem() says why.
    bool finish();
    const std::string& finishProblem() const;

    struct Impl;

private:
    MicFileWriter();
    std::unique_ptr<Impl> d_;
    int64_t position_ = 0;
};

}  // namespace vantrel
