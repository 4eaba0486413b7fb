#pragma once
// Writes an H.264 movie with AAC sound in an MP4 container: frames in the
// encoder's own 4:2:0 planes (taken from a pool, filled by the caller) at the
// output times the caller gives, in a time base of 1/6000 s, tagged BT.709
// video range; sound pulled from the caller on a thread of its own, a little
// ahead of the picture, so the file interleaves without holding much of
// either. The index goes at the front of the finished file, so a browser or
// an upload plays it before the whole file has arrived.
//
// The movie is written beside the destination and takes its name only in
// finish(): a failed or dropped encoder leaves whatever stood there as it was.
#include "Platform/Media/MediaError.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct AVFrame;

namespace vantrel {

// One picture in 4:2:0 planes (Y, U, V), from a pool it returns to when the
// encoder has let go of it.
class PlanarFrame {
public:
    PlanarFrame() = default;
    PlanarFrame(PlanarFrame&&) noexcept;
    PlanarFrame& operator=(PlanarFrame&&) noexcept;
    ~PlanarFrame();

    explicit operator bool() const { return frame_ != nullptr; }
    uint8_t* plane(int i) const;
    int stride(int i) const;
    int width() const;
    int height() const;
    // Paints the whole picture black.
    void fillBlack();

private:
    friend class Mp4Encoder;
    explicit PlanarFrame(AVFrame* f) : frame_(f) {}
    AVFrame* frame_ = nullptr;
};

struct Mp4EncoderOptions {
    int width = 0, height = 0;  // even
    int64_t bitRate = 0;        // video, bit/s
    std::string preset;         // the libx264 preset
    double expectedRate = 60;   // frames a second the encoder plans for; time stamps rule
    int threads = 0;            // the video encoder's; 0 lets it choose (1.5 per processor)
    bool audio = false;         // AAC, 48,000 Hz stereo, 192,000 bit/s
    // Prefix of the hidden file written beside the destination.
    std::string partialPrefix = ".vantrel-export-";
};

class Mp4Encoder {
public:
    static constexpr int kTimeScale = 6000;
    static constexpr int kSampleRate = 48000;

    // What failed, for callers that report each in words of their own.
    enum class Failure { start, video, audio, finishing };

    // Opens the encoders and the file beside `destination`; nothing (start)
    // when either cannot be made.
    static std::unique_ptr<Mp4Encoder> open(const std::filesystem::path& destination, const Mp4EncoderOptions& options);
    ~Mp4Encoder();
    Mp4Encoder(const Mp4Encoder&) = delete;
    Mp4Encoder& operator=(const Mp4Encoder&) = delete;

    // A frame of the movie's size to fill; empty when memory is short.
    // Callable from any thread.
    PlanarFrame takeFrame();

    // Fills `out` with up to `max` interleaved stereo frames; fewer only at
    // the end of the sound.
    using SoundSource = std::function<size_t(float* out, size_t max)>;
    // Starts encoding the sound, at most `frames` frames of it, on a thread
    // of its own. Only with `options.audio`.
    void startSound(SoundSource source, uint64_t frames);

    // Encodes a frame shown from `time` for `duration` seconds of output time
    // (times that do not increase are moved on by one tick), and writes the
    // sound up to a little past it. False on failure (failure() says which).
    bool writeVideo(PlanarFrame frame, double time, double duration);

    // Ends the streams, writes the index at the front and gives the file the
    // destination's name. False on failure (failure() says which).
    bool finish();

    std::optional<Failure> failure() const { return failure_; }
    int64_t framesWritten() const;

    struct Impl;

private:
    explicit Mp4Encoder(std::unique_ptr<Impl> d);
    std::unique_ptr<Impl> d_;
    std::optional<Failure> failure_;
};

}  // namespace vantrel
