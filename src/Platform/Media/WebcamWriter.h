#pragma once
// Writes the webcam of a take: H.264 at 8 Mbit/s in a QuickTime movie, each
// frame at the output time the caller gives. While it records the file is a
// fragmented one that a crash leaves readable (see CaptureFile.h); it takes
// its name only in finish(); a writer dropped unfinished leaves nothing behind.
#include "Platform/Media/CameraSource.h"

#include <filesystem>
#include <memory>
#include <string>

namespace vantrel {

class WebcamWriter {
public:
    static constexpr int64_t kBitRate = 8'000'000;

    // Nothing (and `error` says why) when the encoder or the file cannot be made.
    static std::unique_ptr<WebcamWriter> create(const std::filesystem::path& destination, int width, int height,
                                                std::string* error = nullptr);
    ~WebcamWriter();

    // A frame shown from `time` seconds of the file on; times must increase
    // (a time at or before the previous one is moved on by one tick).
    bool write(const CameraFrame& frame, double time);
    // Ends the file: true once it is in place under its destination. Else,
    // once anything was recorded, the recorded file stays at
    // CaptureFile::partialOf(destination), readable up to its last whole
    // fragment, and finishProblem() says why.
    bool finish();
    const std::string& finishProblem() const;
    int64_t framesWritten() const { return frames_; }

    struct Impl;

private:
    WebcamWriter();
    std::unique_ptr<Impl> d_;
    int64_t frames_ = 0;
};

}  // namespace vantrel
