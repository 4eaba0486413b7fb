#pragma once
// A movie's frames in presentation order, for an export or a player: position
// it with seek(), then read forward from a thread of its own. A frame is
// converted to a picture only when it is used (frames in cuts and those
// dropped by a sped-up edit cost only their decoding), and on the thread that
// draws it, into that thread's own buffer: with libyuv and the stream's own
// matrix and range. Frames in flight stay in their compact decoded form, in
// the decoder's pooled buffers. A frame whose planes already are what an
// encoder takes (4:2:0 BT.709 video range) hands them over as they are and is
// converted only where something is drawn over it. Movies libyuv cannot
// convert (other pixel formats, rotated pictures) go through MovieReader.
#include "Platform/Media/MediaError.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct AVFrame;

namespace vantrel {

class VideoSource {
public:
    // `decodeThreads`: 0 lets the decoder choose (one per processor, each
    // holding frames of its own).
    static MediaResult<std::unique_ptr<VideoSource>> open(const std::string& path, int decodeThreads = 0);
    ~VideoSource();
    VideoSource(const VideoSource&) = delete;
    VideoSource& operator=(const VideoSource&) = delete;

    // Positions the source so that next() gives the frame shown at t (the
    // last frame at or before t, the first frame for earlier times), then
    // every later one. False when the movie cannot be searched.
    bool seek(double t);

    struct Frame {
        double time = 0;      // presentation time in seconds on the file's timeline
        double duration = 0;  // how long it shows
    };
    // The next frame; nothing at the end or once the data can no longer be read.
    std::optional<Frame> next();
    // The frame `next` gave last, still decoded; it converts on any thread.
    class Picture {
    public:
        Picture() = default;
        // The picture (Format_RGB32) written into `buffer`, which is reused
        // when its size fits; a null image when it cannot be made.
        const QImage& image(QImage& buffer) const;
        // The size of the picture `image` writes into a buffer; empty when
        // it hands out one of its own instead.
        QSize convertedSize() const;
        // Copies the decoded planes when they already are what the export
        // writes: 4:2:0 BT.709 video range, even-sized, `size` pixels.
        // False, copying nothing, otherwise.
        bool copyBt709I420(QSize size, uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v, int vStride) const;
        bool isBt709I420(QSize size) const;
        // Converts the pixels of `area` (whole 2 x 2 blocks) into the same
        // place of `canvas`, a Format_RGB32 image of the frame's size, as
        // `image` would; false when it cannot.
        bool convertArea(QImage& canvas, const QRect& area) const;

    private:
        friend class VideoSource;
        std::shared_ptr<const AVFrame> frame_;
        QImage ready_;
    };
    Picture picture();

    // Where a source time lands in an output: its output time, the rate
    // (source seconds per output second) of the stretch that holds it and
    // where that stretch begins, in source and in output time; nothing when
    // the output leaves that time out.
    struct Placement {
        double time = 0;
        double rate = 1;
        double start = 0;
        double outStart = 0;
    };
    using OutputMap = std::function<std::optional<Placement>(double sourceTime)>;

    // A frame as an output shows it.
    struct OutputFrame {
        double time = 0;         // source time
        double outTime = 0;      // output time
        double outDuration = 0;  // how long it shows in output time
        Picture picture;
    };
    // The next frame an output shows: frames the map places, each at least
    // `minGap` of output time after the one before (a sped-up output keeps
    // at most 1 / minGap frames a second). A stretch that follows frames the
    // output leaves out (a cut, or the time before the first stretch) and
    // whose first frame comes after its start begins with the frame shown at
    // its start: the last one at or before it. That frame takes the place of
    // one written less than `minGap` before it. Nothing at the end, for
    // frames past `endTime` or once the data can no longer be read.
    class OutputFrames {
    public:
        OutputFrames(VideoSource& source, OutputMap map, double endTime, double minGap);
        std::optional<OutputFrame> next();

    private:
        struct Decoded {
            Frame frame;
            Picture picture;
        };
        struct Candidate {
            OutputFrame frame;
            bool opensStretch = false;
        };
        std::optional<Candidate> nextCandidate();

        VideoSource& source_;
        OutputMap map_;
        double endTime_, minGap_;
        double lastOut_;                    // output time of the last frame let through
        std::optional<Decoded> left_;       // the last frame the output left out
        std::optional<Decoded> pending_;    // a decoded frame still to place
        std::optional<OutputFrame> ready_;  // let through, handed out on the next call
    };

    struct Impl;

private:
    explicit VideoSource(std::unique_ptr<Impl> d);
    std::unique_ptr<Impl> d_;
};

}  // namespace vantrel
