#pragma once
// Writes small movies: BGRA pictures encoded with libx264 or MPEG-4 part 2,
// with optional AAC or PCM sound, into MP4 or MOV (chosen by the extension).
// Tests and tools use it to make the movies they read back.
//
// The file appears at its path only when finish() succeeds; until then it is
// written to a hidden temporary file in the same folder, which is removed when
// the writer is dropped unfinished.
#include "Platform/Media/MediaError.h"
#include "Platform/Media/VideoInfo.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vantrel {

struct MovieWriterOptions {
    enum class VideoCodec { h264, mpeg4 };
    enum class AudioCodec { aac, pcm };  // pcm is 16-bit and needs a .mov file

    int width = 0, height = 0;  // even numbers
    int fpsNum = 30, fpsDen = 1;
    VideoCodec codec = VideoCodec::h264;
    int quality = 18;           // libx264 CRF (0 is lossless); MPEG-4 quantiser = 1 + quality / 8
    int keyframeInterval = 30;  // frames per group of pictures
    ColorMatrix matrix = ColorMatrix::bt709;
    bool fullRange = false;
    int rotation = 0;  // clockwise degrees a player turns the picture (0, 90, 180, 270)

    bool audio = false;
    AudioCodec audioCodec = AudioCodec::aac;
    int sampleRate = 48000;
    int channels = 2;
};

class MovieWriter {
public:
    static MediaResult<std::unique_ptr<MovieWriter>> create(const std::string& path, const MovieWriterOptions& options);
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // The next frame, scaled when its size differs. Without a time it comes
    // 1/fps after the previous one (frame n at n/fps); with one it is shown
    // from that time in seconds on (times must increase; they are kept to
    // 1/60000 s for the usual frame rates). The fps stays the movie's nominal rate.
    bool addFrame(const QImage& image);
    bool addFrame(const QImage& image, double time);
    bool addFrame(const uint8_t* bgra, int bytesPerLine, int width, int height);
    bool addFrame(const uint8_t* bgra, int bytesPerLine, int width, int height, double time);
    // Interleaved float samples, `frames` per channel, in [-1, 1].
    bool addAudio(const float* interleaved, size_t frames);

    // Flushes the encoders, closes the file and moves it into place.
    std::optional<MediaError> finish();
    const std::optional<MediaError>& error() const;

    struct Impl;

private:
    explicit MovieWriter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d_;
};

}  // namespace vantrel
