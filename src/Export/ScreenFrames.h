#pragma once
// The screen video's frames in presentation order for an export. A frame is
// converted to a picture only when the export keeps it (frames in cuts and
// those dropped by a sped-up edit cost only their decoding), and on the thread
// that draws it, into that thread's own buffer: with libyuv and the stream's
// own matrix and range. Frames in flight stay in their compact decoded form.
// A frame whose planes already are the export's (4:2:0 BT.709 video range)
// hands them over as they are and is converted only where the look draws.
// Movies libyuv cannot convert (other pixel formats, rotated pictures) go
// through the media layer's reader.
#include "Platform/Media/MediaError.h"

#include <QImage>

#include <cstdint>

struct AVFrame;

#include <memory>
#include <optional>
#include <string>

namespace vantrel {

class ScreenFrames {
public:
    static MediaResult<std::unique_ptr<ScreenFrames>> open(const std::string& path);
    ~ScreenFrames();
    ScreenFrames(const ScreenFrames&) = delete;
    ScreenFrames& operator=(const ScreenFrames&) = delete;

    // Starts decoding at the keyframe at or before t. False when the movie
    // cannot be searched.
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
        friend class ScreenFrames;
        std::shared_ptr<const AVFrame> frame_;
        QImage ready_;
    };
    Picture picture();

    struct Impl;

private:
    explicit ScreenFrames(std::unique_ptr<Impl> d);
    std::unique_ptr<Impl> d_;
};

}  // namespace vantrel
