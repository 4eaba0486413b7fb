#pragma once
// Reads the video of a local movie file frame by frame, converted to BGRA
// QImages (RGB32 for opaque pictures, premultiplied ARGB32 otherwise) at the
// size the caller asks for.
//
// One reader belongs to one thread at a time. Every later user (export,
// preview, thumbnails, analysis) goes through this reader, so it decodes with
// the stream's own colour matrix and range and opens local files only.
#include "Platform/Media/MediaError.h"
#include "Platform/Media/VideoInfo.h"

#include <QImage>
#include <QSize>

#include <memory>
#include <optional>
#include <string>

namespace vantrel {

// How decoded pictures come out.
struct FrameOutput {
    enum class Format {
        // Format_RGB32 when the stream is opaque (the compositor draws those
        // fastest), Format_ARGB32_Premultiplied when it carries alpha.
        automatic,
        // Always Format_ARGB32_Premultiplied.
        premultiplied,
    };
    QSize size;           // upright output size; empty means the movie's own size
    bool upright = true;  // apply the stream's rotation, as a player shows it
    Format format = Format::automatic;
    int scaleThreads = 0;  // swscale threads; 0 picks from the processor count
    // Decoding threads, when the reader is opened; 0 lets the decoder choose
    // (one per processor, each holding frames of its own).
    int decodeThreads = 0;

    bool operator==(const FrameOutput&) const = default;
};

struct VideoFrame {
    QImage image;
    double time = 0;      // presentation time in seconds on the file's timeline
    double duration = 0;  // how long it stays on screen (from the stream, else 1/fps)
};

class FrameGrabber;
class VideoSource;

class MovieReader {
public:
    // Opens the first video stream of a local file. `path` is a file path, not
    // a URL: names that look like "http:..." or "concat:..." are refused
    // unless a local file of that name exists, and then that file is read.
    static MediaResult<std::unique_ptr<MovieReader>> open(const std::string& path, const FrameOutput& output = {});
    ~MovieReader();
    MovieReader(const MovieReader&) = delete;
    MovieReader& operator=(const MovieReader&) = delete;

    const VideoInfo& videoInfo() const;
    const FrameOutput& output() const;
    // Changes the output size or format for the frames that follow.
    void setOutput(const FrameOutput& output);

    // The next frame in presentation order; nothing at the end of the stream
    // or after an error (error() tells which).
    std::optional<VideoFrame> nextFrame();

    // Positions the reader so that the next nextFrame() is the frame shown at
    // `t` (the last frame whose time is at or before t, or the first frame when
    // t lies before it), followed by every later frame. False when the file
    // cannot seek; error() then says why.
    bool seek(double t);

    // Set when decoding stopped early: broken data, a read failure.
    const std::optional<MediaError>& error() const;

    struct Impl;

private:
    explicit MovieReader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d_;
    friend class FrameGrabber;
    friend class VideoSource;
    class VideoSource;
};

}  // namespace vantrel
