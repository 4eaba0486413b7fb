/*
 * Reads a movie's pictures in order and hands them out with as little conversion as possible.
 * Streams in a layout libyuv handles stay as decoded YUV and are converted when a Picture is asked
 * for it; the others arrive as finished images from MovieReader. next() moves to a frame, and
 * picture() then takes a handle to it that outlives the following next(). OutputFrames sits on
 * top: it maps source times to output times, drops frames that come too close together and fills
 * the start of a stretch that falls between two frames.
 */
#include "Platform/Media/VideoSource.h"

#include "Platform/Media/FFmpegSupport.h"
#include "Platform/Media/MovieReaderImpl.h"

#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>

#include <cmath>
#include <limits>
#include <utility>

namespace vantrel {

namespace {

// The 4:2:0 layouts converted here: three planes, or NV12 with U and V interleaved. The image and
// convert methods of Picture rely on this same test.
bool libyuvFormat(int f) { return f == AV_PIX_FMT_YUV420P || f == AV_PIX_FMT_YUVJ420P || f == AV_PIX_FMT_NV12; }

// libyuv's coefficients for the frame's matrix and range.
const libyuv::YuvConstants* constantsFor(const AVFrame* f) {
    // The YUVJ format means full range by itself, even where the frame's range field doesn't say
    // so.
    const bool full = f->color_range == AVCOL_RANGE_JPEG || f->format == AV_PIX_FMT_YUVJ420P;
    switch (ffmpeg::matrixOf(f->colorspace, f->width, f->height)) {
        case ColorMatrix::bt709: return full ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants;
        case ColorMatrix::bt2020: return full ? &libyuv::kYuvV2020Constants : &libyuv::kYuv2020Constants;
        // Matrices other than BT.709 and BT.2020 are converted with the BT.601 coefficients.
        default: return full ? &libyuv::kYuvJPEGConstants : &libyuv::kYuvI601Constants;
    }
}

}  // namespace

struct VideoSource::Impl {
    // Decoding, seeking and time stamps are MovieReader's; pictures libyuv
    // converts are taken from it still decoded, the rest converted by it.
    std::unique_ptr<MovieReader> reader;
    bool direct = false;  // libyuv converts this stream's pictures
    ffmpeg::FramePtr frame{av_frame_alloc()};
    std::optional<VideoFrame> held;  // the last frame MovieReader converted
};

VideoSource::VideoSource(std::unique_ptr<Impl> d) : d_(std::move(d)) {}
VideoSource::~VideoSource() = default;

MediaResult<std::unique_ptr<VideoSource>> VideoSource::open(const std::string& path, int decodeThreads) {
    FrameOutput output;
    output.decodeThreads = decodeThreads;
    auto reader = MovieReader::open(path, output);
    if (!reader) return reader.error();
    auto d = std::make_unique<Impl>();
    if (!d->frame) return MediaError{MediaError::Kind::decodeFailed, "Out of memory"};
    d->reader = std::move(reader.value());
    const MovieReader::Impl& r = *d->reader->d_;
    // Decided once for the stream. The conversions here don't turn the picture, so a rotated
    // stream goes through MovieReader even when its layout would suit libyuv.
    d->direct = libyuvFormat(r.stream->codecpar->format) && r.info.rotation == 0;
    return std::unique_ptr<VideoSource>(new VideoSource(std::move(d)));
}

// Drops the converted image, so picture() can't return one from before the seek.
bool VideoSource::seek(double t) {
    d_->held.reset();
    return d_->reader->seek(t);
}

// Steps to the next frame and replaces the current one. On the direct path the frame stays in the
// decoder's own format, with time and duration worked out by the reader.
std::optional<VideoSource::Frame> VideoSource::next() {
    if (!d_->direct) {
        d_->held = d_->reader->nextFrame();
        if (!d_->held) return std::nullopt;
        return Frame{d_->held->time, d_->held->duration};
    }
    MovieReader::Impl& r = *d_->reader->d_;
    if (!r.nextDecoded(d_->frame.get())) return std::nullopt;
    return Frame{r.timeOf(d_->frame.get()), r.durationOf(d_->frame.get())};
}

// Starting the last output time at minus infinity lets the first frame through whatever its time.
VideoSource::OutputFrames::OutputFrames(VideoSource& source, OutputMap map, double endTime, double minGap)
    : source_(source),
      map_(std::move(map)),
      endTime_(endTime),
      minGap_(minGap),
      lastOut_(-std::numeric_limits<double>::infinity()) {}

// Frames as they would show, before the gap between them is looked at.
std::optional<VideoSource::OutputFrames::Candidate> VideoSource::OutputFrames::nextCandidate() {
    // Loops past frames the map leaves out, keeping the latest of them in left_ in case a stretch
    // begins before the next frame shown.
    for (;;) {
        Decoded d;
        if (pending_) {
            d = std::move(*pending_);
            pending_.reset();
        } else {
            auto frame = source_.next();
            // A frame exactly at endTime_ is still used; the first one after it ends the output.
            if (!frame || frame->time > endTime_) return std::nullopt;
            // The picture is taken at once because the following next() would replace it.
            d = Decoded{*frame, source_.picture()};
        }
        const auto place = map_(d.frame.time);
        if (!place || !(place->rate > 0)) {
            left_ = std::move(d);
            continue;
        }
        // A frame without a duration counts as 1/60 s. At rate 2 a frame of 0.04 s is shown for
        // 0.02 s, or for minGap_ if that is longer.
        const double shown = d.frame.duration > 0 ? d.frame.duration : 1.0 / 60;
        Candidate c{
            OutputFrame{d.frame.time, place->time, std::max(shown / place->rate, minGap_), std::move(d.picture)}};
        if (left_ && d.frame.time > place->start + kTimeEpsilon) {
            // The stretch starts between two frames: until its first frame
            // it shows the one before its start, which the output left out.
            pending_ = Decoded{d.frame, std::move(c.frame.picture)};
            // If a stretch starts at 1.00 with rate 2 and its first frame is at 1.02, the left-out
            // picture fills (1.02 - 1.00) / 2 = 0.01 s from outStart, or minGap_ if longer. The
            // frame at 1.02 waits in pending_ for the next call.
            const double until = (d.frame.time - place->start) / place->rate;
            c.frame =
                OutputFrame{left_->frame.time, place->outStart, std::max(until, minGap_), std::move(left_->picture)};
            c.opensStretch = true;
        }
        // Has to be cleared here: otherwise the pending frame would open the same stretch again on
        // the next call.
        left_.reset();
        return c;
    }
}

// Runs one frame behind: an accepted frame waits in ready_ until the next is accepted, because the
// opening picture of a stretch may still replace it.
std::optional<VideoSource::OutputFrame> VideoSource::OutputFrames::next() {
    for (;;) {
        auto c = nextCandidate();
        // At the end the waiting frame is given out once; calls after that find ready_ empty.
        if (!c) return std::exchange(ready_, std::nullopt);
        if (c->opensStretch && ready_ && c->frame.outTime - ready_->outTime < minGap_) {
            // The first picture of a stretch replaces the frame let through
            // just before it; the one before that stays at least a gap away.
            c->frame.outTime = std::max(c->frame.outTime, ready_->outTime);
            lastOut_ = c->frame.outTime;
            ready_ = std::move(c->frame);
            continue;
        }
        // Measured from the last accepted frame, so dropped frames don't push the limit forward.
        if (c->frame.outTime - lastOut_ < minGap_) continue;
        lastOut_ = c->frame.outTime;
        // The first accepted frame finds ready_ empty, so the loop goes on to fetch a second
        // before returning.
        if (auto out = std::exchange(ready_, std::move(c->frame))) return out;
    }
}

// The result holds either a converted image or a reference to the decoded frame, never both. It is
// empty when there is no held image or the clone fails.
VideoSource::Picture VideoSource::picture() {
    Picture p;
    if (!d_->direct) {
        if (d_->held) p.ready_ = d_->held->image;
        return p;
    }
    // A new reference to the decoder's buffers, not a copy.
    if (AVFrame* clone = av_frame_clone(d_->frame.get()))
        p.frame_ = std::shared_ptr<const AVFrame>(clone, [](const AVFrame* f) {
            // av_frame_free wants a non-const pointer that it can null, hence the cast and the
            // local copy.
            AVFrame* g = const_cast<AVFrame*>(f);
            av_frame_free(&g);
        });
    return p;
}

// Empty for a picture MovieReader already converted, which tells the caller that convertArea()
// doesn't apply.
QSize VideoSource::Picture::convertedSize() const {
    if (!frame_ || !libyuvFormat(frame_->format)) return {};
    return QSize(frame_->width, frame_->height);
}

// True when the planes can go to the encoder unchanged: three-plane video range BT.709 at exactly
// this size. Both sides must be even, as the encoder requires.
bool VideoSource::Picture::isBt709I420(QSize size) const {
    if (!frame_) return false;
    const AVFrame* f = frame_.get();
    if (f->format != AV_PIX_FMT_YUV420P || f->color_range == AVCOL_RANGE_JPEG ||
        ffmpeg::matrixOf(f->colorspace, f->width, f->height) != ColorMatrix::bt709)
        return false;
    return f->width == size.width() && f->height == size.height() && f->width % 2 == 0 && f->height % 2 == 0;
}

// Converts just `area`, into the same place on a canvas as large as the frame. The area is clipped
// to the canvas first, and an empty result counts as success.
bool VideoSource::Picture::convertArea(QImage& canvas, const QRect& area) const {
    if (!frame_ || !libyuvFormat(frame_->format)) return false;
    const AVFrame* f = frame_.get();
    if (canvas.width() != f->width || canvas.height() != f->height || canvas.format() != QImage::Format_RGB32)
        return false;
    const QRect a = area.intersected(canvas.rect());
    if (a.isEmpty()) return true;
    // A chroma sample covers two by two pixels, so an odd corner would begin in the middle of one
    // and shift the colours.
    if (a.left() % 2 || a.top() % 2) return false;
    const int x = a.left(), y = a.top();
    uint8_t* dst = canvas.bits() + ptrdiff_t(y) * canvas.bytesPerLine() + ptrdiff_t(x) * 4;
    const int stride = int(canvas.bytesPerLine());
    const uint8_t* py = f->data[0] + ptrdiff_t(y) * f->linesize[0] + x;
    // For a corner at x 10, y 6 the chroma row is 3. NV12 starts at byte 10, since five U and V
    // pairs take ten bytes; I420 starts at byte 5 of each plane.
    const int r =
        f->format == AV_PIX_FMT_NV12
            ? libyuv::NV12ToARGBMatrix(py, f->linesize[0], f->data[1] + ptrdiff_t(y / 2) * f->linesize[1] + x,
                                       f->linesize[1], dst, stride, constantsFor(f), a.width(), a.height())
            : libyuv::I420ToARGBMatrix(py, f->linesize[0], f->data[1] + ptrdiff_t(y / 2) * f->linesize[1] + x / 2,
                                       f->linesize[1], f->data[2] + ptrdiff_t(y / 2) * f->linesize[2] + x / 2,
                                       f->linesize[2], dst, stride, constantsFor(f), a.width(), a.height());
    return r == 0;
}

// Copies the planes without touching the values. The destination needs room for the full frame at
// the strides given; if isBt709I420() says no, nothing is written.
bool VideoSource::Picture::copyBt709I420(QSize size, uint8_t* y, int yStride, uint8_t* u, int uStride, uint8_t* v,
                                         int vStride) const {
    if (!isBt709I420(size)) return false;
    const AVFrame* f = frame_.get();
    return libyuv::I420Copy(f->data[0], f->linesize[0], f->data[1], f->linesize[1], f->data[2], f->linesize[2], y,
                            yStride, u, uStride, v, vStride, f->width, f->height) == 0;
}

// Returns a reference to the stored image, to `buffer` or to a shared empty image. Both this
// Picture and the buffer therefore have to outlive its use, and refilling the buffer changes an
// image returned earlier.
const QImage& VideoSource::Picture::image(QImage& buffer) const {
    static const QImage none;
    if (!frame_) return ready_.isNull() ? none : ready_;
    const AVFrame* f = frame_.get();
    if (!libyuvFormat(f->format) || f->width <= 0 || f->height <= 0) return none;
    // The buffer is reallocated when its size or format differs, so passing the same one for each
    // frame avoids an allocation per picture.
    if (buffer.width() != f->width || buffer.height() != f->height || buffer.format() != QImage::Format_RGB32)
        buffer = QImage(f->width, f->height, QImage::Format_RGB32);
    if (buffer.isNull()) return none;
    uint8_t* dst = buffer.bits();
    const int stride = int(buffer.bytesPerLine());
    const int r = f->format == AV_PIX_FMT_NV12
                      ? libyuv::NV12ToARGBMatrix(f->data[0], f->linesize[0], f->data[1], f->linesize[1], dst, stride,
                                                 constantsFor(f), f->width, f->height)
                      : libyuv::I420ToARGBMatrix(f->data[0], f->linesize[0], f->data[1], f->linesize[1], f->data[2],
                                                 f->linesize[2], dst, stride, constantsFor(f), f->width, f->height);
    return r == 0 ? buffer : none;
}

}  // namespace vantrel
